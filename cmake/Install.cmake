# What `cmake --install` puts into the prefix: the libraries, the public headers, the programs, a pkg-config
# file and a CMake package for hosts, and the viewer's desktop entry and icon.
include(CMakePackageConfigHelpers)

set(KELOMIRA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kelomira)
set(KELOMIRA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KeloMira)

# The module finds the codec beside itself; the programs find the libraries from where they are installed.
file(RELATIVE_PATH kelomira_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(kelomira-demo-host PROPERTIES INSTALL_RPATH "$ORIGIN/${kelomira_bin_to_lib}")

install(TARGETS KeloMira Morvane QrxJsonsdk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS kelomira-viewer kelomira-camera kelomira-demo-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
    ${CMAKE_SOURCE_DIR}/include/KeloMira.h
    ${CMAKE_SOURCE_DIR}/include/Morvane.h
    ${CMAKE_SOURCE_DIR}/include/QrxJsonsdk.h
    ${CMAKE_SOURCE_DIR}/include/QrxRecords.h
    DESTINATION ${KELOMIRA_INSTALL_INCLUDEDIR})

# pkg-config: the prefix is found from the file's own place, so the installed tree can move.
file(RELATIVE_PATH kelomira_pc_to_prefix
    ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelomira.pc.in ${CMAKE_BINARY_DIR}/kelomira.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kelomira.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KeloMiraConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KeloMiraConfig.cmake
    INSTALL_DESTINATION ${KELOMIRA_INSTALL_CMAKEDIR}
    PATH_VARS CMAKE_INSTALL_LIBDIR KELOMIRA_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KeloMiraConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KeloMiraConfig.cmake ${CMAKE_BINARY_DIR}/KeloMiraConfigVersion.cmake
    DESTINATION ${KELOMIRA_INSTALL_CMAKEDIR})

install(FILES ${CMAKE_SOURCE_DIR}/src/viewer/resources/kelomira-viewer.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/src/viewer/resources/kelomira-viewer.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/src/viewer/resources/kelomira-viewer.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
include(${CMAKE_CURRENT_LIST_DIR}/InstallDesktop.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallService.cmake)
