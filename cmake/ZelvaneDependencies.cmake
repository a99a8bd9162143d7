# The system libraries the build uses, as imported targets. All come from
# Debian packages that scripts/deps.sh installs.

include(ZelvanePublicDependencies)
zv_import_system_library(zv::lua lua5.1/lua.hpp lua5.1 liblua5.1-0-dev)
