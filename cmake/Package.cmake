# The Debian package: `cpack -G DEB` in a build folder (see the README).
# dpkg-shlibdeps finds the runtime packages of the libraries the programs
# link (wxWidgets, libnoise, libpng, libtiff, OpenEXR, the C++ runtime), so build the
# package from a release build without the sanitizers.
set(CPACK_PACKAGE_NAME texmill)
set(CPACK_PACKAGE_VENDOR "Texmill")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "noise texture editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Texmill composes textures from coherent noise: a tree of libnoise modules,\n"
    "a surface (plane, cylinder or sphere), a colour gradient and a light are\n"
    "rendered into a preview, saved as pictures, grayscale or normal maps, or\n"
    "exported as TerraGen terrain, raw, 16-bit PNG, R16 or float TIFF height\n"
    "fields. Projects are kept in XML settings files.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Texmill developers <texmill@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# One package per component: what names none goes to texmill, the Python
# module to python3-texmill, for Debian's python3.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME texmill)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PYTHON3-TEXMILL_PACKAGE_NAME python3-texmill)
set(CPACK_DEBIAN_PYTHON3-TEXMILL_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-TEXMILL_PACKAGE_DEPENDS "${TEXMILL_PYTHON_DEPENDS}")
set(CPACK_DEBIAN_PYTHON3-TEXMILL_DESCRIPTION
    "The Python module texmill renders Texmill projects in process, as\n"
    "texmill-render renders them: height maps, textures, normal and grayscale\n"
    "maps as NumPy arrays, map statistics, and every file texmill-render writes.")
string(REPLACE ";" "" CPACK_DEBIAN_PYTHON3-TEXMILL_DESCRIPTION "${CPACK_DEBIAN_PYTHON3-TEXMILL_DESCRIPTION}")

include(CPack)
