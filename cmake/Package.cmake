# The Debian packages: `cpack -G DEB` in a build folder (see the README)
# writes one package per install component:
#   render  -> texmill-render: the headless renderer, its manual, the example
#              projects and the Slurm example; no GUI toolkit, GL or window
#              library among its dependencies, for render nodes.
#   window  -> texmill: the window programs and the desktop files; depends on
#              texmill-render of the same version.
# A further component sets its package's name, summary, description and
# dependencies the same way, and adds itself to TEXMILL_PACKAGE_COMPONENTS.
# dpkg-shlibdeps finds each package's runtime libraries, so build the
# packages from a release build without the sanitizers.
set(CPACK_PACKAGE_NAME texmill)
set(CPACK_PACKAGE_VENDOR "Texmill")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Texmill developers <texmill@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Joins the lines of a description, each after the first with a leading
# space as Debian's control files continue a field.
function(texmill_package_text out)
  set(text "")
  foreach(line ${ARGN})
    string(APPEND text "${line}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(CPACK_DEBIAN_RENDER_PACKAGE_NAME texmill-render)
set(CPACK_DEBIAN_RENDER_PACKAGE_SECTION graphics)
texmill_package_text(CPACK_DEBIAN_RENDER_DESCRIPTION
  "noise texture and height map renderer without a window"
  "texmill-render renders the settings files of the Texmill noise texture"
  "editor with no display and no GUI toolkit, for scripts, build systems,"
  "servers and render farms: pictures, grayscale and normal maps, TerraGen,"
  "raw, 16-bit PNG and R16 height fields, 32-bit float TIFF and OpenEXR"
  "height maps. Maps larger than one machine are made as tiles (with shared"
  "edges for game engines, and a georeferenced GDAL mosaic); a Slurm job"
  "array example is included.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME texmill)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "texmill-render (= ${PROJECT_VERSION})")
texmill_package_text(CPACK_DEBIAN_WINDOW_DESCRIPTION
  "noise texture editor"
  "Texmill composes textures from coherent noise: a tree of libnoise modules,"
  "a surface (plane, cylinder or sphere), a colour gradient and a light are"
  "rendered into a preview, saved as pictures, grayscale or normal maps, or"
  "exported as TerraGen terrain, raw, 16-bit PNG, R16, float TIFF or OpenEXR"
  "height fields. Projects are kept in XML settings files, which"
  "texmill-render (its own package) renders without a window.")

set(CPACK_DEBIAN_PYTHON3-TEXMILL_PACKAGE_NAME python3-texmill)
set(CPACK_DEBIAN_PYTHON3-TEXMILL_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-TEXMILL_PACKAGE_DEPENDS "${TEXMILL_PYTHON_DEPENDS}")
texmill_package_text(CPACK_DEBIAN_PYTHON3-TEXMILL_DESCRIPTION
  "Texmill's renderer as a Python module"
  "The Python module texmill renders Texmill projects in process, as"
  "texmill-render renders them: height maps, textures, normal and grayscale"
  "maps as NumPy arrays, map statistics, and every file texmill-render writes.")

list(APPEND TEXMILL_PACKAGE_COMPONENTS render window python3-texmill)
set(CPACK_COMPONENTS_ALL ${TEXMILL_PACKAGE_COMPONENTS})

# Every package's changelog, compressed as Debian installs it, beside its
# copyright file.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(TEXMILL_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${TEXMILL_CHANGELOG}
                   COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/data/changelog > ${TEXMILL_CHANGELOG}
                   DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
                   VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${TEXMILL_CHANGELOG})
foreach(package_component render:texmill-render window:texmill python3-texmill:python3-texmill)
  string(REPLACE ":" ";" pair ${package_component})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${TEXMILL_CHANGELOG} ${CMAKE_SOURCE_DIR}/data/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

include(CPack)
