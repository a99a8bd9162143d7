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

# pkg-config, for builds without CMake: zelvane-connect.pc. The driver ships no
# .pc file and Boost is used as headers only, so their flags are written out
# here, none where they lie in the compiler's own search paths. Lua is linked
# by the library alone: a private requirement.
set(ZV_PC_DEPENDENCY_CFLAGS "")
set(ZV_PC_DEPENDENCY_LIBS "")
get_target_property(zv_pc_includes Boost::headers INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(zv_pc_driver_includes zv::mongoclient INTERFACE_INCLUDE_DIRECTORIES)
list(APPEND zv_pc_includes ${zv_pc_driver_includes})
list(REMOVE_DUPLICATES zv_pc_includes)
foreach(dir ${zv_pc_includes})
  if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND ZV_PC_DEPENDENCY_CFLAGS " -I${dir}")
  endif()
endforeach()
get_target_property(zv_pc_driver zv::mongoclient INTERFACE_LINK_LIBRARIES)
get_filename_component(zv_pc_driver_dir "${zv_pc_driver}" DIRECTORY)
get_filename_component(zv_pc_driver_name "${zv_pc_driver}" NAME_WE)
string(REGEX REPLACE "^lib" "" zv_pc_driver_name "${zv_pc_driver_name}")
if(NOT zv_pc_driver_dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  string(APPEND ZV_PC_DEPENDENCY_LIBS " -L${zv_pc_driver_dir}")
endif()
string(APPEND ZV_PC_DEPENDENCY_LIBS " -l${zv_pc_driver_name}")

foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(ZV_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(ZV_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
# The prefix is written when installing: the one installed to
# (cmake --install --prefix), not necessarily the configure's.
set(ZV_PC_PREFIX "@ZV_PC_PREFIX@")
set(zv_pc_template ${PROJECT_BINARY_DIR}/zelvane-connect.pc.in)
configure_file(${PROJECT_SOURCE_DIR}/cmake/zelvane-connect.pc.in ${zv_pc_template} @ONLY)
install(CODE "set(zv_pc_template [[${zv_pc_template}]])
set(zv_pc_dir [[${CMAKE_INSTALL_LIBDIR}/pkgconfig]])")
install(CODE [[
if(NOT IS_ABSOLUTE "${zv_pc_dir}")
  set(zv_pc_dir "${CMAKE_INSTALL_PREFIX}/${zv_pc_dir}")
endif()
set(ZV_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
# A copy per prefix: installs to other prefixes may run at the same time.
string(MD5 zv_pc_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(zv_pc_file "${zv_pc_template}.d/${zv_pc_key}/zelvane-connect.pc")
configure_file("${zv_pc_template}" "${zv_pc_file}" @ONLY)
file(INSTALL "${zv_pc_file}" DESTINATION "${zv_pc_dir}")
]])
