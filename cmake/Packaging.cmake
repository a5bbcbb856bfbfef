# The installable package: `school` in /usr/bin, its desktop entry and icons, as a Debian
# package built with CPack (scripts/package). Only the program and these resources are
# installed; tests and benchmarks have no install rules.
include(GNUInstallDirs)

set(_res ${PROJECT_SOURCE_DIR}/resources)
install(FILES ${_res}/school.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_res}/school.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 32 48 64 128 256)
  install(FILES ${_res}/icons/school-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME school.png)
endforeach()
# The licence in Debian's form; the full text is /usr/share/common-licenses/GPL-3.
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/school-office)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME school-office)
set(CPACK_PACKAGE_VENDOR "School Office developers")
set(CPACK_PACKAGE_CONTACT "School Office developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "School office management: register, fees, exams, payroll, attendance")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop program that runs the office of one school: the pupil register, monthly fee accounts \
and receipts, exams and result cards, staff and payroll, attendance, SMS to parents, certificates \
and the school's accounts. It works on an embedded SQLite database, or on one PostgreSQL database \
shared by several workstations.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "School Office developers")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links (Qt 6, libsodium, libxlsxwriter) come from
# dpkg-shlibdeps; the Qt SQL drivers are plugins loaded at run time, so they are named here,
# like the font the reports are set in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite (>= 6.4), libqt6sql6-psql (>= 6.4), fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql, postgresql-client, sqlite3")

include(CPack)
