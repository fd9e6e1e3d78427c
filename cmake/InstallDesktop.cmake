# What a Debian desktop wants beside the programs: their manual pages (gzip-compressed), the viewer's
# AppStream metainfo for software centres, and its icon at the sizes of the hicolor theme.

# No homepage exists yet: a placeholder that the metainfo's links and its screenshot follow.
set(KELOMIRA_HOMEPAGE_URL "https://kelomira.example.org" CACHE STRING "The project's homepage, for the metainfo")
set(KELOMIRA_APPSTREAM_ID "org.example.kelomira.viewer")
# The day PROJECT_VERSION was released; move both together.
set(KELOMIRA_RELEASE_DATE "2026-12-26")

find_program(KELOMIRA_GZIP gzip REQUIRED)
find_program(KELOMIRA_RSVG_CONVERT rsvg-convert REQUIRED)

set(kelomira_desktop_outputs)

# -n keeps the name and time out of the archive, so that a rebuilt page is the same file.
set(kelomira_man_dir ${CMAKE_BINARY_DIR}/man)
foreach(program kelomira-viewer kelomira-camera kelomira-demo-host)
    set(page ${kelomira_man_dir}/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/man/${program}.1 ${page}
        COMMAND ${KELOMIRA_GZIP} -9nf ${page}
        DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${program}.1 VERBATIM)
    list(APPEND kelomira_desktop_outputs ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The 128 px icon is the one the viewer shows in its window; the others are drawn from the SVG.
set(kelomira_icon_source ${CMAKE_SOURCE_DIR}/src/viewer/resources/kelomira-viewer.svg)
foreach(size 16 22 24 32 48 64 256)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/kelomira-viewer.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${KELOMIRA_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${kelomira_icon_source}
        DEPENDS ${kelomira_icon_source} VERBATIM)
    list(APPEND kelomira_desktop_outputs ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

add_custom_target(kelomira_desktop_files ALL DEPENDS ${kelomira_desktop_outputs})

configure_file(${CMAKE_SOURCE_DIR}/src/viewer/resources/kelomira-viewer.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/${KELOMIRA_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${KELOMIRA_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
