# The Windows build's package: a ZIP (scenery-tools-VERSION-win64.zip) of
# the programs, their manual pages as plain text, the demo scenery, the
# licence and a README for Windows users, all in one folder, so that a
# user unpacks it and runs the programs in that folder.
#
#   cmake --build build-windows --target package

set(SCENERY_PACKAGE_NAME scenery-tools)

# The manual pages rendered by groff as plain ASCII text (no overstrike or
# escape sequences), for Windows users, who have no man.
find_program(SCENERY_GROFF groff REQUIRED)
set(manual_texts)
foreach(program KELDRIN SCNLIST)
  set(text ${CMAKE_BINARY_DIR}/manual/${program}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${SCENERY_GROFF}
      -DPAGE=${PROJECT_SOURCE_DIR}/docs/${program}.1 -DTEXT=${text}
      -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${program}.1 ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
    VERBATIM)
  list(APPEND manual_texts ${text})
endforeach()
add_custom_target(manual_texts ALL DEPENDS ${manual_texts})

configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/package/README.txt
  @ONLY NEWLINE_STYLE UNIX)

# KELDRIN joins the package once the Windows build makes it.
set(programs SCNLIST)
if(TARGET KELDRIN)
  list(PREPEND programs KELDRIN)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION .)
install(FILES ${manual_texts} ${CMAKE_BINARY_DIR}/package/README.txt
              ${PROJECT_SOURCE_DIR}/examples/DEMO.SC1 DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME ${SCENERY_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "scenery-tools maintainers")
set(CPACK_PACKAGE_FILE_NAME ${SCENERY_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
