# TOLKAR_VERSION: the program's version, as the program itself says it (its
# VersionText).
file(GLOB_RECURSE version_headers ${CMAKE_SOURCE_DIR}/shell/*.h ${CMAKE_SOURCE_DIR}/console/*.h
     ${CMAKE_SOURCE_DIR}/menus/*.h ${CMAKE_SOURCE_DIR}/screen/*.h)
foreach(header ${version_headers})
  file(STRINGS ${header} version_line REGEX "VersionText = \"[^\"]+\"")
  if(version_line)
    string(REGEX REPLACE ".*VersionText = \"([^\"]+)\".*" "\\1" TOLKAR_VERSION "${version_line}")
    break()
  endif()
endforeach()
if(NOT TOLKAR_VERSION)
  message(FATAL_ERROR "the program's VersionText was not found")
endif()
# The day of the release: the date of the Debian changelog's entry.
set(TOLKAR_RELEASE_DATE 2026-12-26)
