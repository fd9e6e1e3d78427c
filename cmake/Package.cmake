# Debian packages with CPack (scripts/package builds them): kelomira, the install component runtime, and
# kelomira-dev, the component development. Meant for a tree configured with CMAKE_INSTALL_PREFIX=/usr.
set(KELOMIRA_PACKAGE_MAINTAINER "KeloMira developers <kelomira@example.org>")

# The version: the project's, then the commit, as 0.1+git20261226.905c982-1. "+" because the commits come
# after the release PROJECT_VERSION names, so that they sort after it and before the next one; the commit's
# date (UTC) first so that later commits sort later (two of one day sort by their hash).
set(kelomira_package_version ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
            ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%cd.%h --date=format-local:%Y%m%d
        OUTPUT_VARIABLE kelomira_git_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
endif()
if(GIT_FOUND AND NOT git_failed AND kelomira_git_commit)
    string(APPEND kelomira_package_version "+git${kelomira_git_commit}")
endif()
set(KELOMIRA_PACKAGE_REVISION 1 CACHE STRING "The Debian revision of the packages")
set(KELOMIRA_PACKAGE_VERSION "${kelomira_package_version}-${KELOMIRA_PACKAGE_REVISION}")

find_program(KELOMIRA_DPKG dpkg)
if(KELOMIRA_DPKG)
    execute_process(COMMAND ${KELOMIRA_DPKG} --print-architecture
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelomira)
set(CPACK_PACKAGE_VENDOR "KeloMira developers")
set(CPACK_PACKAGE_CONTACT ${KELOMIRA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_VERSION ${kelomira_package_version})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KELOMIRA_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELOMIRA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELOMIRA_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Maintainer scripts 0755 and control files 0644, as dpkg-deb and lintian want them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# No symbol tables in the packages: lintian calls an unstripped binary an error.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kelomira)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME kelomira-dev)

# dpkg-shlibdeps finds what the programs and libraries link. It reads our own libraries in the build tree and
# leaves them out: they come with the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# The shlibs file names our libraries' package for dpkg-shlibdeps of packages that link them.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION video)
# What shlibdeps cannot see, the GStreamer elements made by name: appsrc, appsink, videoconvert and decodebin
# (base), rtspsrc and rtph264pay (good). The live picture's decoder avdec_h264 (libav) with h264parse (bad),
# and the simulator's encoder x264enc (ugly), are recommended only: without them the viewer shows the camera's
# snapshots instead, and the simulator refuses only --rtsp-port. Qt's xcb, offscreen and JPEG plug-ins come
# with libqt6gui6.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS
    "gstreamer1.0-libav, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly")
# Qt's own German texts for the viewer's dialogs, and Qt on Wayland without XWayland.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "panorama panels for pan-tilt-zoom cameras
KeloMira lets a pan-tilt-zoom camera sweep its whole field and compose a
panorama of it; the panorama panel shows that picture and turns the camera
to the spot clicked on it.

This package contains the panel module and the camera libraries it loads, the
viewer kelomira-viewer (cameras in tabs or a grid, with their live picture),
the camera simulator and ONVIF bridge kelomira-camera with a systemd service
kelomira-bridge@NAME, and the small example host kelomira-demo-host.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The pkg-config file names Qt6Widgets; the headers are the module's C++ interface for hosts.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "kelomira (= ${KELOMIRA_PACKAGE_VERSION}), qt6-base-dev")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "panorama panels for pan-tilt-zoom cameras - development files
KeloMira lets a pan-tilt-zoom camera sweep its whole field and compose a
panorama of it; the panorama panel shows that picture and turns the camera
to the spot clicked on it.

This package contains what a host application builds with: the headers of
the module, the stream-client library and the JSON codec, the libraries'
link names, a pkg-config file (kelomira) and a CMake package
(find_package(KeloMira)).")

# The system user of the bridge service, from the package's sysusers file; ldconfig by dpkg's trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/triggers)

# The copyright file and the changelog Debian wants in each package's /usr/share/doc/PACKAGE; the changelog
# dated as its commit, so that a rebuilt package is the same file.
string(TIMESTAMP kelomira_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(kelomira_changelog_source "a tree outside git")
if(kelomira_git_commit)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%cD
        OUTPUT_VARIABLE kelomira_changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%H
        OUTPUT_VARIABLE kelomira_changelog_source OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(kelomira_changelog_source "commit ${kelomira_changelog_source}")
endif()
foreach(package kelomira kelomira-dev)
    set(component runtime)
    if(package STREQUAL "kelomira-dev")
        set(component development)
    endif()
    set(doc ${CMAKE_BINARY_DIR}/packaging/doc/${package})
    configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${doc}/copyright COPYONLY)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${doc}/changelog.Debian @ONLY)
    execute_process(COMMAND ${KELOMIRA_GZIP} -9nc ${doc}/changelog.Debian
        OUTPUT_FILE ${doc}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
    # Only in the packages: a plain "cmake --install" leaves them out.
    install(FILES ${doc}/copyright ${doc}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
