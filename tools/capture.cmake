# morvane-capture: renders the show in virtual time into a video (through ffmpeg) with its sound.
file(GLOB CAPTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/capture/*.cpp)
add_executable(morvane-capture ${CAPTURE_SOURCES})
target_link_libraries(morvane-capture PRIVATE morvane_show)
set_target_properties(morvane-capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The capture's tests run the program, so they need it built (tests/ is read after tools/).
function(morvane_capture_test_dependency)
  if(TARGET test_capture)
    add_dependencies(test_capture morvane-capture)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL morvane_capture_test_dependency)
