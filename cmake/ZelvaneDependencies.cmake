# The system libraries the build uses, as imported targets. All come from
# Debian packages that scripts/deps.sh installs.

include(ZelvanePublicDependencies)

find_path(ZV_LUA_INCLUDE_DIR lua5.1/lua.hpp)
find_library(ZV_LUA_LIBRARY NAMES lua5.1)
if(NOT ZV_LUA_INCLUDE_DIR OR NOT ZV_LUA_LIBRARY)
  message(FATAL_ERROR "Lua 5.1 is missing (Debian: liblua5.1-0-dev)")
endif()
add_library(zv::lua INTERFACE IMPORTED)
set_target_properties(zv::lua PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ZV_LUA_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${ZV_LUA_LIBRARY}")
