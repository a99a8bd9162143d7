# The system libraries the build uses, as imported targets. All come from
# Debian packages that scripts/deps.sh installs; the build stops at once,
# naming each one that is missing.

include(ZelvanePublicDependencies)
zv_import_system_library(zv::lua lua5.1/lua.hpp lua5.1 liblua5.1-0-dev)
if(ZV_MISSING_DEPENDENCIES)
  list(JOIN ZV_MISSING_DEPENDENCIES "\n  " _zv_missing)
  message(FATAL_ERROR "Not found, and needed to build zelvane connect "
    "(scripts/deps.sh installs them):\n  ${_zv_missing}")
endif()
