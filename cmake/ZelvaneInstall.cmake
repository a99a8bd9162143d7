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

# The headers a host compiles against: <zelvane/connect.h> and what it
# includes, down to the dictionaries that the message classes expand. Parser
# declarations, key and codec helpers and registration internals stay in the
# source tree; their symbols are not exported.
# The framework's headers are its interface, all of them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/zelvane/framework/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelvane/framework
  FILES_MATCHING PATTERN "*.h" PATTERN "src" EXCLUDE)
set(ZV_PUBLIC_HEADERS
  common/account_info.def common/account_info.h common/export.h common/query_biz_mod.h
  messages/pattern/declare_messages.inc messages/pattern/dictionary_rows.h
  messages/pattern/dictionary_rows_end.h messages/pattern/dictionary_values.h
  messages/pattern/export.h messages/pattern/key_forms.h messages/pattern/message_class.h
  messages/links.def
  messages/hgt/hgt_common.h messages/hgt/hgt_messages.def
  messages/sgt/sgt_common.h messages/sgt/sgt_messages.def)
foreach(header ${ZV_PUBLIC_HEADERS})
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/zelvane/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelvane/${dir})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/zelvane/connect.h ${PROJECT_SOURCE_DIR}/zelvane/version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelvane)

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
