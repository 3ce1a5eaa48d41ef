# SPDX-License-Identifier: GPL-3.0-or-later
# The SONAME of a shared library file: the name the program loads it by
# when it loads it itself (the synthesiser and the pad layer are loaded only
# when needed).
function(grottan_soname out lib)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${lib} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
  if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no SONAME found in ${lib}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
