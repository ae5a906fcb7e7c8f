# The show's home page, when it has one: cmake -DMORVANE_HOMEPAGE=https://... It goes into the
# package's Homepage field, the AppStream metainfo, VT.NFO and the copyright file's Source. Without
# one, none of them names an address: the lines that would are left out.
set(MORVANE_HOMEPAGE "" CACHE STRING "The show's home page (https://...), if it has one; empty for none")
# Plain characters only, so the address goes into XML, a control file and plain text as it is.
if(NOT MORVANE_HOMEPAGE STREQUAL "" AND NOT MORVANE_HOMEPAGE MATCHES "^https?://[A-Za-z0-9._~:/?#!$()*+,=%-]+$")
  message(FATAL_ERROR "MORVANE_HOMEPAGE is not an http or https address of plain characters: "
    "\"${MORVANE_HOMEPAGE}\"")
endif()

# morvane_configure_with_homepage(INPUT OUTPUT): configure_file(@ONLY) of INPUT into OUTPUT, every
# line of INPUT that names @MORVANE_HOMEPAGE@ left out when there is no home page. OUTPUT is written
# only when it changes; an edit of INPUT configures again.
function(morvane_configure_with_homepage input output)
  file(READ ${input} text)
  if(MORVANE_HOMEPAGE STREQUAL "")
    string(REGEX REPLACE "[^\n]*@MORVANE_HOMEPAGE@[^\n]*\n" "" text "${text}")
  endif()
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
endfunction()
