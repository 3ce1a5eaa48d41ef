# SPDX-License-Identifier: GPL-3.0-or-later
# Where `make install` and the Debian package put things: Debian's layout
# for games. The program finds its data from its own directory, through the
# relative path between the two, so any PREFIX works.
include(GNUInstallDirs)
set(GROTTAN_PROGRAM_DIR "lib/games/grottan" CACHE STRING "the program, below the prefix")
set(GROTTAN_DATA_DIR "${CMAKE_INSTALL_DATADIR}/games/grottan" CACHE STRING "its data, below the prefix")
# The launcher goes where games go on PATH (/usr/games, /usr/local/games);
# under any other prefix (~/.local, /opt/grottan) into its bin. Empty: chosen
# when installing, by the prefix installed to.
set(GROTTAN_LAUNCHER_DIR "" CACHE STRING "the launcher, below the prefix (empty: games or bin)")
file(RELATIVE_PATH GROTTAN_DATA_FROM_PROGRAM /prefix/${GROTTAN_PROGRAM_DIR} /prefix/${GROTTAN_DATA_DIR})
set(GROTTAN_ICON_SIZES 16 32 48 64 128 256)   # the miner, 1 to 16 times
set(GROTTAN_WINDOW_ICON ${CMAKE_BINARY_DIR}/icons/window_icon.c)   # the window icon, for the program
