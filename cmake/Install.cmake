# What `cmake --install` puts into the prefix: the libraries, the public headers, the programs, a pkg-config
# file and a CMake package for hosts, and the viewer's desktop entry and icon.
include(CMakePackageConfigHelpers)

# Two components, the Debian packages' split: runtime (what users run; everything not marked otherwise) and
# development (what hosts build with).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME runtime)

set(KELOMIRA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kelomira)
set(KELOMIRA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KeloMira)

# The libraries' ABI: each file is libX.so.VERSION, named libX.so.SOVERSION (its SONAME, which the runtime
# needs) and libX.so (for the linker, a development file). The loaders of the module and the codec open the
# SONAME first, so that an installation without the development files works.
set(KELOMIRA_SOVERSION 0)
set_target_properties(KeloMira Morvane QrxJsonsdk PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${KELOMIRA_SOVERSION})
target_compile_definitions(kelomira_core PRIVATE KELOMIRA_SOVERSION="${KELOMIRA_SOVERSION}")
target_compile_definitions(kelomira_viewer_core PRIVATE KELOMIRA_SOVERSION="${KELOMIRA_SOVERSION}")

# The module finds the codec beside itself; the programs find the libraries from where they are installed,
# unless that is a folder the dynamic linker searches anyway (/usr/lib/<multiarch>): Debian wants no RPATH
# there.
file(RELATIVE_PATH kelomira_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
target_compile_definitions(kelomira-demo-host PRIVATE
    KELOMIRA_SOVERSION="${KELOMIRA_SOVERSION}" KELOMIRA_DEMO_HOST_MODULE_DIR="${kelomira_bin_to_lib}")
set_target_properties(kelomira-demo-host PROPERTIES INSTALL_RPATH "$ORIGIN/${kelomira_bin_to_lib}")
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    set_target_properties(kelomira-demo-host kelomira-viewer PROPERTIES INSTALL_RPATH "")
endif()

install(TARGETS KeloMira Morvane QrxJsonsdk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT runtime NAMELINK_COMPONENT development)
install(TARGETS kelomira-viewer kelomira-camera kelomira-demo-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
    ${CMAKE_SOURCE_DIR}/include/KeloMira.h
    ${CMAKE_SOURCE_DIR}/include/Morvane.h
    ${CMAKE_SOURCE_DIR}/include/QrxJsonsdk.h
    ${CMAKE_SOURCE_DIR}/include/QrxRecords.h
    DESTINATION ${KELOMIRA_INSTALL_INCLUDEDIR} COMPONENT development)

# pkg-config: the prefix is found from the file's own place, so the installed tree can move.
file(RELATIVE_PATH kelomira_pc_to_prefix
    ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelomira.pc.in ${CMAKE_BINARY_DIR}/kelomira.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kelomira.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KeloMiraConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KeloMiraConfig.cmake
    INSTALL_DESTINATION ${KELOMIRA_INSTALL_CMAKEDIR}
    PATH_VARS CMAKE_INSTALL_LIBDIR KELOMIRA_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KeloMiraConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KeloMiraConfig.cmake ${CMAKE_BINARY_DIR}/KeloMiraConfigVersion.cmake
    DESTINATION ${KELOMIRA_INSTALL_CMAKEDIR} COMPONENT development)

install(FILES ${CMAKE_SOURCE_DIR}/src/viewer/resources/kelomira-viewer.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/src/viewer/resources/kelomira-viewer.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/src/viewer/resources/kelomira-viewer.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
include(${CMAKE_CURRENT_LIST_DIR}/InstallDesktop.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallService.cmake)
