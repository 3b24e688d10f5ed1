# cmake -DCOMMAND=<program;argument...> -DEXPECTED_HEX=<hex digits> -DOUTPUT=<file>
#       -P CompareOutput.cmake
#
# Runs the command with its standard output in OUTPUT and compares that with the expected bytes,
# byte for byte. The command must exit with status 0. (The output goes through a file because
# execute_process rewrites line ends in OUTPUT_VARIABLE.)

execute_process(COMMAND ${COMMAND} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${COMMAND} exited with ${result}")
endif()
file(READ ${OUTPUT} actual_hex HEX)
string(TOLOWER "${EXPECTED_HEX}" expected_hex)
if(NOT actual_hex STREQUAL expected_hex)
  message(FATAL_ERROR "output differs\n  expected: ${expected_hex}\n  actual:   ${actual_hex}")
endif()
