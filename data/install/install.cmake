# Installs the game: the launcher and the viewer in KITTY_INSTALL_BINDIR, the
# game program (by its own folder) in KITTY_INSTALL_LIBDIR, the data in
# KITTY_INSTALL_DATADIR, and for the desktop a menu entry, icons, a software
# centre listing and manual pages.

# The launcher finds the data and the game relative to its own place, so the
# installed tree works under any prefix and after a DESTDIR staging.
file(RELATIVE_PATH KITTY_DATA_FROM_BIN /${KITTY_INSTALL_BINDIR} /${KITTY_INSTALL_DATADIR})
file(RELATIVE_PATH KITTY_GAME_FROM_BIN /${KITTY_INSTALL_BINDIR} /${KITTY_INSTALL_LIBDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/kitty-maze.in ${CMAKE_CURRENT_BINARY_DIR}/kitty-maze @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/kitty-maze DESTINATION ${KITTY_INSTALL_BINDIR})

install(DIRECTORY ${KITTY_RUN_DIR}/ DESTINATION ${KITTY_INSTALL_DATADIR}
  FILES_MATCHING PATTERN "*.grp" PATTERN "*.pal" PATTERN "*.pcx" PATTERN "*.txt")

# The menu entry starts the launcher by its absolute path and the manual page
# names the installed folders, so both are written at install time, for the
# prefix installed to (`cmake --install --prefix` may change it).
set(KITTY_INSTALL_SCRIPT_DIR ${CMAKE_CURRENT_BINARY_DIR}/at-install)
install(CODE "
  set(KITTY_SOURCE_DIR \"${CMAKE_CURRENT_LIST_DIR}\")
  set(KITTY_OUT_DIR \"${KITTY_INSTALL_SCRIPT_DIR}\")
  set(KITTY_INSTALL_BINDIR \"${KITTY_INSTALL_BINDIR}\")
  set(KITTY_INSTALL_LIBDIR \"${KITTY_INSTALL_LIBDIR}\")
  set(KITTY_INSTALL_DATADIR \"${KITTY_INSTALL_DATADIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/at_install.cmake)
install(FILES ${KITTY_INSTALL_SCRIPT_DIR}/kitty-maze.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KITTY_INSTALL_SCRIPT_DIR}/kitty-maze.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/picview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

foreach(size ${KITTY_ICON_SIZES})
  install(FILES ${KITTY_ICON_DIR}/kitty-maze-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kitty-maze.png)
endforeach()
install(FILES ${KITTY_ICON_DIR}/kitty-maze.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The software centre's listing; its screenshots are published at
# KITTY_SCREENSHOT_URL (the pictures in docs/screenshots).
set(KITTY_SCREENSHOT_URL "https://kitty-maze.example/screenshots" CACHE STRING
  "Where the listing's screenshots (docs/screenshots) are published")
configure_file(${CMAKE_CURRENT_LIST_DIR}/org.kittymaze.KittyMaze.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/org.kittymaze.KittyMaze.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.kittymaze.KittyMaze.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
