# The tests of a Windows build (cmake/mingw-w64.cmake), run under the
# toolchain's emulator (wine) by ctest. Only tests that need neither POSIX
# nor KELDRIN are here: the scenery format's, the record-level diff's,
# and the lister's own functions that touch no file. The rest of the suite (the shared support,
# which needs the editor, pty, child processes and POSIX temporaries) waits
# for KELDRIN's Windows file system and console device.
#
# googletest is built for the target from its sources, given as
# SCENERY_GTEST_SOURCE (Debian's googletest package ships them).
set(SCENERY_GTEST_SOURCE "" CACHE PATH "googletest's sources, built for a Windows build's tests")
if(NOT EXISTS ${SCENERY_GTEST_SOURCE}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "A Windows build's tests need googletest's sources: configure with "
                      "-DSCENERY_GTEST_SOURCE=DIR, or -DSCENERY_TEST=OFF")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SCENERY_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# googletest is built with its own warnings, not the project's.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
include(GoogleTest)

function(scenery_windows_tests folder)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/ OUTPUT_VARIABLE sources)
  add_executable(${folder}_tests ${sources})
  target_include_directories(${folder}_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${folder}_tests PRIVATE scenery_builder GTest::gtest_main)
  gtest_discover_tests(${folder}_tests TEST_PREFIX "${folder}." DISCOVERY_TIMEOUT 60)
endfunction()

file(GLOB scenery_sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/scenery CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/scenery/*.cc)
scenery_windows_tests(scenery ${scenery_sources})
scenery_windows_tests(lister fixed_decimal_test.cc)
target_link_libraries(lister_tests PRIVATE lister_core)
scenery_windows_tests(diff matching_test.cc)
target_link_libraries(diff_tests PRIVATE scenery_diff)
# The file interface's contract and the rules of names, against the
# Windows file system.
scenery_windows_tests(files file_system_contract_test.cc paths_test.cc system_commit_test.cc)
target_link_libraries(files_tests PRIVATE files)
