# The licence and copyright of every file of the tree (.reuse/dep5, the texts in LICENSES/), checked
# by `reuse lint`. reuse leaves out what git ignores, so in a git checkout it reads the tree itself,
# whatever build folders lie inside. Without git (an unpacked source tarball) it would read the
# build folders too, with the licence tags of what they hold (libxmp's sources, the browser tests'
# node modules): there it reads a copy of the tree without the folders build* at its top, where
# every build of the tree goes (the folders .gitignore names).
# cmake -DREUSE=program -DSOURCE_DIR=tree -DWORK_DIR=scratch -P reuse_lint.cmake
file(REAL_PATH ${SOURCE_DIR} source)
execute_process(COMMAND git -C ${source} rev-parse --show-toplevel
  OUTPUT_VARIABLE top RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(status EQUAL 0)
  file(REAL_PATH ${top} top)
endif()

if(status EQUAL 0 AND top STREQUAL source)
  set(root ${source})
else()
  message(STATUS "${source} is not a git checkout: reading a copy of it without its build folders")
  set(root ${WORK_DIR}/tree)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${source} ${source}/* ${source}/.*)
  list(REMOVE_DUPLICATES entries)
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(build.*|\\.git)$")
      file(COPY ${source}/${entry} DESTINATION ${root})
    endif()
  endforeach()
endif()

execute_process(COMMAND ${REUSE} --root ${root} lint RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "reuse lint found files without their licence or copyright (above)")
endif()
