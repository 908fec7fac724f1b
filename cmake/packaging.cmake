# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# The Debian package, built with `cpack -G DEB` in the build folder from the
# install rules: the program, its icon, desktop entry, AppStream entry, manual
# pages and doc files under /usr. The library dependencies are found by
# dpkg-shlibdeps from the binary, except the one it opens itself.

set(CPACK_PACKAGE_NAME velkan)
set(CPACK_PACKAGE_VENDOR "The Velkan developers")
set(CPACK_PACKAGE_CONTACT "The Velkan developers <velkan@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put a byte on the data register of the parallel port")
set(CPACK_PACKAGE_DESCRIPTION [[Velkan drives the eight data lines of a PC parallel port, for LEDs, relays
and other simple circuits. A byte is typed or stepped in a number field,
chosen as a single bit, switched all on or all off, or put out by automatic
runs at an adjustable speed. After each write it shows the byte read back
from the port as the port status.
.
The port is reached through the Linux ppdev driver; without a parallel port
the tool works on a simulated data register. The user interface is German.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program opens libxlsxwriter by its soname when it saves an .xlsx file,
# so dpkg-shlibdeps does not see it: the package that holds it is named here.
execute_process(COMMAND dpkg-query --search "${VELKAN_XLSXWRITER_FILE}"
                OUTPUT_VARIABLE xlsxwriter_owner ERROR_QUIET)
if(xlsxwriter_owner MATCHES "^([^:,]+)")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
else()
    message(WARNING "No Debian package holds ${VELKAN_XLSXWRITER_FILE}; "
                    "the package will not depend on libxlsxwriter")
endif()
# The fonts the windows' layout is measured with, and Qt's own texts (the
# buttons of the message boxes) in German.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-urw-base35, qt6-translations-l10n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The folders the package creates belong to root and are not group-writable.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
include(CPack)
