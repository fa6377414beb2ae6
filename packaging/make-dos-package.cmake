# Lays out the DOS package in STAGE and zips it into ZIP:
#   APPINFO\TOLKAR.LSM    LSM
#   PROGS\TOLKAR\         FILES, and COPYING.TXT from COPYING (CR LF)
# Every entry gets the release's DATE.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/APPINFO ${STAGE}/PROGS/TOLKAR)
file(COPY ${LSM} DESTINATION ${STAGE}/APPINFO)
file(COPY ${FILES} DESTINATION ${STAGE}/PROGS/TOLKAR)
file(READ ${COPYING} copying)
string(REPLACE "\n" "\r\n" copying "${copying}")
file(WRITE ${STAGE}/PROGS/TOLKAR/COPYING.TXT "${copying}")
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip --mtime=${DATE} APPINFO PROGS
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot make ${ZIP}")
endif()
