# Read by cpack as it makes the package (CPACK_PROJECT_CONFIG_FILE, cmake/Package.cmake): every
# timestamp of the .deb (the files, the control and data archives, the ar members) is the time of
# the sources, SOURCE_DATE_EPOCH, which CPack's DEB generator takes from the environment. It is
# asked for here, as the package is made, so that a commit made since the build was configured
# gives its own time.
execute_process(COMMAND ${CPACK_MORVANE_SOURCE_DIR}/scripts/source-date-epoch.sh ${CPACK_MORVANE_SOURCE_DIR}
  OUTPUT_VARIABLE epoch ERROR_VARIABLE failure RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "No time of the sources for the package's timestamps: ${failure}")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
