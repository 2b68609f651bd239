# Run by ctest: the sections (.SH) of the manual page PAGE are known ones of
# a section 1 page, in the conventional order; anything else belongs in a
# subsection (.SS) of DESCRIPTION.

cmake_minimum_required(VERSION 3.25)

set(known NAME SYNOPSIS CONFIGURATION DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT
          FILES VERSIONS STANDARDS HISTORY NOTES CAVEATS BUGS EXAMPLES AUTHORS
          "REPORTING BUGS" COPYRIGHT "SEE ALSO")
file(STRINGS ${PAGE} headings REGEX "^\\.SH ")
set(last -1)
set(previous "the start")
foreach(heading ${headings})
  string(REGEX REPLACE "^\\.SH +\"?([^\"]*)\"? *$" "\\1" name "${heading}")
  list(FIND known "${name}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE}: \"${name}\" is no section of a manual page; make it a .SS")
  endif()
  if(NOT at GREATER last)
    message(FATAL_ERROR "${PAGE}: \"${name}\" comes after \"${previous}\"")
  endif()
  set(last ${at})
  set(previous "${name}")
endforeach()
foreach(required NAME SYNOPSIS DESCRIPTION)
  if(NOT ".SH ${required}" IN_LIST headings)
    message(FATAL_ERROR "${PAGE}: no ${required} section")
  endif()
endforeach()
