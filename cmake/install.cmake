# SPDX-License-Identifier: GPL-3.0-or-later
# `make install` and the Debian package, in Debian's layout for games
# (cmake/layout.cmake): the launcher on PATH, the program in a directory of
# its own, the data apart, a desktop entry, AppStream metainfo, icons and a
# manual page.
if(TARGET grottan)
  install(TARGETS grottan RUNTIME DESTINATION ${GROTTAN_PROGRAM_DIR})
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/gfxdata DESTINATION ${GROTTAN_DATA_DIR})
foreach(f set0.lev pick.wav jump.wav die.wav game.mid)
  install(FILES ${CMAKE_BINARY_DIR}/${f} DESTINATION ${GROTTAN_DATA_DIR})
endforeach()

# The launchers run the programs by their full path, so they find their
# data; the path is taken from where the launcher lies, so any PREFIX works
# (games and bin are both one level below the prefix). The cavern editor has
# one of its own, beside the game's.
set(GROTTAN_LAUNCHERS grottan)
if(TARGET grottan-edit)
  list(APPEND GROTTAN_LAUNCHERS grottan-edit)
endif()
file(RELATIVE_PATH GROTTAN_LAUNCHER_TO_PROGRAM /prefix/games /prefix/${GROTTAN_PROGRAM_DIR})
if(GROTTAN_LAUNCHER_DIR)
  file(RELATIVE_PATH GROTTAN_LAUNCHER_TO_PROGRAM /prefix/${GROTTAN_LAUNCHER_DIR} /prefix/${GROTTAN_PROGRAM_DIR})
endif()
foreach(launcher ${GROTTAN_LAUNCHERS})
  configure_file(${CMAKE_SOURCE_DIR}/dist/${launcher}.sh.in ${CMAKE_BINARY_DIR}/dist/${launcher} @ONLY)
  if(GROTTAN_LAUNCHER_DIR)
    install(PROGRAMS ${CMAKE_BINARY_DIR}/dist/${launcher} DESTINATION ${GROTTAN_LAUNCHER_DIR})
  else()
    install(CODE "
      if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" OR CMAKE_INSTALL_PREFIX STREQUAL \"/usr/local\")
        set(grottan_launcher_dir games)
      else()
        set(grottan_launcher_dir ${CMAKE_INSTALL_BINDIR})
      endif()
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${grottan_launcher_dir}\" TYPE PROGRAM
           FILES \"${CMAKE_BINARY_DIR}/dist/${launcher}\")")
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/grottan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/org.grottan.Grottan.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/docs/grottan.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${GROTTAN_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/grottan-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME grottan.png)
endforeach()

# The cavern editor, beside the game whose data it draws with, and the route
# finder and runner it asks whether a cavern can be finished.
if(TARGET grottan-edit)
  install(TARGETS grottan-edit RUNTIME DESTINATION ${GROTTAN_PROGRAM_DIR})
  foreach(helper grottan-solve grottan-sim)
    if(TARGET ${helper})
      install(TARGETS ${helper} RUNTIME DESTINATION ${GROTTAN_PROGRAM_DIR})
    endif()
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/docs/grottan-edit.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
