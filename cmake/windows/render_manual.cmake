# Run by the build: renders the manual page PAGE with GROFF into TEXT as
# plain ASCII text (no bold, underline or overstrike). Any message from
# groff fails the build, so a page that renders wrongly is not packaged.
#
# Variables: GROFF, PAGE, TEXT.

set(ENV{LC_ALL} C)
get_filename_component(folder ${TEXT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${GROFF} -man -ww -Tascii -P-cbou ${PAGE}
  OUTPUT_FILE ${TEXT} ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  file(REMOVE ${TEXT})
  message(FATAL_ERROR "groff ended with ${status} on ${PAGE}:\n${errors}")
endif()
