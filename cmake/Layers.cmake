# One static library per folder, linked in the direction of the layout, with the layout checked
# at configure time: a source or header of a folder may include the project's headers of its own
# folder and of the folders it names, and nothing else of the project, so that an include against
# the layout fails the build at once (the linker alone would let it through, since every library
# sees the whole source tree). The machine's insides (MORVANE_PLATFORM_PRIVATE) stay inside
# platform/: every other folder reaches the machine through platform/host.h or platform/machine.h.

# The project's top folders whose headers the rules speak of.
set(MORVANE_FOLDERS platform sound_timing outputs flashing run gfx archive music stage parts show hosts programs
  tools tests bench)
set(MORVANE_PLATFORM_PRIVATE machine_core.h vga.h interval_timer.h keyboard.h memory_blocks.h
  real_time_pacing.h sound_output.h starting_time.h)

# The folder of a project header named in an include ("hosts/sdl/x.h" -> "hosts/sdl").
function(morvane_header_folder header out)
  get_filename_component(folder ${header} DIRECTORY)
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# morvane_check_includes(FOLDER MAY_INCLUDE FILES...): fails the configure step when one of FILES
# includes a header of the project outside FOLDER and the folders in the list MAY_INCLUDE ("*":
# any folder), or one of the machine's private headers from outside platform/.
function(morvane_check_includes folder may_include)
  string(REPLACE ";" "|" folders_regex "${MORVANE_FOLDERS}")
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${folders_regex})/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      morvane_header_folder(${header} included)
      get_filename_component(name ${header} NAME)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
      if(included STREQUAL "platform" AND NOT folder STREQUAL "platform" AND name IN_LIST MORVANE_PLATFORM_PRIVATE)
        message(FATAL_ERROR "${shown} includes ${header}, the machine's insides; outside platform/ "
          "the machine is reached through platform/host.h")
      endif()
      if(included STREQUAL folder OR "*" IN_LIST may_include OR included IN_LIST may_include)
        continue()
      endif()
      if(may_include)
        string(REPLACE ";" ", " allowed "${may_include}")
        set(allowed "only ${allowed}")
      else()
        set(allowed "no other folder")
      endif()
      message(FATAL_ERROR "${shown} includes ${header}, but ${folder}/ may include ${allowed} "
        "(cmake/Layers.cmake, HACKING.md)")
    endforeach()
  endforeach()
endfunction()

# morvane_system_sources(LIST): the sources of LIST for the system built for. NAME_windows.cpp is
# the Windows build's NAME.cpp: on Windows it stands in for NAME.cpp (where there is one), and
# elsewhere it is left out. So the code of one system needs no #ifdef for the other.
function(morvane_system_sources list)
  set(kept "")
  foreach(source IN LISTS ${list})
    if(source MATCHES "_windows\\.cpp$")
      if(WIN32)
        list(APPEND kept ${source})
      endif()
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" "_windows.cpp" windows ${source})
    if(WIN32 AND EXISTS ${windows})
      continue()
    endif()
    list(APPEND kept ${source})
  endforeach()
  set(${list} ${kept} PARENT_SCOPE)
endfunction()

# morvane_library(FOLDER [HOST_FREE] [MAY_INCLUDE folders...] [LINK libraries...] [EXCLUDE names...]):
# the library of FOLDER (morvane_<folder, with _ for />), built from its sources, linked to the
# libraries of the folders it may include and to LINK. HOST_FREE: no host's header either.
function(morvane_library folder)
  cmake_parse_arguments(ARG "HOST_FREE" "" "MAY_INCLUDE;LINK;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  foreach(name IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${name})
  endforeach()
  morvane_system_sources(sources)
  morvane_check_includes(${folder} "${ARG_MAY_INCLUDE}" ${sources} ${headers})
  if(ARG_HOST_FREE)
    morvane_check_host_free(${sources})
  endif()
  string(REPLACE "/" "_" name morvane_${folder})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(other IN LISTS ARG_MAY_INCLUDE)
    string(REPLACE "/" "_" other_name morvane_${other})
    target_link_libraries(${name} PUBLIC ${other_name})
  endforeach()
  if(ARG_LINK)
    target_link_libraries(${name} ${ARG_LINK})
  endif()
endfunction()
