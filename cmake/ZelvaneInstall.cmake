# Installs the libraries, their headers (with the dictionaries the headers
# expand) and a package configuration for find_package(zelvane).

include(CMakePackageConfigHelpers)

set_target_properties(zelvane_framework PROPERTIES EXPORT_NAME framework)
set_target_properties(zelvane_common PROPERTIES EXPORT_NAME common)
set_target_properties(zelvane_connect PROPERTIES EXPORT_NAME connect)

install(TARGETS zelvane_framework zelvane_common zelvane_connect
  EXPORT zelvaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The headers a host compiles against: every header of the tree but those
# under an internal/ folder (parsers, codecs, registration, key helpers, whose
# symbols are not exported either), with the dictionaries that the message
# classes expand.
file(GLOB_RECURSE zv_headers RELATIVE ${PROJECT_SOURCE_DIR}/zelvane
  ${PROJECT_SOURCE_DIR}/zelvane/*.h ${PROJECT_SOURCE_DIR}/zelvane/*.def
  ${PROJECT_SOURCE_DIR}/zelvane/*.inc)
foreach(header ${zv_headers})
  if(header MATCHES "(^|/)(internal|src)/")
    continue()
  endif()
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/zelvane/${header}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelvane/${dir})
endforeach()

# Each minor version is its own ABI (the SONAME), so a request for 1.0 takes
# 1.0.x only.
set(ZV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zelvane)
install(EXPORT zelvaneTargets NAMESPACE zelvane:: DESTINATION ${ZV_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zelvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zelvaneConfig.cmake INSTALL_DESTINATION ${ZV_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zelvaneConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/zelvaneConfig.cmake
  ${PROJECT_BINARY_DIR}/zelvaneConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/ZelvanePublicDependencies.cmake
  DESTINATION ${ZV_CMAKE_DIR})

# The README and the changelog, which the pkg-config file's URL names.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# pkg-config, for builds without CMake: zelvane-connect.pc. The driver ships no
# .pc file and Boost is used as headers only, so their flags are written out
# here, none where they lie in the compiler's own search paths. Lua is linked
# by the library alone and its headers include none of Lua's: no flag of Lua's
# for a user's build (Libs.private is for static linking only).
set(ZV_PC_DEPENDENCY_CFLAGS "")
get_target_property(zv_pc_includes Boost::headers INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(zv_pc_driver_includes zv::mongoclient INTERFACE_INCLUDE_DIRECTORIES)
list(APPEND zv_pc_includes ${zv_pc_driver_includes})
list(REMOVE_DUPLICATES zv_pc_includes)
foreach(dir ${zv_pc_includes})
  if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND ZV_PC_DEPENDENCY_CFLAGS " -I${dir}")
  endif()
endforeach()
# " -L<dir> -l<name>" for a system library found by its file, no -L where
# the linker looks by itself.
function(zv_pc_link_flags target out)
  get_target_property(file ${target} INTERFACE_LINK_LIBRARIES)
  get_filename_component(dir "${file}" DIRECTORY)
  get_filename_component(name "${file}" NAME)
  string(REGEX REPLACE "^lib|\\.(so|a)(\\.[0-9.]*)?$" "" name "${name}")
  set(flags "")
  if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    string(APPEND flags " -L${dir}")
  endif()
  set(${out} "${flags} -l${name}" PARENT_SCOPE)
endfunction()
zv_pc_link_flags(zv::mongoclient ZV_PC_DEPENDENCY_LIBS)
zv_pc_link_flags(zv::lua ZV_PC_PRIVATE_LIBS)
# The folders are filled in when installing (below).
foreach(kind PREFIX LIBDIR INCLUDEDIR DOCDIR)
  set(ZV_PC_${kind} "@ZV_PC_${kind}@")
endforeach()
set(zv_pc_template ${PROJECT_BINARY_DIR}/zelvane-connect.pc.in)
configure_file(${PROJECT_SOURCE_DIR}/cmake/zelvane-connect.pc.in ${zv_pc_template} @ONLY)

# Decided when installing, for the prefix installed to (cmake --install
# --prefix), which need not be the configure's:
# - Installed to a folder the loader searches by itself (/usr/lib, say), the
#   libraries and the host carry no runtime path, as a distribution's rules
#   ask; elsewhere "$ORIGIN" finds the libraries next to each other.
# - The pkg-config file names every folder relative to itself (${pcfiledir}),
#   as the CMake package does, so that an install moved elsewhere, or staged
#   under DESTDIR, still names its own files. A folder set outside the prefix
#   is named as it is.
set(zv_system_libdirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES} ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
list(REMOVE_DUPLICATES zv_system_libdirs)
set(zv_runpath_files "")
foreach(target zelvane_framework zelvane_common zelvane_connect)
  list(APPEND zv_runpath_files "LIBDIR/$<TARGET_FILE_NAME:${target}>")
endforeach()
if(TARGET zelvane-host)
  list(APPEND zv_runpath_files "BINDIR/$<TARGET_FILE_NAME:zelvane-host>")
endif()
install(CODE "set(zv_system_libdirs [[${zv_system_libdirs}]])
set(zv_runpath_files [[${zv_runpath_files}]])
set(zv_pc_template [[${zv_pc_template}]])
set(zv_dirs [[LIBDIR;${CMAKE_INSTALL_LIBDIR};BINDIR;${CMAKE_INSTALL_BINDIR};INCLUDEDIR;${CMAKE_INSTALL_INCLUDEDIR};DOCDIR;${CMAKE_INSTALL_DOCDIR}]])")
install(CODE [[
get_filename_component(zv_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
# The full path of each folder, and its name for pkg-config.
while(zv_dirs)
  list(POP_FRONT zv_dirs zv_kind zv_dir)
  if(NOT IS_ABSOLUTE "${zv_dir}")
    set(zv_dir "${zv_prefix}/${zv_dir}")
  endif()
  get_filename_component(zv_full_${zv_kind} "${zv_dir}" ABSOLUTE)
  file(RELATIVE_PATH zv_in_prefix "${zv_prefix}" "${zv_full_${zv_kind}}")
  if(zv_in_prefix MATCHES "^\\.\\.(/|$)" OR IS_ABSOLUTE "${zv_in_prefix}")
    set(ZV_PC_${zv_kind} "${zv_full_${zv_kind}}")
  else()
    set(ZV_PC_${zv_kind} "\${prefix}/${zv_in_prefix}")
  endif()
endwhile()

# The install script runs under old policies: no IN_LIST.
list(FIND zv_system_libdirs "${zv_full_LIBDIR}" zv_system)
if(zv_system GREATER -1)
  foreach(zv_file ${zv_runpath_files})
    string(REGEX MATCH "^([A-Z]+)/(.*)$" zv_file "${zv_file}")
    file(RPATH_REMOVE FILE "$ENV{DESTDIR}${zv_full_${CMAKE_MATCH_1}}/${CMAKE_MATCH_2}")
  endforeach()
endif()

set(zv_pc_dir "${zv_full_LIBDIR}/pkgconfig")
if(ZV_PC_LIBDIR MATCHES "^[$]")
  file(RELATIVE_PATH zv_up "${zv_pc_dir}" "${zv_prefix}")
  string(REGEX REPLACE "/$" "" zv_up "${zv_up}")
  set(ZV_PC_PREFIX "\${pcfiledir}/${zv_up}")
else()
  set(ZV_PC_PREFIX "${zv_prefix}")
endif()
# A copy per prefix: installs to other prefixes may run at the same time.
string(MD5 zv_pc_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(zv_pc_file "${zv_pc_template}.d/${zv_pc_key}/zelvane-connect.pc")
configure_file("${zv_pc_template}" "${zv_pc_file}" @ONLY)
file(INSTALL "${zv_pc_file}" DESTINATION "${zv_pc_dir}")
]])
