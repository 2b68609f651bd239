# Installation and packaging: the two programs, their manual pages and the
# demo scenery, laid out by GNUInstallDirs, and a Debian package by CPack.
#
#   cmake --install build --prefix /usr/local
#   (cd build && cpack -G DEB)

include(GNUInstallDirs)

# The Debian package's name, also the name of its documentation directory.
set(SCENERY_PACKAGE_NAME scenery-tools)
set(SCENERY_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${SCENERY_PACKAGE_NAME})

install(TARGETS KELDRIN SCNLIST RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
add_subdirectory(docs)
install(FILES examples/DEMO.SC1 DESTINATION ${SCENERY_DOC_DIR}/examples)

# Installs the build into a prefix of its own and runs the programs there.
if(SCENERY_TEST)
  add_test(NAME install.InstalledProgramsRun
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -DPREFIX=${CMAKE_BINARY_DIR}/install-test
      -DBINDIR=${CMAKE_INSTALL_BINDIR}
      -DMANDIR=${CMAKE_INSTALL_MANDIR}
      -DDOCDIR=${SCENERY_DOC_DIR}
      -DVERSION=${PROJECT_VERSION}
      -DSHORT_VERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
      -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
endif()

set(SCENERY_PACKAGE_MAINTAINER
  "scenery-tools maintainers <maintainers@users.noreply.c-seed-a6e7581a.example>"
  CACHE STRING "The Maintainer field of the Debian package")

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
include(CPack)
