# Installs the build into a fresh prefix and runs the installed host there,
# with no library path set: it must find its libraries through its RPATH.
# Everything is installed in the default component; naming it gives this
# install a manifest of its own in the build tree, apart from the consumer
# test's, which may install at the same time.
file(REMOVE_RECURSE ${ZV_PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${ZV_BUILD_DIR} --prefix ${ZV_PREFIX}
    --component Unspecified
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
    ${ZV_PREFIX}/${ZV_BINDIR}/zelvane-host
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "all round trips passed")
  message(FATAL_ERROR "the installed host failed (${rc}):\n${out}")
endif()
file(REMOVE_RECURSE ${ZV_PREFIX})
