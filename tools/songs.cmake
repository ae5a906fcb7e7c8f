# The two songs of the show, compiled from their scores in data/songs by make_song.
add_executable(make_song ${CMAKE_CURRENT_LIST_DIR}/make_song.cpp)
target_link_libraries(make_song PRIVATE morvane_tools)

foreach(song IN ITEMS intro main)
  set(song_score ${CMAKE_SOURCE_DIR}/data/songs/${song}.score)
  set(song_xm ${CMAKE_BINARY_DIR}/${song}.xm)
  add_custom_command(
    OUTPUT ${song_xm}
    COMMAND make_song ${song_score} ${song_xm}
    DEPENDS make_song ${song_score}
    COMMENT "Compiling song ${song}.xm"
    VERBATIM)
  list(APPEND MORVANE_DATA_FILES ${song_xm})
endforeach()
