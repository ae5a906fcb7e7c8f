# The generated data (vt.dat, intro.xm, main.xm and the icons) is the same on every architecture. A
# cross build takes it from a native build folder instead of building and running the data tools
# for a machine it cannot run them on: -DMORVANE_DATA_FROM=/path/to/native/build (whose `data` and
# `icons` targets are built). Such a build has no data tools, and so no test suites (they link and
# run the tools); the package and the programs are the same as a native build's for the target.
set(MORVANE_DATA_FROM "" CACHE PATH
  "A native build folder whose generated data this build takes instead of running the data tools")
# The files the data tools write, as paths inside a build folder (tools/*.cmake, dist/linux).
set(MORVANE_PREBUILT_FILES vt.dat intro.xm main.xm)
foreach(size IN ITEMS 48 64 128 256)
  list(APPEND MORVANE_PREBUILT_FILES dist/icons/${size}x${size}/org.vantorel.morvane.png)
endforeach()

if(MORVANE_DATA_FROM STREQUAL "")
  if(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "A cross build cannot run the data tools it builds: give it a native build "
      "folder's data with -DMORVANE_DATA_FROM=/path/to/native/build")
  endif()
  return()
endif()

get_filename_component(MORVANE_DATA_FROM "${MORVANE_DATA_FROM}" ABSOLUTE BASE_DIR ${CMAKE_BINARY_DIR})
if(MORVANE_DATA_FROM STREQUAL CMAKE_BINARY_DIR)
  message(FATAL_ERROR "MORVANE_DATA_FROM names this build folder; it must name a native build of morvane")
endif()
if(NOT EXISTS ${MORVANE_DATA_FROM}/CMakeCache.txt)
  message(FATAL_ERROR "MORVANE_DATA_FROM: ${MORVANE_DATA_FROM} is not a build folder (no CMakeCache.txt)")
endif()
# Data of other sources would be another show's: said, as a checkout elsewhere may well be the same.
file(STRINGS ${MORVANE_DATA_FROM}/CMakeCache.txt from_source REGEX "^CMAKE_HOME_DIRECTORY:INTERNAL=")
string(REPLACE "CMAKE_HOME_DIRECTORY:INTERNAL=" "" from_source "${from_source}")
if(NOT from_source STREQUAL CMAKE_SOURCE_DIR)
  message(WARNING "MORVANE_DATA_FROM: ${MORVANE_DATA_FROM} is a build of ${from_source}, not of "
    "${CMAKE_SOURCE_DIR}: its data is taken as it is")
endif()
foreach(file IN LISTS MORVANE_PREBUILT_FILES)
  if(NOT EXISTS ${MORVANE_DATA_FROM}/${file})
    message(FATAL_ERROR "MORVANE_DATA_FROM: ${MORVANE_DATA_FROM} has no ${file}; build its data first: "
      "cmake --build ${MORVANE_DATA_FROM} --target data icons")
  endif()
endforeach()

# morvane_take_prebuilt(OUTPUT): OUTPUT, a file of MORVANE_PREBUILT_FILES in this build folder, is
# copied from the same place in MORVANE_DATA_FROM, again whenever that one changes.
function(morvane_take_prebuilt output)
  file(RELATIVE_PATH file ${CMAKE_BINARY_DIR} ${output})
  if(NOT file IN_LIST MORVANE_PREBUILT_FILES)
    message(FATAL_ERROR "${file} is not one of the files a native build's data tools write")
  endif()
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${MORVANE_DATA_FROM}/${file} ${output}
    DEPENDS ${MORVANE_DATA_FROM}/${file}
    COMMENT "Taking ${file} from ${MORVANE_DATA_FROM}"
    VERBATIM)
endfunction()
