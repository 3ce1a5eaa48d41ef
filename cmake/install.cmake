# `make install`: the program and its data in a directory of their own,
# a launcher on PATH, a desktop entry, icons and a manual page.
include(GNUInstallDirs)
set(GROTTAN_LIBDIR ${CMAKE_INSTALL_LIBDIR}/grottan)

if(TARGET grottan)
  install(TARGETS grottan RUNTIME DESTINATION ${GROTTAN_LIBDIR})
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/gfxdata DESTINATION ${GROTTAN_LIBDIR} OPTIONAL)
foreach(f set0.lev pick.wav jump.wav die.wav game.mid)
  install(FILES ${CMAKE_BINARY_DIR}/${f} DESTINATION ${GROTTAN_LIBDIR} OPTIONAL)
endforeach()

# The launcher runs the program by its full path, so it finds its data;
# the path is taken from where the launcher lies, so any PREFIX works.
file(RELATIVE_PATH GROTTAN_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
configure_file(${CMAKE_SOURCE_DIR}/dist/grottan.sh.in ${CMAKE_BINARY_DIR}/dist/grottan @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/dist/grottan DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/grottan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/docs/grottan.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 16 32 48 64)
  install(FILES ${CMAKE_BINARY_DIR}/icons/grottan-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME grottan.png OPTIONAL)
endforeach()

# The cavern editor, beside the game whose data it draws with, and the route
# finder and runner it asks whether a cavern can be finished.
if(TARGET grottan-edit)
  install(TARGETS grottan-edit RUNTIME DESTINATION ${GROTTAN_LIBDIR})
  foreach(helper grottan-solve grottan-sim)
    if(TARGET ${helper})
      install(TARGETS ${helper} RUNTIME DESTINATION ${GROTTAN_LIBDIR})
    endif()
  endforeach()
  configure_file(${CMAKE_SOURCE_DIR}/dist/grottan-edit.sh.in ${CMAKE_BINARY_DIR}/dist/grottan-edit @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/dist/grottan-edit DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/docs/grottan-edit.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
