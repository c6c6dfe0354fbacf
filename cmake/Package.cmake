# The Debian package: `scripts/package` (or `cpack -G DEB` in the build folder) writes
# colvaro_<version>_<arch>.deb from what `cmake --install` installs, with the libraries it needs
# found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME colvaro)
set(CPACK_PACKAGE_VENDOR "The Colvaro developers")
set(CPACK_PACKAGE_CONTACT "The Colvaro developers <maintainers@colvaro.app>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert bank exports (CSV, XLSX) into QFX statements")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://colvaro.app")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening a written statement and the support page goes through xdg-open; a Wayland session runs
# the window natively with Qt's Wayland plugin (without it, through XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The long description; the summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Colvaro turns a bank or credit-card export, a CSV file or an XLSX workbook,
into a QFX statement (OFX 1.02 SGML) that personal-finance programs import.
.
A reusable mapping profile per account maps the file's columns to date,
amount, payee, memo and currency, with templates, regular-expression
clean-ups, rename rules and the identifiers that tell the account's files
apart. A preview shows every row with its status before the statement is
written.
.
The package holds the desktop application (colvaro) and the command-line
tool (colvaro-cli).")

include(CPack)
