# The trace mask for CMake scripts: quorun_mask_trace(INPUT OUTPUT) writes the file INPUT, masked
# by the quorun_trace_mask program (MASK_COMMAND: the program, after an emulator if any), to the
# file OUTPUT, byte for byte otherwise. Files, not variables, carry the text, because
# execute_process rewrites line ends in its output variables.
function(quorun_mask_trace input output)
  if(NOT MASK_COMMAND)
    message(FATAL_ERROR "MASK_COMMAND names no trace mask program")
  endif()
  execute_process(COMMAND ${MASK_COMMAND} ${input} OUTPUT_FILE ${output} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${MASK_COMMAND} ${input} exited with ${status}")
  endif()
endfunction()
