# The picture archive: make_archive draws the placeholder pictures into vt.dat in the build tree.
add_executable(make_archive ${CMAKE_CURRENT_LIST_DIR}/make_archive.cpp)
target_link_libraries(make_archive PRIVATE morvane_tools)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/vt.dat
  COMMAND make_archive ${CMAKE_BINARY_DIR}/vt.dat
  DEPENDS make_archive
  COMMENT "Drawing the picture archive vt.dat"
  VERBATIM)
list(APPEND MORVANE_DATA_FILES ${CMAKE_BINARY_DIR}/vt.dat)
