# Lays out an installed copy: the program and keywren-cli, the shipped dictionary, the icon, a
# desktop entry and AppStream metadata, and the launcher that starts Keywren in a per-user
# work folder (the program reads its dictionary and work files from its current folder).
include(GNUInstallDirs)

set(KEYWREN_APP_ID net.keywren.Keywren)

install(TARGETS keywren keywren-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../resources/Keywren.dat
        DESTINATION ${CMAKE_INSTALL_DATADIR}/keywren)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../resources/images/keywren.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)

# The launcher finds the dictionary relative to its own folder, so the installed tree can be
# moved (cmake --install --prefix, DESTDIR) without editing it.
file(RELATIVE_PATH KEYWREN_LAUNCHER_DATADIR "/${CMAKE_INSTALL_BINDIR}"
     "/${CMAKE_INSTALL_DATADIR}/keywren")
configure_file(${CMAKE_CURRENT_LIST_DIR}/keywren-launcher.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/keywren-launcher @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/packaging/keywren-launcher
        DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${KEYWREN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The release in the metadata is the project's version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/${KEYWREN_APP_ID}.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/${KEYWREN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${KEYWREN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
