# Functions for projects that build test modules for quorun and run their cases with CTest.
# Included by the package configuration (find_package(quorunittesting)) and by this project.
#
# quorunittesting_add_module(NAME [ALLOW_UNDEFINED] SOURCE...)
#   A MODULE library NAME with the file name quorun loads (NAME.so, NAME.dll: no "lib" in
#   front), linked to quorunittesting::module (the library and the headers a module needs; no
#   Boost), C++17 required through the target. On ELF platforms it is compiled with
#   -fno-gnu-unique where the compiler knows it, so that unloading the module really unloads it
#   and a rebuilt module can be loaded in its place, and linked with -Wl,--no-undefined, so that
#   a symbol nobody defines fails the build, with its name, instead of the module's load.
#   ALLOW_UNDEFINED leaves that out, for a module that calls functions its host defines. A
#   sanitizer build (-fsanitize= in the compile or link flags) leaves it out too: the sanitizer's
#   runtime comes with the program, not with the module.
#
# quorunittesting_discover_tests(MODULE_TARGET [PREFIX prefix] [PROPERTIES name value ...]
#                                [DISCOVERY_TIMEOUT seconds])
#   Adds one CTest test per test case of the module, named PREFIX followed by the case path
#   ("Math.Integers.Gcd"), which runs exactly that case with `quorun --module FILE
#   "test.case PATH"`. The cases are listed when ctest starts (`quorun --module FILE test.cases`),
#   not while building, so a cross build or a missing DLL cannot break the build. A module that
#   does not load, or whose listing fails or takes longer than DISCOVERY_TIMEOUT (default 30 s),
#   gives one failing test, PREFIX MODULE_TARGET "_NOT_LOADED", whose output says why. Cases
#   that share one qualified path share one CTest test, which runs them all. PROPERTIES are set
#   on every test added, the failing one included.

set(_QUORUNITTESTING_DISCOVERY_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/quorunittestingDiscovery.cmake")

function(quorunittesting_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALLOW_UNDEFINED" "" "")
  if(NOT arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorunittesting_add_module(${name}) needs at least one source")
  endif()
  add_library(${name} MODULE ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE quorunittesting::module)
  target_compile_features(${name} PRIVATE cxx_std_17)
  set_target_properties(${name} PROPERTIES PREFIX "")
  if(NOT WIN32 AND NOT APPLE)
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-fno-gnu-unique QUORUNITTESTING_HAVE_NO_GNU_UNIQUE)
    if(QUORUNITTESTING_HAVE_NO_GNU_UNIQUE)
      target_compile_options(${name} PRIVATE -fno-gnu-unique)
    endif()
    if(NOT arg_ALLOW_UNDEFINED)
      get_directory_property(compile_options COMPILE_OPTIONS)
      get_directory_property(link_options LINK_OPTIONS)
      string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
      set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_MODULE_LINKER_FLAGS}"
                "${CMAKE_MODULE_LINKER_FLAGS_${config}} ${compile_options} ${link_options}")
      if(NOT flags MATCHES "-fsanitize=")
        target_link_options(${name} PRIVATE LINKER:--no-undefined)
      endif()
    endif()
  endif()
endfunction()

function(quorunittesting_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;DISCOVERY_TIMEOUT" "PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorunittesting_discover_tests: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "quorunittesting_discover_tests: ${target} is not a target")
  endif()
  if(NOT DEFINED arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 30)
  endif()

  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_quorun")
  # What the discovery needs, per configuration; written when the build system is generated.
  string(CONCAT settings
    "set(quorun_module [==[$<TARGET_FILE:${target}>]==])\n"
    "set(quorun_host [==[$<TARGET_FILE:quorunittesting::quorun>]==])\n"
    "set(quorun_tests_file [==[${base}_tests-$<CONFIG>.cmake]==])\n")
  file(GENERATE OUTPUT "${base}_settings-$<CONFIG>.cmake" CONTENT "${settings}")

  # The same for every configuration; CMake code, so every value goes in as a bracket argument.
  set(options "")
  foreach(name IN ITEMS target PREFIX DISCOVERY_TIMEOUT)
    if(name STREQUAL "target")
      set(value "${target}")
    else()
      set(value "${arg_${name}}")
    endif()
    string(APPEND options "set(quorun_${name} [==[${value}]==])\n")
  endforeach()
  string(APPEND options "set(quorun_cmake [==[${CMAKE_COMMAND}]==])\n")
  string(APPEND options "set(quorun_PROPERTIES)\n")
  foreach(value IN LISTS arg_PROPERTIES)
    string(APPEND options "list(APPEND quorun_PROPERTIES [==[${value}]==])\n")
  endforeach()
  string(APPEND options "set(quorun_emulator)\n")
  foreach(value IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND options "list(APPEND quorun_emulator [==[${value}]==])\n")
  endforeach()
  # The settings file's path as a quoted argument, with the configuration added at test time.
  string(REGEX REPLACE "([\\\\\"$])" "\\\\\\1" quoted_base "${base}")
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(default_config "")
  else()
    set(default_config "${CMAKE_BUILD_TYPE}")
  endif()
  file(WRITE "${base}_include.cmake"
    "${options}"
    "if(CTEST_CONFIGURATION_TYPE)\n"
    "  set(quorun_config \"\${CTEST_CONFIGURATION_TYPE}\")\n"
    "else()\n"
    "  set(quorun_config [==[${default_config}]==])\n"
    "endif()\n"
    "include(\"${quoted_base}_settings-\${quorun_config}.cmake\")\n"
    "include([==[${_QUORUNITTESTING_DISCOVERY_SCRIPT}]==])\n"
    "include(\"\${quorun_tests_file}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
