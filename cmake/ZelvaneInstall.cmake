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
