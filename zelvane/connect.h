#pragma once
// Entry points of the library, and everything a host needs with them.

#if !defined(__cplusplus) || __cplusplus < 201703L
#error "zelvane connect needs C++17 or later: compile with -std=c++17 (or use the zelvane::connect CMake target)"
#else

#include "zelvane/framework/framework.h"
#include "zelvane/messages/hgt/hgt_common.h"
#include "zelvane/messages/pattern/export.h"
#include "zelvane/messages/sgt/sgt_common.h"
#include "zelvane/version.h"

struct lua_State;

namespace zelvane {

// Register every message type of a link with the type manager. The first call
// registers; every call returns 0.
ZV_CONNECT_API int regist_HGTCommon();
ZV_CONNECT_API int regist_SgtCommon();

// Lua entry points: they leave the state as they found it and return true.
ZV_CONNECT_API bool init_HGTCommon(lua_State* L);
ZV_CONNECT_API bool init_SgtCommon(lua_State* L);

}  // namespace zelvane

#endif
