# Installation and packaging: the two programs, their manual pages, the
# demo scenery, the copyright notice and the changelog, laid out by
# GNUInstallDirs, and a Debian package by CPack.
#
#   cmake --install build --prefix /usr/local
#   (cd build && cpack -G DEB)

include(GNUInstallDirs)

# The Debian package's name, also the name of its documentation directory.
set(SCENERY_PACKAGE_NAME scenery-tools)
set(SCENERY_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${SCENERY_PACKAGE_NAME})
set(SCENERY_PACKAGE_MAINTAINER
  "scenery-tools maintainers <maintainers@users.noreply.c-seed-a6e7581a.example>"
  CACHE STRING "The Maintainer field of the Debian package")

# Manual pages and changelogs are installed compressed, as Debian wants
# them: gzip -9n stores no name and no time, so the bytes depend on the
# content alone. Makes COMPRESSED (a path ending in .gz) from SOURCE.
find_program(SCENERY_GZIP gzip REQUIRED)
function(scenery_compressed_copy source compressed)
  string(REGEX REPLACE "\\.gz$" "" plain ${compressed})
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${SCENERY_GZIP} -9nf ${plain}
    DEPENDS ${source}
    VERBATIM)
endfunction()

install(TARGETS KELDRIN SCNLIST RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Why the package's programs are static, for lintian: in the package only,
# as the component the package adds to the default install.
install(FILES cmake/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${SCENERY_PACKAGE_NAME}
  COMPONENT debian EXCLUDE_FROM_ALL)
add_subdirectory(docs)
install(FILES examples/DEMO.SC1 DESTINATION ${SCENERY_DOC_DIR}/examples)

# The copyright file in Debian's machine-readable form, its licence text
# taken from LICENSE (each line indented, an empty line written as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright ([^\n]*)" ignored "${licence}")
set(SCENERY_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" permission_at)
string(SUBSTRING "${licence}" ${permission_at} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(SCENERY_LICENSE_TEXT " ${licence}")
configure_file(cmake/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright DESTINATION ${SCENERY_DOC_DIR})

scenery_compressed_copy(${PROJECT_SOURCE_DIR}/cmake/debian/changelog
  ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${SCENERY_DOC_DIR})

# Installs the build into a prefix of its own and runs the programs there;
# builds the Debian package and has lintian check it.
if(SCENERY_TEST)
  find_program(SCENERY_MAN man)
  find_program(SCENERY_LINTIAN lintian)
  add_test(NAME install.InstalledProgramsRun
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -DPREFIX=${CMAKE_BINARY_DIR}/install-test
      -DBINDIR=${CMAKE_INSTALL_BINDIR}
      -DMANDIR=${CMAKE_INSTALL_MANDIR}
      -DDOCDIR=${SCENERY_DOC_DIR}
      -DVERSION=${PROJECT_VERSION}
      -DMAN=${SCENERY_MAN}
      -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
  if(NOT SCENERY_MAN)
    add_test(NAME install.InstalledManualPagesOpen
      COMMAND ${CMAKE_COMMAND} -E echo "man is not installed: the manual pages are not opened")
    set_tests_properties(install.InstalledManualPagesOpen
      PROPERTIES SKIP_REGULAR_EXPRESSION "man is not installed")
  endif()
  if(SCENERY_LINTIAN)
    add_test(NAME install.DebianPackagePassesLintian
      COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${CMAKE_BINARY_DIR}
        -DPACKAGE_DIR=${CMAKE_BINARY_DIR}/package-test
        -DCPACK=${CMAKE_CPACK_COMMAND}
        -DLINTIAN=${SCENERY_LINTIAN}
        -DCHANGELOG=${PROJECT_SOURCE_DIR}/cmake/debian/changelog
        -DPACKAGE=${SCENERY_PACKAGE_NAME}
        -DVERSION=${PROJECT_VERSION}
        -P ${CMAKE_CURRENT_LIST_DIR}/package_test.cmake)
  else()
    add_test(NAME install.DebianPackagePassesLintian
      COMMAND ${CMAKE_COMMAND} -E echo "lintian is not installed: the package is not checked")
    set_tests_properties(install.DebianPackagePassesLintian
      PROPERTIES SKIP_REGULAR_EXPRESSION "lintian is not installed")
  endif()
endif()

set(CPACK_PACKAGE_NAME ${SCENERY_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "scenery-tools maintainers")
set(CPACK_PACKAGE_CONTACT ${SCENERY_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "group editor and lister for .SC1 scenery files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "KELDRIN moves, deletes, copies, cuts, pastes or reorders a group of objects\n"
  "in a binary scenery file (.SC1), the group being marked in the scenery\n"
  "itself with radio towers and windsocks. It works in an 80x25 text screen\n"
  "and can be driven by a script as well. SCNLIST lists a scenery file as text.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SCENERY_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/;${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
include(CPack)
