# The Debian packages: cpack -G DEB in a build tree (see README.md) makes three, tolvane-tools
# (the shell tools, their picture helper and the shipped data), tolvane-zones (the zones
# module, which alone brings GDAL and PROJ with their hundred libraries, for a machine that
# wants the zones) and tolvane (the window); the window and the zones depend on the tools of
# their own version. Each install() names its component. The library dependencies are worked
# out by dpkg-shlibdeps from each package's own programs.
set(TOLVANE_HOMEPAGE "https://tolvane.org/" CACHE STRING "The project's home page")
set(TOLVANE_PACKAGE_CONTACT "The Tolvane developers <packages@tolvane.org>"
  CACHE STRING "The Debian package's maintainer")

set(tolvane_components tools zones)
if(TOLVANE_BUILD_GUI)
  list(APPEND tolvane_components window)
endif()

# Debian's places for the licence, the history, the README and the examples, one folder a
# package. Compressed with -n: no name or time inside, so two builds give the same bytes.
foreach(name IN ITEMS changelog README.md)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/$<IF:$<STREQUAL:${name},changelog>,data/,>${name}
      > ${PROJECT_BINARY_DIR}/doc/${name}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/$<IF:$<STREQUAL:${name},changelog>,data/,>${name}
    VERBATIM)
endforeach()
add_custom_target(tolvane_package_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz ${PROJECT_BINARY_DIR}/doc/README.md.gz)
set(tolvane_package_of_tools tolvane-tools)
set(tolvane_package_of_zones tolvane-zones)
set(tolvane_package_of_window tolvane)
foreach(component IN LISTS tolvane_components)
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${tolvane_package_of_${component}})
  install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
    ${PROJECT_BINARY_DIR}/doc/README.md.gz DESTINATION ${doc_dir} COMPONENT ${component})
endforeach()
# The explained lintian tags of each package.
foreach(component IN LISTS tolvane_components)
  install(FILES ${PROJECT_SOURCE_DIR}/data/lintian/${tolvane_package_of_${component}}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endforeach()

# A stripped install (the packages') also drops the compilers' names, which the linked
# runtime's objects bring into every program and which nothing reads. These run after every
# subdirectory's install rules, so after the programs have been installed and stripped.
set(tolvane_programs tools:${CMAKE_INSTALL_BINDIR}/tolvane-sweep
  tools:${CMAKE_INSTALL_BINDIR}/tolvane-pattern
  zones:${TOLVANE_RENDER_HELPER_DIR}/tolvane-zones.so)
if(TOLVANE_BUILD_GUI)
  list(APPEND tolvane_programs tools:${TOLVANE_RENDER_HELPER_DIR}/tolvane-render
    window:${CMAKE_INSTALL_BINDIR}/tolvane)
endif()
foreach(entry IN LISTS tolvane_programs)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 component)
  list(GET entry 1 program)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"objcopy failed on ${program}\")
  endif()
endif()" COMPONENT ${component})
endforeach()

# A model, a site and a station list that the installed tools run as they are.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/examples/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvane-tools/examples COMPONENT tools)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_CONTACT "${TOLVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${tolvane_components})
set(CPACK_COMPONENT_WINDOW_DEPENDS tools)
set(CPACK_COMPONENT_ZONES_DEPENDS tools)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME tolvane-tools)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tolvane)
set(CPACK_DEBIAN_ZONES_PACKAGE_NAME tolvane-zones)
# A plain sweep or plan needs none of GDAL: the zones are an offer, not a dependency.
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS tolvane-zones)
# The first line of each is the package's summary.
set(tolvane_description_common
  "Tolvane predicts the power density of the radio-frequency field two metres
above flat ground near an FM broadcast antenna. From the horizontal and
vertical ERP, the height of the antenna's radiation centre, the element type,
the number of bays and their spacing, it sweeps the ground distance and
reports the maximum.")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
  "RF power density near an FM broadcast antenna (shell tools)
${tolvane_description_common}

This package holds the shell tools: tolvane-sweep computes the curve of a
saved model, a site of several antennas or a list of stations, checks it
against exposure limits and draws its graph, report and field map without a
display; tolvane-pattern turns a measured elevation pattern into an antenna
type. The antenna pattern file and examples come with them.")
set(CPACK_DEBIAN_ZONES_DESCRIPTION
  "RF power density near an FM broadcast antenna (exclusion zones)
${tolvane_description_common}

This package holds the zones module of tolvane-sweep and the window: the
regions of a site's plan above each exposure limit, written for a GIS or a
CAD drawing as GeoJSON, KML, GeoPackage, Shapefile or DXF, and georeferenced
pictures under the plan. It brings GDAL and PROJ, which the rest of Tolvane
never loads.")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
  "RF power density near an FM broadcast antenna
${tolvane_description_common}

This package holds the desktop program, which plots the curve, stores models,
exports the graph, the data and a report, and studies sites and field maps.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOLVANE_HOMEPAGE}")
# The window's layout is measured for Arial, and the helper draws the window's graph and
# report: Liberation Sans has Arial's metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
# Directories that Debian's own packages own keep their usual modes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# cpack takes the files' times in the packages from SOURCE_DATE_EPOCH; without one from the
# builder, the release's date (cmake/TolvaneHardening.cmake) rather than the day of packing.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/TolvaneCPackOptions.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} @TOLVANE_SOURCE_DATE_EPOCH@)\nendif()\n"
  @ONLY)

include(CPack)
