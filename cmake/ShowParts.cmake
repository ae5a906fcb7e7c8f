# The table of the show's parts: show/parts.json holds each part's name, the driver's entry it
# runs and the moment of show time (ms) the driver enters it, as a virtual run's trace says
# (tests/show/part_table_test.cpp checks the moments against such a run). At configure time it
# becomes the C++ table the programs read (morvane_show_parts_source) and the manual's list
# (MORVANE_PARTS_MAN, for man/morvane.6.in). The page reads the JSON file itself.
set(MORVANE_PARTS_JSON ${CMAKE_CURRENT_LIST_DIR}/../show/parts.json)
get_filename_component(MORVANE_PARTS_JSON ${MORVANE_PARTS_JSON} ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MORVANE_PARTS_JSON})

# Reads the table into `names`, `entries` and `moments` (lists of equal length), failing the
# configure step on a malformed table: a name empty, repeated (case aside) or with characters
# other than letters, digits, spaces and hyphens; moments not rising.
function(morvane_read_show_parts names entries moments)
  file(READ ${MORVANE_PARTS_JSON} json)
  string(JSON count LENGTH "${json}" parts)
  math(EXPR last "${count} - 1")
  set(name_list "")
  set(entry_list "")
  set(moment_list "")
  set(seen "")
  set(previous -1)
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" parts ${i} name)
    string(JSON entry GET "${json}" parts ${i} entry)
    string(JSON moment GET "${json}" parts ${i} start_ms)
    string(TOLOWER "${name}" lower)
    if(NOT name MATCHES "^[A-Za-z0-9][A-Za-z0-9 -]*$" OR lower IN_LIST seen)
      message(FATAL_ERROR "${MORVANE_PARTS_JSON}: part ${i}: \"${name}\" is no name of its own")
    endif()
    if(NOT entry MATCHES "^[A-Za-z]+$" OR NOT moment MATCHES "^[0-9]+$" OR NOT moment GREATER previous)
      message(FATAL_ERROR "${MORVANE_PARTS_JSON}: part ${i} (${name}): entry or start_ms malformed")
    endif()
    list(APPEND seen "${lower}")
    list(APPEND name_list "${name}")
    list(APPEND entry_list "${entry}")
    list(APPEND moment_list "${moment}")
    set(previous ${moment})
  endforeach()
  set(${names} "${name_list}" PARENT_SCOPE)
  set(${entries} "${entry_list}" PARENT_SCOPE)
  set(${moments} "${moment_list}" PARENT_SCOPE)
endfunction()

# Writes the C++ table (platform/show_parts.h declares it) into `file`.
function(morvane_show_parts_source file)
  morvane_read_show_parts(names entries moments)
  set(rows "")
  foreach(name entry moment IN ZIP_LISTS names entries moments)
    string(APPEND rows "    {\"${name}\", \"${entry}\", ${moment}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "// Generated from show/parts.json by cmake/ShowParts.cmake: the show's parts.
#include \"platform/show_parts.h\"

namespace {
const ShowPart table[] = {
${rows}};
}  // namespace

std::span<const ShowPart> showParts() { return table; }
" @ONLY)
endfunction()

# The manual's list of the parts: one tagged paragraph each, the name and its moment as M:SS.mmm.
function(morvane_show_parts_man variable)
  morvane_read_show_parts(names entries moments)
  set(text "")
  foreach(name moment IN ZIP_LISTS names moments)
    math(EXPR minutes "${moment} / 60000")
    math(EXPR seconds "(${moment} % 60000) / 1000")
    math(EXPR millis "${moment} % 1000")
    if(seconds LESS 10)
      set(seconds "0${seconds}")
    endif()
    string(LENGTH "${millis}" digits)
    if(digits EQUAL 1)
      set(millis "00${millis}")
    elseif(digits EQUAL 2)
      set(millis "0${millis}")
    endif()
    string(REPLACE "-" "\\-" shown "${name}")
    string(APPEND text ".TP\n.B ${shown}\n${minutes}:${seconds}.${millis}\n")
  endforeach()
  string(STRIP "${text}" text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
