# NEWS.md into the Debian changelog and the metainfo's releases (cmake/News.cmake): a fixture with
# two releases, paragraphs, lists and characters XML and CMake lists treat specially gives the
# expected texts; a wrong heading and a version NEWS.md does not have stop the configure; and the
# build's own changelog is one dpkg-parsechangelog reads, at the project's version.
# cmake -DSOURCE_DIR=tree -DBUILD_DIR=build -DVERSION=x.y.z -DWORK_DIR=scratch -P news_test.cmake
set(here ${CMAKE_CURRENT_LIST_DIR})
include(${SOURCE_DIR}/cmake/News.cmake)

if(DEFINED NEWS)
  # One configure, in a process of its own (a failure ends the process).
  set(PROJECT_VERSION ${PROJECT_VERSION})
  morvane_news(${NEWS} "A Maintainer <a@example.org>")
  return()
endif()

set(failures 0)
macro(fail what)
  message(SEND_ERROR "${what}")
  math(EXPR failures "${failures} + 1")
endmacro()

set(PROJECT_VERSION 2.1.0)
set(MORVANE_RELEASE_DATE 2027-02-28)
morvane_news(${here}/two_releases.md "A Maintainer <a@example.org>")
file(READ ${here}/expected_changelog.txt expected)
if(NOT MORVANE_NEWS_CHANGELOG STREQUAL expected)
  fail("changelog:\n${MORVANE_NEWS_CHANGELOG}\nexpected:\n${expected}")
endif()
file(READ ${here}/expected_releases.xml expected)
if(NOT MORVANE_NEWS_RELEASES STREQUAL expected)
  fail("releases:\n${MORVANE_NEWS_RELEASES}\nexpected:\n${expected}")
endif()

# What stops the configure, with the line that says why.
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/bad_heading.md "## 2.1.0 on 2027-02-28\n\n- An item.\n")
foreach(case IN ITEMS
    "two_releases.md|2.2.0|2027-03-01|the newest release is 2.1.0 \\(2027-02-28\\). CMakeLists.txt sets 2.2.0 \\(2027-03-01\\)"
    "two_releases.md|2.1.0|2027-03-01|the newest release is 2.1.0 \\(2027-02-28\\)"
    "bad_heading.md|2.1.0|2027-02-28|a heading is not `## VERSION \\(YYYY-MM-DD\\)`: ## 2.1.0 on 2027-02-28")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 version)
  list(GET fields 2 date)
  list(GET fields 3 said)
  set(path ${here}/${file})
  if(NOT EXISTS ${path})
    set(path ${WORK_DIR}/${file})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DNEWS=${path} -DPROJECT_VERSION=${version}
    -DMORVANE_RELEASE_DATE=${date} -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE status ERROR_VARIABLE stderr OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " stderr "${stderr}")
  if(status EQUAL 0 OR NOT stderr MATCHES "${said}")
    fail("${file} at ${version} (${date}): status ${status}, said: ${stderr}")
  endif()
endforeach()

# The build's own changelog and metainfo.
execute_process(COMMAND dpkg-parsechangelog -l ${BUILD_DIR}/dist/changelog -S Version
  OUTPUT_VARIABLE parsed RESULT_VARIABLE status ERROR_VARIABLE stderr OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT parsed STREQUAL VERSION)
  fail("dpkg-parsechangelog of the build's changelog: status ${status}, version '${parsed}' ${stderr}")
endif()
file(READ ${BUILD_DIR}/dist/org.vantorel.morvane.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<releases>\n    <release version=\"${VERSION}\" date=\"[0-9-]+\">")
  fail("the metainfo's newest release is not ${VERSION}")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failures")
endif()
