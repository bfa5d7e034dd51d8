# A Debian package of the program: `cpack -G DEB` in a build folder configured
# with CMAKE_INSTALL_PREFIX=/usr (scripts/package.sh does both).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "Tolvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chat room with a shared drawing board for a local network")
set(CPACK_PACKAGE_DESCRIPTION
  "Tolvane is a desktop chat room for a local network. One copy hosts a room
and the others join it by the host's address over TCP. Everyone in the room
shares a chat transcript, a status log, a roster of the members and a drawing
board on which anyone draws freehand in one of sixteen colours. The host can
kick members.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tolvane developers <tolvane-dev@lists.tolvane.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries come from the binary; the rest it needs at run time:
# setcap for the post-installation step, and Qt's platform plugins, which
# libqt6gui6 only recommends: X11 (and the others) and Wayland, for a desktop
# that has no X.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin, qt6-qpa-plugins, qt6-wayland")
# The window's typefaces (scripts/font-packages.txt), without which it falls
# back to others or shows boxes (Hebrew, Japanese, Chinese, emoji); and Qt's
# own texts in the user's language, without which they stay English.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../scripts/font-packages.txt TOLVANE_FONT_LINES REGEX "^[a-z]")
set(TOLVANE_RECOMMENDS)
foreach(line IN LISTS TOLVANE_FONT_LINES)
  string(REGEX MATCH "^[^ #]+" package "${line}")
  list(APPEND TOLVANE_RECOMMENDS ${package})
endforeach()
list(APPEND TOLVANE_RECOMMENDS qt6-translations-l10n)
list(JOIN TOLVANE_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/../desktop/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
