# Install rules: the programs in bin/, the data and the release notes in share/morvane/ (where the
# program finds them from its own folder, see platform/data_files.h), the documentation in
# share/doc/morvane/. The desktop files and manuals add their own (dist/linux, man).
find_program(GZIP gzip REQUIRED)
install(TARGETS morvane morvane-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debian keeps games in games/ (policy 11.11): the show is there too, as a link to bin/, so that
# both a user's PATH (which holds /usr/games) and root's (which does not) find it.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dist/games)
file(CREATE_LINK ../${CMAKE_INSTALL_BINDIR}/morvane ${CMAKE_BINARY_DIR}/dist/games/morvane SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/dist/games/morvane DESTINATION games)
install(FILES ${CMAKE_BINARY_DIR}/vt.dat ${CMAKE_BINARY_DIR}/intro.xm ${CMAKE_BINARY_DIR}/main.xm
  ${CMAKE_BINARY_DIR}/VT.NFO DESTINATION ${CMAKE_INSTALL_DATADIR}/morvane)

# Debian's documentation folder holds the copyright and a compressed changelog (gzip -n, so the
# same bytes on every build).
configure_file(${CMAKE_SOURCE_DIR}/dist/debian/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND ${GZIP} -9 -n -f -k ${CMAKE_BINARY_DIR}/dist/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
