# What `cmake --install` lays out, as the Debian package ships it. The program
# folder holds what the program finds beside itself; the links that complete
# it (db/ to the shared hotel folder, libHotelLock.so to the chosen encoder
# library, Information.ini to its file in /etc) are the package's.
include(GNUInstallDirs)

set(TARVANE_INSTALL_PROGRAM_DIR lib/tarvane)

install(TARGETS tarvane lockctl RUNTIME DESTINATION ${TARVANE_INSTALL_PROGRAM_DIR})
install(TARGETS tarvane-newdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS HotelLockSimulator LIBRARY DESTINATION ${TARVANE_INSTALL_PROGRAM_DIR}/encoders)
install(TARGETS Print LIBRARY DESTINATION ${TARVANE_INSTALL_PROGRAM_DIR}/Dll)
foreach(language 2052 1033)
  install(TARGETS LockMsg${language} LIBRARY DESTINATION ${TARVANE_INSTALL_PROGRAM_DIR}/Dll/${language})
endforeach()

install(DIRECTORY ${TARVANE_BIN_DIR}/pic/build/ DESTINATION ${TARVANE_INSTALL_PROGRAM_DIR}/pic/build)
file(GLOB help_pages ${CMAKE_SOURCE_DIR}/data/help/*.htm)
install(FILES ${help_pages} DESTINATION ${TARVANE_INSTALL_PROGRAM_DIR})

# The seller's file is the installation's to edit: a configuration file.
install(FILES ${CMAKE_SOURCE_DIR}/data/Information.ini DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/tarvane)
# The starting translation database, copied into the hotel folder when it has none.
install(FILES ${TARVANE_BIN_DIR}/db/Language.db DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvane)

set(desktop_dir ${CMAKE_SOURCE_DIR}/data/desktop)
set(app_id example.tarvane.Tarvane)
configure_file(${desktop_dir}/${app_id}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${app_id}.metainfo.xml @ONLY)
install(FILES ${desktop_dir}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_dir}/tarvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES ${desktop_dir}/tarvane-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarvane.png)
endforeach()
install(FILES data/man/tarvane.1 data/man/lockctl.1 data/man/tarvane-newdb.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
