# Installs the game: the game program (by its own folder) in libexec/kitty,
# the viewer and the launcher in bin, the data in share/kitty-maze, and a
# desktop entry, icon and manual pages for people.
set(KITTY_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/kitty-maze)
set(KITTY_LIBEXEC_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kitty)

install(DIRECTORY ${KITTY_RUN_DIR}/ DESTINATION ${KITTY_DATA_INSTALL_DIR}
  FILES_MATCHING PATTERN "*.grp" PATTERN "*.pal" PATTERN "*.pcx" PATTERN "*.txt")

# The launcher finds the data and programs relative to its own place, so the
# installed tree works under any prefix and after a DESTDIR staging.
configure_file(${CMAKE_CURRENT_LIST_DIR}/kitty-maze.in ${CMAKE_CURRENT_BINARY_DIR}/kitty-maze @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/kitty-maze DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kitty-maze.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KITTY_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kitty-maze.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/picview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
