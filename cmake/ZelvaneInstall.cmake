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

foreach(dir framework common messages/pattern messages/hgt messages/sgt)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelvane/${dir}
    FILES_MATCHING PATTERN "*.h" PATTERN "*.inc" PATTERN "*.def"
    PATTERN "src" EXCLUDE)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/module/connect.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelvane)

set(ZV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zelvane)
install(EXPORT zelvaneTargets NAMESPACE zelvane:: DESTINATION ${ZV_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zelvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zelvaneConfig.cmake INSTALL_DESTINATION ${ZV_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zelvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/zelvaneConfig.cmake
  ${PROJECT_BINARY_DIR}/zelvaneConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/ZelvanePublicDependencies.cmake
  DESTINATION ${ZV_CMAKE_DIR})
