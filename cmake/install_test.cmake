# Run by ctest: installs the build into PREFIX, then runs both programs from
# there, SCNLIST on the installed demo scenery. The installed manual pages
# carry the project's version and open with man -l, when MAN is given.
#
# Variables: BUILD_DIR, PREFIX, BINDIR, MANDIR, DOCDIR, VERSION (1.9.0) and
# MAN (man, or empty).

function(run_or_fail)
  cmake_parse_arguments(PARSE_ARGV 0 run "" "OUTPUT;WORKING_DIRECTORY" "COMMAND")
  if(NOT run_WORKING_DIRECTORY)
    set(run_WORKING_DIRECTORY ${BUILD_DIR})
  endif()
  execute_process(COMMAND ${run_COMMAND}
    WORKING_DIRECTORY ${run_WORKING_DIRECTORY}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${run_COMMAND} ended with ${status}:\n${output}${errors}")
  endif()
  set(${run_OUTPUT} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run_or_fail(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT ignored)

foreach(file ${BINDIR}/KELDRIN ${BINDIR}/SCNLIST ${MANDIR}/man1/KELDRIN.1.gz
             ${MANDIR}/man1/SCNLIST.1.gz ${DOCDIR}/copyright ${DOCDIR}/changelog.gz
             ${DOCDIR}/examples/DEMO.SC1)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The lintian override belongs to the Debian package alone.
file(GLOB_RECURSE overrides ${PREFIX}/*lintian*)
if(overrides)
  message(FATAL_ERROR "installed outside the package: ${overrides}")
endif()

foreach(program KELDRIN SCNLIST)
  run_or_fail(COMMAND ${PREFIX}/${BINDIR}/${program} --version OUTPUT version)
  string(REGEX MATCH "^[^\n]*" first_line "${version}")
  if(NOT first_line STREQUAL "${program} (scenery-tools) ${VERSION}")
    message(FATAL_ERROR "${program} --version: got \"${version}\", expected ${VERSION}")
  endif()
endforeach()

# man formats each installed page; its footer shows the version from the
# title line.
if(MAN)
  foreach(program KELDRIN SCNLIST)
    set(page ${PREFIX}/${MANDIR}/man1/${program}.1.gz)
    set(ENV{LC_ALL} C)
    set(ENV{MANPAGER} cat)
    set(ENV{MANWIDTH} 80)
    run_or_fail(COMMAND ${MAN} -l ${page} OUTPUT manual)
    foreach(expected "${program}(1)" "\nNAME\n       ${program} " "\nSYNOPSIS\n"
                     "\nEXIT STATUS\n" "scenery-tools ${VERSION}")
      string(FIND "${manual}" "${expected}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "man -l ${page} does not show \"${expected}\":\n${manual}")
      endif()
    endforeach()
  endforeach()
endif()

# The demo named by its path without the extension, as a user may type it.
run_or_fail(COMMAND ${PREFIX}/${BINDIR}/SCNLIST ${PREFIX}/${DOCDIR}/examples/DEMO OUTPUT listing)
foreach(expected "/examples/DEMO.SC1 : " "\nScenery Center Location = " "\n[1] Navaids:\n"
                 "\n[9] Objects:\n")
  string(FIND "${listing}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the listing of the installed demo lacks \"${expected}\":\n${listing}")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
