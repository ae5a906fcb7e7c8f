# The Debian package (cmake --build build --target package): CPack's DEB generator over the
# install rules, with the libraries the programs need found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR Vantorel)
set(CPACK_PACKAGE_CONTACT "${MORVANE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1990s-style real-time demo by Vantorel")
# The summary is the first line of the control file's Description; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "morvane is a real-time demo in the spirit of the 1990s PC demoscene:
320x200 pixels, 256 colours, eleven effects cued by two tracker songs
(a glowing dot torus, a tinting box, bump-mapped light, a dissolve, a
scroller), played in a window with sound. morvane-capture renders the show
into a video with its sound.
.
The show contains full-screen flashes and strobing several times a second;
viewers sensitive to flashing lights should take care.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A Homepage field only where there is a home page (cmake/Homepage.cmake).
if(NOT MORVANE_HOMEPAGE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MORVANE_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The capture encodes MP4 and MKV through the ffmpeg program; the show runs without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Reproducible: the same sources give the same .deb, byte for byte. Its files come in name order
# with the modes of the install rules (folders 755 whatever the umask, CMakeLists.txt), owned by
# root, every timestamp is the time of the sources (cmake/PackageTime.cmake, read as cpack runs),
# and the members of its ar archive are rw-r--r-- whatever the umask (cmake/PackageModes.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageTime.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageModes.cmake)
set(CPACK_MORVANE_SOURCE_DIR ${CMAKE_SOURCE_DIR})
include(CPack)
