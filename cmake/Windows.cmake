# What the Windows programs add to the build (included from CMakeLists.txt on WIN32):
# - morvane.exe is a GUI program (no console opens on a double-click); started from a console, it
#   writes there all the same (hosts/native/console_windows.cpp attaches to the parent's console);
#   morvane-capture.exe is a console program, as a tool for the command line;
# - the programs carry the manifest of dist/windows (the UTF-8 code page: paths and arguments with any
#   letters).
enable_language(RC)
set_target_properties(morvane PROPERTIES WIN32_EXECUTABLE ON)
set(MORVANE_WINDOWS_MANIFEST ${CMAKE_SOURCE_DIR}/dist/windows/manifest.rc)
set_source_files_properties(${MORVANE_WINDOWS_MANIFEST} PROPERTIES
  OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/dist/windows/morvane.manifest)
foreach(program IN ITEMS morvane morvane-capture morvane-flash-check)
  target_sources(${program} PRIVATE ${MORVANE_WINDOWS_MANIFEST})
endforeach()
# The system timer at 1 ms where a wait needs it (timeBeginPeriod, platform/time_base_windows.cpp).
target_link_libraries(morvane_platform PUBLIC winmm)
