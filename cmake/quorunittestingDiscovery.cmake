# Run by ctest (through the include file that quorunittesting_discover_tests writes) before it
# runs any test: lists the module's cases with quorun and writes one add_test per case to
# ${quorun_tests_file}, which the include file then reads. quorun writes the case paths to a file
# of their own (--cases-file), so that nothing a module prints (a static initialiser's printf)
# is taken for a case. Every name and argument is written as a bracket argument, so the case
# paths need no quoting of their own: quorun's case paths hold no line breaks (they are escaped),
# but may hold ";", "[", "]", "\" and blanks.

# A bracket argument holding inText, with as many "=" as it takes to hold it: the closing
# bracket must not occur in the text, nor begin inside it (a text ending in "]=").
function(_quorun_bracket out text)
  set(level "=")
  while(1)
    string(FIND "${text}]" "]${level}]" found)
    if(found EQUAL -1)
      break()
    endif()
    string(APPEND level "=")
  endwhile()
  set(${out} "[${level}[${text}]${level}]" PARENT_SCOPE)
endfunction()

# The bracket arguments of a list, one after another: each element stays one argument.
function(_quorun_brackets out)
  set(text "")
  foreach(value IN LISTS ARGN)
    _quorun_bracket(bracketed "${value}")
    string(APPEND text " ${bracketed}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Appends to ${out} a test named inName that runs ${quorun_command} (or, with no command, the
# failure script) with one last argument. Each text arrives as one parameter, never as a list
# element, so ";" and "[" in it stay where they are.
function(_quorun_add_test out name last_argument)
  _quorun_bracket(name_argument "${name}")
  _quorun_brackets(command_arguments ${ARGN})
  _quorun_bracket(last "${last_argument}")
  string(APPEND ${out} "add_test(${name_argument}${command_arguments} ${last})\n")
  if(quorun_PROPERTIES)
    _quorun_brackets(properties ${quorun_PROPERTIES})
    string(APPEND ${out} "set_tests_properties(${name_argument} PROPERTIES${properties})\n")
  endif()
  set(${out} "${${out}}" PARENT_SCOPE)
endfunction()

set(quorun_command ${quorun_emulator} "${quorun_host}" --module "${quorun_module}")
set(quorun_tests_text "")
set(quorun_reason "")
if(NOT EXISTS "${quorun_module}")
  set(quorun_reason "the module file ${quorun_module} does not exist (not built?)")
elseif(NOT EXISTS "${quorun_host}")
  set(quorun_reason "quorun ${quorun_host} does not exist")
else()
  # Named relative to the folder quorun runs in, which an emulator (Wine) maps as it is.
  get_filename_component(quorun_cases_folder "${quorun_tests_file}" DIRECTORY)
  get_filename_component(quorun_cases_name "${quorun_tests_file}" NAME)
  string(APPEND quorun_cases_name ".cases")
  file(REMOVE "${quorun_cases_folder}/${quorun_cases_name}")
  execute_process(COMMAND ${quorun_command} --cases-file "${quorun_cases_name}" test.cases
    WORKING_DIRECTORY "${quorun_cases_folder}"
    OUTPUT_VARIABLE quorun_output ERROR_VARIABLE quorun_errors RESULT_VARIABLE quorun_result
    TIMEOUT ${quorun_DISCOVERY_TIMEOUT})
  if(quorun_result MATCHES "timeout")
    # execute_process killed it: a module whose start-up or listing hangs.
    string(CONCAT quorun_reason "listing the cases of ${quorun_module} took longer than the "
                  "discovery timeout of ${quorun_DISCOVERY_TIMEOUT} s (DISCOVERY_TIMEOUT)")
  elseif(NOT quorun_result STREQUAL "0")
    string(STRIP "${quorun_errors}" quorun_errors)
    set(quorun_reason "listing the cases of ${quorun_module} failed (${quorun_result}): ${quorun_errors}")
  elseif(NOT EXISTS "${quorun_cases_folder}/${quorun_cases_name}")
    set(quorun_reason "listing the cases of ${quorun_module} wrote no file of case paths")
  else()
    file(READ "${quorun_cases_folder}/${quorun_cases_name}" quorun_listing)
  endif()
endif()

if(quorun_reason)
  # One failing test that says why.
  set(quorun_failure_script "${quorun_tests_file}.failure.cmake")
  _quorun_bracket(quorun_reason_argument "${quorun_reason}")
  file(WRITE "${quorun_failure_script}" "message(FATAL_ERROR ${quorun_reason_argument})\n")
  _quorun_add_test(quorun_tests_text "${quorun_PREFIX}${quorun_target}_NOT_LOADED"
                   "${quorun_failure_script}" "${quorun_cmake}" -P)
else()
  # One case path a line, CR LF, every line a case (the empty one too: a case named "" right
  # under the root); the text is walked by position, never split into a list.
  string(REPLACE "\r\n" "\n" quorun_listing "${quorun_listing}")
  set(quorun_seen "\n")
  while(NOT quorun_listing STREQUAL "")
    string(FIND "${quorun_listing}" "\n" quorun_end)
    if(quorun_end EQUAL -1)
      set(quorun_path "${quorun_listing}")
      set(quorun_listing "")
    else()
      string(SUBSTRING "${quorun_listing}" 0 ${quorun_end} quorun_path)
      math(EXPR quorun_end "${quorun_end} + 1")
      string(SUBSTRING "${quorun_listing}" ${quorun_end} -1 quorun_listing)
    endif()
    string(FIND "${quorun_seen}" "\n${quorun_path}\n" quorun_known)
    if(quorun_known EQUAL -1)
      string(APPEND quorun_seen "${quorun_path}\n")
      # The empty case path is named by a backslash that starts no escape, which no case path
      # holds, so the name is never empty and never another case's.
      set(quorun_name "${quorun_path}")
      if(quorun_name STREQUAL "")
        set(quorun_name "\\(empty)")
      endif()
      _quorun_add_test(quorun_tests_text "${quorun_PREFIX}${quorun_name}"
                       "test.case ${quorun_path}" ${quorun_command})
    endif()
  endwhile()
endif()
file(WRITE "${quorun_tests_file}" "${quorun_tests_text}")
