#include <lua5.1/lua.hpp>

#include "zelvane/connect.h"

namespace zelvane {

namespace {

// A registry reference to a value of a Lua state, released with the object.
class LuaRef {
public:
    // Takes a reference to the value on top of the stack, leaving it there.
    explicit LuaRef(lua_State* L) : m_state(L), m_ref(LUA_NOREF) {
        lua_pushvalue(L, -1);
        m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaRef() {
        if (m_state != nullptr && m_ref != LUA_NOREF) luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
    }
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

private:
    lua_State* m_state;
    int m_ref;
};

// Every link's Lua entry: takes and releases a reference to the globals table
// and registers nothing, so the state's stack and registry end as they began.
bool initLuaState(lua_State* L) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    LuaRef globals(L);
    lua_settop(L, -2);
    return true;
}

}  // namespace

#define ZV_LINK(Prefix) \
    bool init_##Prefix##Common(lua_State* L) { return initLuaState(L); }
#include "zelvane/messages/links.def"

}  // namespace zelvane
