# The Debian package: cpack -G DEB in a build tree (see README.md). The library
# dependencies are worked out by dpkg-shlibdeps from the installed programs.
set(TOLVANE_HOMEPAGE "https://tolvane.org/" CACHE STRING "The project's home page")
set(TOLVANE_PACKAGE_CONTACT "The Tolvane developers <packages@tolvane.org>"
  CACHE STRING "The Debian package's maintainer")

# Debian's places for the licence and the package's history, which names the version.
set(tolvane_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tolvane)
set(tolvane_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${tolvane_changelog}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/changelog > ${tolvane_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  VERBATIM)
add_custom_target(tolvane_changelog ALL DEPENDS ${tolvane_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${tolvane_changelog}
  DESTINATION ${tolvane_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_CONTACT "${TOLVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "RF power density near an FM broadcast antenna")
set(CPACK_PACKAGE_DESCRIPTION
  "Tolvane predicts the power density of the radio-frequency field two metres
above flat ground near an FM broadcast antenna. From the horizontal and
vertical ERP, the height of the antenna's radiation centre, the element type,
the number of bays and their spacing, it sweeps the ground distance, plots the
curve, writes it to a file and reports the maximum. The batch tool
tolvane-sweep computes the same curve from a saved model without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOLVANE_HOMEPAGE}")
# The window's layout is measured for Arial; Liberation Sans has its metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
# Directories that Debian's own packages own keep their usual modes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
