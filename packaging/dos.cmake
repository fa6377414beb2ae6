# The DOS package: cmake --build build --target dos_package makes
# build/dos/TOLKAR.ZIP, laid out as FreeDOS packages are: the LSM record in
# APPINFO, the program and its files in a folder of their own,
# PROGS\TOLKAR: TOLKAR.COM, MANUAL.DOC, the DOS sample menus (DOS commands,
# CR LF line ends) and the copying terms. Every build makes it.
include(${CMAKE_SOURCE_DIR}/packaging/version.cmake)
configure_file(${CMAKE_SOURCE_DIR}/packaging/dos/TOLKAR.LSM.in ${CMAKE_BINARY_DIR}/dos-package/TOLKAR.LSM
               @ONLY NEWLINE_STYLE CRLF)
set(DOS_PACKAGE_FILES
  ${DOS_BUILD_DIR}/TOLKAR.COM ${CMAKE_SOURCE_DIR}/samples/MANUAL.DOC
  ${CMAKE_SOURCE_DIR}/packaging/dos/TOLKAR.TXT ${CMAKE_SOURCE_DIR}/packaging/dos/UTIL.TXT)
add_custom_command(OUTPUT ${DOS_BUILD_DIR}/TOLKAR.ZIP
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${CMAKE_BINARY_DIR}/dos-package/stage -DZIP=${DOS_BUILD_DIR}/TOLKAR.ZIP
          -DLSM=${CMAKE_BINARY_DIR}/dos-package/TOLKAR.LSM -DCOPYING=${CMAKE_SOURCE_DIR}/packaging/debian/copyright
          "-DFILES=${DOS_PACKAGE_FILES}" -DDATE=${TOLKAR_RELEASE_DATE}
          -P ${CMAKE_SOURCE_DIR}/packaging/make-dos-package.cmake
  DEPENDS tolkar_dos ${DOS_PACKAGE_FILES} ${CMAKE_BINARY_DIR}/dos-package/TOLKAR.LSM
          ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${CMAKE_SOURCE_DIR}/packaging/make-dos-package.cmake
  VERBATIM)
add_custom_target(dos_package ALL DEPENDS ${DOS_BUILD_DIR}/TOLKAR.ZIP)
