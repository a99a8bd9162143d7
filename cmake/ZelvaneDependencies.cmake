# The system libraries the build uses, as imported targets. All come from
# Debian packages that scripts/deps.sh installs; the build stops at once,
# naming each one that is missing.

include(ZelvanePublicDependencies)
zv_import_system_library(zv::lua lua5.1/lua.hpp lua5.1 liblua5.1-0-dev)
# The JSON reader of host/; a build of the libraries alone needs no JSON
# library.
if(ZV_HOST_FOLDER)
  find_package(nlohmann_json 3.11 QUIET)
  if(NOT nlohmann_json_FOUND)
    list(APPEND ZV_MISSING_DEPENDENCIES "nlohmann-json 3.11 or later (Debian: nlohmann-json3-dev)")
  endif()
endif()
if(ZV_MISSING_DEPENDENCIES)
  list(JOIN ZV_MISSING_DEPENDENCIES "\n  " _zv_missing)
  message(FATAL_ERROR "Not found, and needed to build zelvane connect "
    "(scripts/deps.sh installs them):\n  ${_zv_missing}")
endif()
