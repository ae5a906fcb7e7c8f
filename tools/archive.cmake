# The picture archive: make_archive draws the designed pictures from data/pictures into vt.dat in
# the build tree; the full-colour pictures are quantized with libimagequant. The contact sheet
# (target contact_sheet, not part of `data`) shows every slot in one PNG for review.
target_link_libraries(morvane_tools PUBLIC PkgConfig::IMAGEQUANT)

add_executable(make_archive ${CMAKE_CURRENT_LIST_DIR}/make_archive.cpp)
target_link_libraries(make_archive PRIVATE morvane_tools)

set(PICTURE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/data/pictures)
file(GLOB PICTURE_SOURCES CONFIGURE_DEPENDS ${PICTURE_SOURCE_DIR}/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/vt.dat
  COMMAND make_archive ${CMAKE_BINARY_DIR}/vt.dat ${PICTURE_SOURCE_DIR}
  DEPENDS make_archive ${PICTURE_SOURCES}
  COMMENT "Drawing the picture archive vt.dat"
  VERBATIM)
list(APPEND MORVANE_DATA_FILES ${CMAKE_BINARY_DIR}/vt.dat)

add_executable(make_contact_sheet EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/make_contact_sheet.cpp)
target_include_directories(make_contact_sheet PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(make_contact_sheet PRIVATE PkgConfig::CAIRO)
add_custom_target(contact_sheet
  COMMAND make_contact_sheet ${CMAKE_BINARY_DIR}/vt.dat ${CMAKE_BINARY_DIR}/contact_sheet.png
  DEPENDS make_contact_sheet ${CMAKE_BINARY_DIR}/vt.dat
  COMMENT "Writing contact_sheet.png"
  VERBATIM)
