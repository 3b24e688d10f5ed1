# cmake -DDISCOVERY_SCRIPT=... -DQUORUN=... -DMODULE=... -DWORK_DIR=... [-DEMULATOR=...]
#       -P NotLoadedReason.cmake
#
# Runs the discovery script of quorunittesting_discover_tests, as ctest would, on a module that
# aborts while it loads, then runs the one test it added: it must fail and say why, with the
# line quorun wrote for the signal.

set(quorun_module "${MODULE}")
set(quorun_host "${QUORUN}")
set(quorun_tests_file "${WORK_DIR}/aborting_tests.cmake")
set(quorun_target aborting)
set(quorun_PREFIX "")
set(quorun_DISCOVERY_TIMEOUT 60)
set(quorun_cmake "${CMAKE_COMMAND}")
set(quorun_PROPERTIES)
set(quorun_emulator ${EMULATOR})
file(MAKE_DIRECTORY "${WORK_DIR}")
include("${DISCOVERY_SCRIPT}")

set_property(GLOBAL PROPERTY quorun_outcomes "")
function(add_test name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(status STREQUAL "0")
    set(status passed)
  else()
    set(status failed)
  endif()
  set_property(GLOBAL APPEND_STRING PROPERTY quorun_outcomes "${name} ${status}\n")
  set_property(GLOBAL APPEND_STRING PROPERTY quorun_output "${output}")
endfunction()
include("${quorun_tests_file}")

get_property(outcomes GLOBAL PROPERTY quorun_outcomes)
get_property(output GLOBAL PROPERTY quorun_output)
if(NOT outcomes STREQUAL "aborting_NOT_LOADED failed\n")
  message(FATAL_ERROR "the discovered tests and their outcomes are\n${outcomes}")
endif()
# CMake wraps the lines of a message it prints: compared with every run of blanks as one.
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
string(FIND "${output}" "quorun: SIGABRT (aborted) while the modules were loading" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the test of the module that does not load does not say why:\n${output}")
endif()
