# cmake -DMASK_COMMAND=<program> -DTRACE=<file> -DGOLDEN=<file> -DOUTPUT=<file> -P MatchGolden.cmake
#
# Masks the trace TRACE into OUTPUT and compares that with the golden file GOLDEN byte for byte;
# with QUORUN_UPDATE_GOLDEN=1 in the environment it rewrites GOLDEN instead. A mismatch names
# the first line that differs, with the lines around it (as TextDiff.h does for the C++ tests).

cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/TraceMask.cmake)
quorun_mask_trace(${TRACE} ${OUTPUT})
if("$ENV{QUORUN_UPDATE_GOLDEN}" STREQUAL "1")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${OUTPUT} ${GOLDEN})
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${GOLDEN} RESULT_VARIABLE differs)
if(NOT differs)
  return()
endif()

# quorun_golden_lines(FILE VARIABLE): the lines of FILE as a list, each with its CR shown as \r
# (so that a lost CR differs visibly) and the list separator escaped.
function(quorun_golden_lines file variable)
  file(READ ${file} text)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

quorun_golden_lines(${GOLDEN} expected)
quorun_golden_lines(${OUTPUT} actual)
list(LENGTH expected expected_count)
list(LENGTH actual actual_count)
set(first 0)
while(first LESS expected_count AND first LESS actual_count)
  list(GET expected ${first} expected_line)
  list(GET actual ${first} actual_line)
  if(NOT expected_line STREQUAL actual_line)
    break()
  endif()
  math(EXPR first "${first} + 1")
endwhile()

set(context 3)
math(EXPR number "${first} + 1")
set(report "first difference at line ${number}:\n")
math(EXPR from "${first} - ${context}")
if(from LESS 0)
  set(from 0)
endif()
while(from LESS first)
  list(GET expected ${from} line)
  string(APPEND report "    ${line}\n")
  math(EXPR from "${from} + 1")
endwhile()
# quorun_golden_side(LINES COUNT MARK): the report's lines of one text from the first differing
# line on, each after MARK; a text that ends there shows "(end of text)".
function(quorun_golden_side lines count mark)
  math(EXPR last "${first} + ${context}")
  foreach(index RANGE ${first} ${last})
    if(index LESS count)
      list(GET lines ${index} line)
      string(APPEND report "  ${mark} ${line}\n")
    elseif(index EQUAL first)
      string(APPEND report "  ${mark} (end of text)\n")
    endif()
  endforeach()
  set(report "${report}" PARENT_SCOPE)
endfunction()
quorun_golden_side("${expected}" ${expected_count} "-")
quorun_golden_side("${actual}" ${actual_count} "+")
message(FATAL_ERROR "the masked trace ${OUTPUT} differs from ${GOLDEN} (QUORUN_UPDATE_GOLDEN=1 rewrites it)\n"
        "${report}(- expected, + actual)")
