# What the Windows programs add to the build (included from CMakeLists.txt on WIN32):
# - morvane.exe is a GUI program (no console opens on a double-click); started from a console, it
#   writes there all the same (hosts/native/console_windows.cpp attaches to the parent's console);
#   morvane-capture.exe is a console program, as a tool for the command line;
# - the programs carry the manifest of dist/windows (the UTF-8 code page: paths and arguments with any
#   letters; per-monitor DPI awareness: Windows does not stretch the window's pixels on a display
#   scaled to 150 %, the show's own sharp scaling fills it) and the show's icon, made with icotool
#   (Debian's icoutils) from the icons the native build makes for the Linux package (48 to 256 px;
#   the 256 px one kept as PNG, as Windows reads it).
enable_language(RC)
set_target_properties(morvane PROPERTIES WIN32_EXECUTABLE ON)
find_program(MORVANE_ICOTOOL icotool REQUIRED)
set(MORVANE_WINDOWS_ICON ${CMAKE_BINARY_DIR}/morvane.ico)
set(icon_pngs "")
foreach(size IN ITEMS 48 64 128 256)
  set(png ${MORVANE_DATA_FROM}/dist/icons/${size}x${size}/org.vantorel.morvane.png)
  if(size EQUAL 256)
    list(APPEND icon_pngs --raw=${png})
  else()
    list(APPEND icon_pngs ${png})
  endif()
  list(APPEND icon_depends ${png})
endforeach()
add_custom_command(OUTPUT ${MORVANE_WINDOWS_ICON}
  COMMAND ${MORVANE_ICOTOOL} --create --output=${MORVANE_WINDOWS_ICON} ${icon_pngs}
  DEPENDS ${icon_depends}
  COMMENT "Making the programs' icon morvane.ico"
  VERBATIM)
set(MORVANE_WINDOWS_MANIFEST_FILE ${CMAKE_SOURCE_DIR}/dist/windows/morvane.manifest)
set(MORVANE_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/resources.rc)
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/resources.rc.in ${MORVANE_WINDOWS_RESOURCES} @ONLY)
add_custom_target(windows_icon DEPENDS ${MORVANE_WINDOWS_ICON})
foreach(program IN ITEMS morvane morvane-capture morvane-flash-check)
  target_sources(${program} PRIVATE ${MORVANE_WINDOWS_RESOURCES})
  # The programs are made in folders of their own: the property goes where each is.
  set_source_files_properties(${MORVANE_WINDOWS_RESOURCES} TARGET_DIRECTORY ${program} PROPERTIES
    OBJECT_DEPENDS "${MORVANE_WINDOWS_MANIFEST_FILE};${MORVANE_WINDOWS_ICON}")
  add_dependencies(${program} windows_icon)
endforeach()
# The system timer at 1 ms where a wait needs it (timeBeginPeriod, platform/time_base_windows.cpp).
target_link_libraries(morvane_platform PUBLIC winmm)
