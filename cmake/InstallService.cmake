# The bridge as a system service: the template unit kelomira-bridge@.service, the sysusers file creating its
# user, and an example configuration. Paths under lib/ are systemd's, not the libraries' multiarch folder.
set(kelomira_service_dir ${CMAKE_SOURCE_DIR}/packaging/systemd)
set(kelomira_unit ${CMAKE_BINARY_DIR}/packaging/kelomira-bridge@.service)

# The unit names /usr/bin/kelomira-camera; an installation elsewhere gets its own program's path, taken when
# installing, so that "cmake --install --prefix" counts too.
install(CODE "
    file(READ \"${kelomira_service_dir}/kelomira-bridge@.service\" unit)
    string(REPLACE \"ExecStart=/usr/bin/kelomira-camera \"
        \"ExecStart=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelomira-camera \" unit \"\${unit}\")
    file(WRITE \"${kelomira_unit}\" \"\${unit}\")
")
install(FILES ${kelomira_unit} DESTINATION lib/systemd/system)
install(FILES ${kelomira_service_dir}/kelomira.conf DESTINATION lib/sysusers.d)
install(FILES ${kelomira_service_dir}/example.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelomira/examples)
