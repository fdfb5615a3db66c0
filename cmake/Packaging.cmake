# Installation and Debian packages: `kemudi` (the game) and `kemudi-rooms` (the server).
# `./dev package` runs cpack on this; the packages land in build/packages.
include(GNUInstallDirs)
set(_pkg ${CMAKE_SOURCE_DIR}/packaging)

# The game: its assets are made by code inside the binary; the map and the UI theme ship
# as text beside it, the theme as a starting point for --theme.
install(TARGETS kemudi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(FILES ${_pkg}/kemudi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${_pkg}/kemudi.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/content/world/map.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/kemudi/world
        COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/content/shell/UITheme.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kemudi/themes COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kemudi COMPONENT game)

# The server, its unit, its settings file and a man page made from its own --help.
install(TARGETS kemudi-rooms RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT rooms)
install(FILES ${_pkg}/kemudi-rooms.service DESTINATION lib/systemd/system COMPONENT rooms)
install(FILES ${_pkg}/kemudi-rooms.conf DESTINATION /etc/kemudi-rooms COMPONENT rooms)
install(FILES ${CMAKE_SOURCE_DIR}/docs/operations.md DESTINATION share/doc/kemudi-rooms
        COMPONENT rooms)
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(_man ${CMAKE_BINARY_DIR}/man/kemudi-rooms.1)
  add_custom_command(OUTPUT ${_man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section=1 "--name=room server for Kemudi's online play"
            --output=${_man} $<TARGET_FILE:kemudi-rooms>
    COMMAND gzip -9nf ${_man}
    DEPENDS kemudi-rooms
    COMMENT "Making the man page of kemudi-rooms from its --help"
    VERBATIM)
  add_custom_target(kemudi_rooms_man ALL DEPENDS ${_man}.gz)
  install(FILES ${_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT rooms)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kemudi developers <kemudi@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game rooms)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME kemudi)
# SDL, GL and libcurl are opened at run time, so the library scan does not see them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl2-2.0-0, libgl1, libegl1")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libcurl4, libgl1-mesa-dri")
set(CPACK_COMPONENT_GAME_DESCRIPTION "Kemudi, a driving simulator\n Drive a van and buses through a city of traffic, alone or in online rooms.")
set(CPACK_DEBIAN_ROOMS_PACKAGE_NAME kemudi-rooms)
set(CPACK_DEBIAN_ROOMS_PACKAGE_SECTION net)
set(CPACK_DEBIAN_ROOMS_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_ROOMS_DESCRIPTION "Room server for Kemudi's online play\n Rooms of up to 16 players, accounts over HTTP and an operator's view.")
set(CPACK_DEBIAN_ROOMS_PACKAGE_CONTROL_EXTRA
    ${_pkg}/deb/kemudi-rooms/postinst ${_pkg}/deb/kemudi-rooms/prerm
    ${_pkg}/deb/kemudi-rooms/postrm ${_pkg}/deb/kemudi-rooms/conffiles)
set(CPACK_DEBIAN_ROOMS_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
