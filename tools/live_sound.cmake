# morvane-live-sound: the show played live through a PulseAudio sink and recorded there, compared
# with the virtual run (used by the live sound tests and bench/live_sound.sh).
add_library(morvane_live STATIC ${CMAKE_CURRENT_LIST_DIR}/live_sound/live_run.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/live_sound/live_report.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/live_sound/thread_use.cpp)
target_include_directories(morvane_live PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(morvane_live PUBLIC PkgConfig::XMP Threads::Threads)
add_executable(morvane-live-sound ${CMAKE_CURRENT_LIST_DIR}/live_sound/main.cpp)
target_link_libraries(morvane-live-sound PRIVATE morvane_live)
set_target_properties(morvane-live-sound PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
