# cmake -DMASK_COMMAND=<program> -DTRACE=<file> -DGOLDEN=<file> -DOUTPUT=<file> -P MatchGolden.cmake
#
# Masks the trace TRACE into OUTPUT and compares that with the golden file GOLDEN byte for byte;
# with QUORUN_UPDATE_GOLDEN=1 in the environment it rewrites GOLDEN instead.

include(${CMAKE_CURRENT_LIST_DIR}/TraceMask.cmake)
quorun_mask_trace(${TRACE} ${OUTPUT})
if("$ENV{QUORUN_UPDATE_GOLDEN}" STREQUAL "1")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${OUTPUT} ${GOLDEN})
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${GOLDEN} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the masked trace ${OUTPUT} differs from ${GOLDEN} (QUORUN_UPDATE_GOLDEN=1 rewrites it)")
endif()
