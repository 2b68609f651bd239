# The tests of a Windows build (cmake/mingw-w64.cmake), run under the
# toolchain's emulator (wine) by ctest: the suite of tests/CMakeLists.txt,
# one program per folder, less the tests that need POSIX alone. Those are
# left out by source file below, or by name where a file's other tests
# hold on Windows, each group with the reason; the README names them.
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

# Source files whose tests need POSIX alone.
set(linux_only_sources
  # Programs run as child processes, or a test forked to be killed at a
  # chosen call (fork, posix_spawn, waitpid).
  batch/batch_run_test.cc
  batch/nothing_taken_test.cc
  batch/program_options_test.cc
  batch/several_sceneries_test.cc
  batch/undo_test.cc
  control/keldrin_program_test.cc
  files/commit_test.cc
  files/editor_commit_test.cc
  files/file_identity_test.cc
  files/held_run.cc
  files/keldrin_files_test.cc
  lister/diff_program_test.cc
  reliability/fault_injection_test.cc
  # strace, which kills or watches a program at a chosen system call.
  reliability/folder_swap_strace_test.cc
  # Signals.
  batch/batch_interrupt_test.cc
  lister/scnlist_program_test.cc
  screens/interrupt_test.cc
  # Pseudo-terminals and termios; tty/, all of whose tests run the programs
  # on one, is not built.
  reliability/interruption_test.cc
  screens/real_terminal_test.cc
  # FIFOs and devices as sceneries, the umask and modes, O_TMPFILE, and
  # the POSIX file system itself.
  files/buffered_files_test.cc
  lister/scenery_lister_test.cc
  files/pending_file_test.cc
  files/temporary_file_test.cc
  files/posix_file_system_test.cc
  # The README's and the manual pages' examples, and maps rendered by
  # rsvg-convert, run through a POSIX shell.
  docs/examples_test.cc
  lister/diff_svg_test.cc)

# Tests, by googletest name, that need POSIX in files whose other tests
# hold on Windows: programs run through a POSIX shell, and symbolic links,
# which wine does not make.
set(linux_only_tests
  # File names that are not UTF-8, which Windows cannot hold.
  EditorRun.OddNamesReachTheScreenEscaped
  GroupPreview.IsWhatAMoveMoves
  JsonOutput.DescriptionsOfAnyBytesRoundTrip
  JsonOutput.EveryDamagedFileStillGivesADocument
  JsonOutput.HoldsEveryLocationOfTheListing
  SvgMap.RenderedRectangleLiesOnTheGroupsCorners
  LeftoverTemporaries.RemovesOnlyTheTargetsOwnTemporaries
  WorkingFiles.RefusesAWorkingFileThatIsTheSceneryFile
  WorkingFiles.RefusesTwoOutputsThatAreOneFile
  # Counts the writes of an edit whose intermediate file is made with
  # O_TMPFILE (skipped with the portable calls on Linux too).
  ReorderFailure.ASecondPassFailureLeavesNothing)
list(JOIN linux_only_tests ":" linux_only_filter)

# One test program per folder, as in the Linux build, of the folder's
# sources that hold on Windows.
function(scenery_test_folder folder)
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cc)
  list(REMOVE_ITEM sources ${linux_only_sources})
  if(NOT sources)
    return()
  endif()
  add_executable(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE test_support ${ARGN} GTest::gtest_main)
  # The seed loops check a tenth of their seeds (tests/support/seed_loop.h).
  target_compile_definitions(${folder}_tests PRIVATE SCENERY_SEED_DIVISOR=10
    SCNLIST_PATH="${CMAKE_BINARY_DIR}/lister/SCNLIST.exe"
    KELDRIN_PATH="${CMAKE_BINARY_DIR}/editor/KELDRIN.exe")
  gtest_discover_tests(${folder}_tests TEST_PREFIX "${folder}." DISCOVERY_TIMEOUT 60
    TEST_FILTER "-${linux_only_filter}")
endfunction()

scenery_test_folder(scenery)
scenery_test_folder(files files)
scenery_test_folder(command_line command_line)
scenery_test_folder(diff scenery_diff)
scenery_test_folder(lister lister_core output_checkers)
target_compile_definitions(lister_tests PRIVATE
  MAKE_DEMO_PATH="$<TARGET_FILE:make_demo>"
  DEMO_SCENERY_PATH="${PROJECT_SOURCE_DIR}/examples/DEMO.SC1")
# Until the editor builds for Windows, its tests wait with it.
if(NOT TARGET editor_control)
  return()
endif()
scenery_test_folder(screens editor_control)
scenery_test_folder(core editor_control)
scenery_test_folder(control editor_control)
scenery_test_folder(location editor_control)
scenery_test_folder(sections editor_control)
scenery_test_folder(reliability editor_control lister_core)
scenery_test_folder(batch editor_control)
scenery_test_folder(docs)

if(TARGET batch_tests)
  target_compile_definitions(batch_tests PRIVATE
    DEMO_SCENERY_PATH="${PROJECT_SOURCE_DIR}/examples/DEMO.SC1")
endif()
