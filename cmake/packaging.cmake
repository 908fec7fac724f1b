# The Debian package, built with `cpack -G DEB` in the build folder from the
# install rules: the program, its icon, desktop entry and manual page under /usr.
# The library dependencies are found by dpkg-shlibdeps from the binary.

set(CPACK_PACKAGE_NAME velkan)
set(CPACK_PACKAGE_VENDOR "Velkan")
set(CPACK_PACKAGE_CONTACT "Velkan-Entwickler <velkan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ein Byte über das Datenregister des Parallelports ausgeben")
set(CPACK_PACKAGE_DESCRIPTION [[Velkan legt ein Byte auf das Datenregister des ersten Parallelports: durch
Eingabe einer Dezimalzahl, mit einem Spin-Feld, durch Wahl eines einzelnen
Bits, mit „Alles an“ und „Alles aus“ oder durch automatische Durchläufe.
Nach jedem Schreiben zeigt es das zurückgelesene Byte als Portstatus. Ohne
Parallelport arbeitet es mit einem simulierten Datenregister.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_GENERATOR DEB)
include(CPack)
