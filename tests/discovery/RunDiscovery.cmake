# cmake -DDISCOVERY_SCRIPT=... -DQUORUN=... -DMODULE=... -DWORK_DIR=... [-DEMULATOR=...]
#       -P RunDiscovery.cmake
#
# Runs the discovery script of quorunittesting_discover_tests on the noisy module, as ctest
# would, then runs every test it added and compares the names and outcomes with the expected
# ones: one test per case the listing has (the one whose case path is empty included), none for
# the lines the module prints.

set(quorun_module "${MODULE}")
set(quorun_host "${QUORUN}")
set(quorun_tests_file "${WORK_DIR}/noisy_tests.cmake")
set(quorun_target noisy)
set(quorun_PREFIX "")
set(quorun_DISCOVERY_TIMEOUT 60)
set(quorun_cmake "${CMAKE_COMMAND}")
set(quorun_PROPERTIES)
set(quorun_emulator ${EMULATOR})
file(MAKE_DIRECTORY "${WORK_DIR}")
include("${DISCOVERY_SCRIPT}")

# The tests file as ctest reads it, with each test run on the spot: "NAME STATUS" a line.
set_property(GLOBAL PROPERTY quorun_outcomes "")
function(add_test name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  set_property(GLOBAL APPEND_STRING PROPERTY quorun_outcomes "${name} ${status}\n")
  set_property(GLOBAL APPEND_STRING PROPERTY quorun_output "${output}")
endfunction()
include("${quorun_tests_file}")

get_property(outcomes GLOBAL PROPERTY quorun_outcomes)
get_property(output GLOBAL PROPERTY quorun_output)
set(expected "\\(empty) 1\nNoisy.Passes 0\n")
if(NOT outcomes STREQUAL expected)
  file(READ "${quorun_tests_file}" tests)
  message(FATAL_ERROR "the discovered tests and their statuses are\n${outcomes}instead of\n"
                      "${expected}from\n${tests}")
endif()
string(FIND "${output}" "the case without a name fails" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the test of the empty case path did not run that case:\n${output}")
endif()
