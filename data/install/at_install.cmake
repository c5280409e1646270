# Run at install time: writes the menu entry and the game's manual page for
# the prefix being installed to. Set before it: KITTY_SOURCE_DIR (these
# sources), KITTY_OUT_DIR, and the three KITTY_INSTALL_*DIR folders.
set(KITTY_BIN_PLACE "${CMAKE_INSTALL_PREFIX}/${KITTY_INSTALL_BINDIR}")
set(KITTY_DATA_PLACE "${CMAKE_INSTALL_PREFIX}/${KITTY_INSTALL_DATADIR}")
set(KITTY_GAME_PLACE "${CMAKE_INSTALL_PREFIX}/${KITTY_INSTALL_LIBDIR}")

# The entry's Exec key takes a path with blanks or quotes only quoted, with
# ", `, $ and \ escaped.
set(KITTY_LAUNCHER "${KITTY_BIN_PLACE}/kitty-maze")
if(KITTY_LAUNCHER MATCHES "[ \t\"`$\\\\]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" KITTY_LAUNCHER "${KITTY_LAUNCHER}")
  set(KITTY_LAUNCHER "\"${KITTY_LAUNCHER}\"")
endif()

configure_file("${KITTY_SOURCE_DIR}/kitty-maze.desktop.in" "${KITTY_OUT_DIR}/kitty-maze.desktop" @ONLY)
configure_file("${KITTY_SOURCE_DIR}/kitty-maze.6.in" "${KITTY_OUT_DIR}/kitty-maze.6" @ONLY)
