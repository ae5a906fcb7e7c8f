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
# same bytes on every build). The copyright file carries the licence texts of LICENSES/ (one copy
# of each in the tree), set as its format wants them: every line indented by a space, an empty
# line as " .".
function(morvane_debian_licence_text name out)
  set(path ${CMAKE_SOURCE_DIR}/LICENSES/${name}.txt)
  file(READ ${path} text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  # Twice: a run of empty lines is filled every other line by the first pass.
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${out} "${text}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
endfunction()
morvane_debian_licence_text(MIT MORVANE_LICENSE_MIT)
morvane_debian_licence_text(PS-or-PDF-font-exception-20170817 MORVANE_LICENSE_FONT_EXCEPTION)
morvane_debian_licence_text(AGPL-3.0-only MORVANE_LICENSE_AGPL)
morvane_configure_with_homepage(${CMAKE_SOURCE_DIR}/dist/debian/copyright.in ${CMAKE_BINARY_DIR}/dist/copyright)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog CONTENT "${MORVANE_NEWS_CHANGELOG}")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND ${GZIP} -9 -n -f -k ${CMAKE_BINARY_DIR}/dist/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
