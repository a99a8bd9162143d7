// The Lua entry points leave the state as they found it.

#include <lua5.1/lua.hpp>

#include "test_support.h"

namespace {

int registryEntries(lua_State* L) {
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        ++count;
        lua_pop(L, 1);
    }
    return count;
}

TEST(LuaEntryPoints, LeaveStackAndRegistryAsTheyWere) {
    lua_State* L = luaL_newstate();
    ASSERT_NE(nullptr, L);
    lua_pushinteger(L, 42);
    lua_pushstring(L, "on the stack");
    const int top = lua_gettop(L);
    // A reference taken and released puts its slot on the registry's free
    // list; the entry points must leave that list as they found it.
    lua_pushboolean(L, 1);
    const int freed = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_unref(L, LUA_REGISTRYINDEX, freed);
    const int entries = registryEntries(L);
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(zelvane::init_HGTCommon(L));
        EXPECT_EQ(top, lua_gettop(L));
        EXPECT_TRUE(zelvane::init_SgtCommon(L));
        EXPECT_EQ(top, lua_gettop(L));
    }
    EXPECT_EQ(entries, registryEntries(L));
    lua_pushboolean(L, 1);
    EXPECT_EQ(freed, luaL_ref(L, LUA_REGISTRYINDEX));
    EXPECT_STREQ("on the stack", lua_tostring(L, -1));
    EXPECT_EQ(42, lua_tointeger(L, -2));
    lua_close(L);
}

}  // namespace
