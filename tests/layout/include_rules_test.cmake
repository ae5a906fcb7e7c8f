# The layout's include rules (cmake/Layers.cmake) against small fixtures: each case writes one
# source into a scratch folder laid out as the project is, runs the rule on it in a child cmake,
# and checks that it is refused with the reason, or let through.
# Run as: cmake -DSOURCE_DIR=<top of the tree> -DWORK_DIR=<scratch folder> -P include_rules_test.cmake
cmake_minimum_required(VERSION 3.25)

# "folder|allowed folders (comma separated)|the include line|the words of the refusal, or PASS"
set(cases
  "platform||#include \"outputs/wav_writer.h\"|platform/ may include no other folder"
  "platform||#include \"platform/vga.h\"|PASS"
  "outputs|platform|#include \"platform/host.h\"|PASS"
  "parts|platform,gfx,stage|#include \"show/driver.h\"|parts/ may include only platform, gfx, stage"
  "hosts/sdl|platform,run|#include \"platform/machine_core.h\"|the machine's insides"
  "hosts/sdl|platform,run|#include \"hosts/sdl/window_presenter.h\"|PASS"
  "programs/capture|*|#include \"platform/sound_output.h\"|the machine's insides"
  "programs/capture|*|#include \"hosts/sdl/sdl_backend.h\"|PASS")

set(index 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 folder)
  list(GET fields 1 allowed)
  list(GET fields 2 include)
  list(GET fields 3 expected)
  string(REPLACE "," ";" allowed "${allowed}")
  math(EXPR index "${index} + 1")
  set(case_dir ${WORK_DIR}/case${index})
  file(REMOVE_RECURSE ${case_dir})
  file(WRITE ${case_dir}/${folder}/fixture.cpp "${include}\n")
  file(WRITE ${case_dir}/check.cmake
    "cmake_minimum_required(VERSION 3.25)\nset(CMAKE_SOURCE_DIR ${case_dir})\ninclude(${SOURCE_DIR}/cmake/Layers.cmake)\n"
    "morvane_check_includes(${folder} \"${allowed}\" ${case_dir}/${folder}/fixture.cpp)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${case_dir}/check.cmake RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\n]+" " " out "${out}")
  if(expected STREQUAL "PASS")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${folder}: ${include} was refused: ${out}")
    endif()
  elseif(status EQUAL 0)
    message(FATAL_ERROR "${folder}: ${include} was let through")
  elseif(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "${folder}: ${include} was refused without saying \"${expected}\": ${out}")
  endif()
endforeach()
