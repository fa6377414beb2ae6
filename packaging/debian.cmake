# The Debian package: cpack -G DEB --config build/CPackConfig.cmake makes
# tolkar_<version>_<architecture>.deb from what cmake --install installs
# under /usr. Its dependencies are worked out from the program as linked
# (dpkg-shlibdeps); a static PIE has none.
include(${CMAKE_SOURCE_DIR}/packaging/version.cmake)
set(TOLKAR_MAINTAINER "The Tolkar developers <tolkar@example.org>"
    CACHE STRING "The Debian package's maintainer: name <address>")

set(CPACK_PACKAGE_NAME tolkar)
set(CPACK_PACKAGE_VENDOR "The Tolkar developers")
set(CPACK_PACKAGE_VERSION ${TOLKAR_VERSION})
set(CPACK_PACKAGE_CONTACT ${TOLKAR_MAINTAINER})
set(CPACK_PACKAGE_INSTALL_DIRECTORY tolkar)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen menus from plain text menu files")
set(CPACK_PACKAGE_DESCRIPTION
"Tolkar shows menus described in plain text files as framed, coloured menus
on an 80 x 25 character screen in the terminal. The highlight bar moves with
the arrow keys; Enter or an item's hot letter chooses it, and the item's
commands run in the user's shell, or a submenu opens. Menus nest twelve deep.
.
It was made for MS-DOS PCs and runs the same program code on a virtual PC in
the terminal: the PC's character set and colours, its colour schemes and its
printer (the system's print spooler). Sample menus, the manual and a shell
function for bash and zsh, under which a cd in a menu's commands stays, are
in /usr/share/tolkar.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# lp, the spooler's client, is what the printer goes to by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ncurses-term)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
