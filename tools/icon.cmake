# The program's icon, drawn by make_icon at any size (dist/linux/ asks for the sizes a desktop
# theme holds).
add_executable(make_icon ${CMAKE_CURRENT_LIST_DIR}/make_icon.cpp)
target_link_libraries(make_icon PRIVATE morvane_tools)
