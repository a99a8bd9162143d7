#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// Entry points of the library, and everything a host needs with them.

#include "zelvane/framework/framework.h"
#include "zelvane/messages/export.h"
#include "zelvane/messages/messages.h"
#include "zelvane/version.h"

struct lua_State;

namespace zelvane {

// For each link of links.def, named by its prefix (regist_HGTCommon,
// init_HGTCommon; regist_SgtCommon, init_SgtCommon):
//
//   int regist_<Prefix>Common();
//       Registers every message type of the link with the type manager. The
//       first call registers; every call returns 0.
//   bool init_<Prefix>Common(lua_State* L);
//       The Lua entry point: it leaves the state as it found it and returns
//       true.
#define ZV_LINK(Prefix)                           \
    ZV_CONNECT_API int regist_##Prefix##Common(); \
    ZV_CONNECT_API bool init_##Prefix##Common(lua_State* L);
#include "zelvane/messages/links.def"

}  // namespace zelvane

#endif
