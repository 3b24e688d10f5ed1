# cmake -DCASE=<case file> -P CompareHosts.cmake
#
# Runs the host built for the build machine (NATIVE_COMMAND) and quorun.exe under Wine
# (WINDOWS_COMMAND) with the same arguments and standard input (INPUT, may be empty) and
# compares their standard output and standard error byte for byte after the trace mask (which
# sets the measured times and the system's reason for a module that does not load aside), and
# their exit statuses.

include(${CASE})
include(${CMAKE_CURRENT_LIST_DIR}/../support/TraceMask.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})

function(run_host which)
  set(input_option)
  if(INPUT)
    set(input_option INPUT_FILE ${INPUT})
  endif()
  execute_process(COMMAND ${${which}_COMMAND} ${input_option}
    OUTPUT_FILE ${WORK_DIR}/${which}.out ERROR_FILE ${WORK_DIR}/${which}.err
    RESULT_VARIABLE status)
  set(${which}_STATUS "${status}" PARENT_SCOPE)
  foreach(stream out err)
    quorun_mask_trace(${WORK_DIR}/${which}.${stream} ${WORK_DIR}/${which}.masked.${stream})
    # file(READ) keeps every byte (CR LF stays CR LF); execute_process's variables would not.
    file(READ ${WORK_DIR}/${which}.masked.${stream} text)
    set(${which}_${stream} "${text}" PARENT_SCOPE)
  endforeach()
endfunction()

run_host(NATIVE)
run_host(WINDOWS)

set(differences)
if(NOT NATIVE_STATUS STREQUAL WINDOWS_STATUS)
  list(APPEND differences "exit status: ${NATIVE_STATUS} on the build machine, ${WINDOWS_STATUS} on Windows")
endif()
foreach(stream out err)
  if(NOT NATIVE_${stream} STREQUAL WINDOWS_${stream})
    list(APPEND differences "standard ${stream} differs: compare ${WORK_DIR}/NATIVE.masked.${stream}"
                            "  with ${WORK_DIR}/WINDOWS.masked.${stream}")
  endif()
endforeach()
if(NATIVE_out STREQUAL "" AND NATIVE_err STREQUAL "")
  list(APPEND differences "the host wrote nothing: nothing was compared")
endif()
if(differences)
  list(JOIN differences "\n  " text)
  message(FATAL_ERROR "the hosts differ:\n  ${text}")
endif()
