# Installs the program where a Linux desktop finds it and packs it as a .deb
# whose dependencies are the packages of the libraries it links.
include(GNUInstallDirs)

# The program and its icon font share a folder of their own, since the program
# looks for the font beside itself; the command on the path links to it.
set(TOLVANE_PROGRAM_FOLDER ${CMAKE_INSTALL_LIBDIR}/tolvane-services)
install(TARGETS tolvane RUNTIME DESTINATION ${TOLVANE_PROGRAM_FOLDER})
install(FILES ${TOLVANE_ICON_FONT} DESTINATION ${TOLVANE_PROGRAM_FOLDER} RENAME MaterialIcons-Regular.ttf)
file(RELATIVE_PATH program_from_bin /${CMAKE_INSTALL_BINDIR} /${TOLVANE_PROGRAM_FOLDER}/tolvane)
file(CREATE_LINK ${program_from_bin} ${CMAKE_BINARY_DIR}/tolvane-services SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/tolvane-services DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tolvane-services.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tolvane-services.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane-services)
set(CPACK_PACKAGE_VENDOR "Tolvane Services")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Runs an appliance-repair business: customers, jobs, appointments, billing")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tolvane Services developers")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
