# Run by ctest: builds the Debian package into PACKAGE_DIR with CPack and
# has lintian check it; any error or warning fails. The changelog's latest
# entry must be the project's version, so that a release is not packaged
# under the notes of the one before.
#
# Variables: BUILD_DIR, PACKAGE_DIR, CPACK, LINTIAN, CHANGELOG (the source of the
# package's changelog), PACKAGE (scenery-tools) and VERSION (1.9.0).

file(STRINGS ${CHANGELOG} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^${PACKAGE} \\(${VERSION}\\) ")
  message(FATAL_ERROR "the changelog's latest entry is not version ${VERSION}: ${latest}")
endif()

file(REMOVE_RECURSE ${PACKAGE_DIR})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${PACKAGE_DIR}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
file(GLOB packages ${PACKAGE_DIR}/*.deb)
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack ended with ${status}, making ${count} packages:\n${output}${errors}")
endif()

execute_process(COMMAND ${LINTIAN} --allow-root --fail-on error,warning ${packages}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian ended with ${status}:\n${output}${errors}")
endif()
message(STATUS "lintian: ${packages}\n${output}")
file(REMOVE_RECURSE ${PACKAGE_DIR})
