# cmake -DSETTINGS=<ConsumerSettings.cmake> -DCONFIG=<build type> -P RunConsumer.cmake
#
# Installs the build into a fresh prefix, builds the consumer project against it and runs it.

cmake_policy(SET CMP0007 NEW) # lists keep their empty elements
include(${SETTINGS})

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/consumer-build)
file(REMOVE_RECURSE ${prefix} ${consumer_build})

function(run what)
  execute_process(COMMAND ${ARGN} COMMAND_ECHO STDOUT RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed: ${result}")
  endif()
endfunction()

set(config_arguments)
if(CONFIG)
  set(config_arguments --config ${CONFIG})
endif()

run("installation" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_arguments})

# No installed binary searches the current folder: every run path entry is absolute or starts
# at $ORIGIN, and none is empty.
file(GLOB_RECURSE installed_binaries ${prefix}/bin/* ${prefix}/lib*/*.so*)
foreach(binary IN LISTS installed_binaries)
  file(READ ${binary} magic LIMIT 4 HEX)
  if(IS_SYMLINK ${binary} OR NOT magic STREQUAL "7f454c46")
    continue() # a link, or not an ELF file (a cross build's DLL)
  endif()
  file(READ_ELF ${binary} RUNPATH runpath RPATH rpath)
  foreach(entries IN ITEMS "${runpath}" "${rpath}")
    # An empty entry (the current folder), or one that starts neither at / nor at $ORIGIN.
    if(NOT entries STREQUAL "" AND entries MATCHES "(^|:)(:|$|[^/$:]|\\$[^O])")
      message(FATAL_ERROR "${binary}: the run path '${entries}' searches a relative folder")
    endif()
  endforeach()
endforeach()
# A module built without CMake: the flags of the installed quorunittesting.pc and one plain
# compiler line, loaded by the installed quorun.
if(NOT CMAKE_EXECUTABLE_SUFFIX STREQUAL ".exe")
  find_program(pkg_config pkg-config)
  if(NOT pkg_config)
    message(FATAL_ERROR "pkg-config is missing (Debian package pkg-config, see scripts/bootstrap)")
  endif()
  file(GLOB_RECURSE pc_file ${prefix}/*/quorunittesting.pc)
  if(NOT pc_file)
    message(FATAL_ERROR "quorunittesting.pc is not installed under ${prefix}")
  endif()
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(pc_flags)
  foreach(query IN ITEMS --variable=module_cflags --cflags --libs --variable=module_libs)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
                            ${pkg_config} ${query} quorunittesting
                    OUTPUT_VARIABLE flags RESULT_VARIABLE result)
    string(STRIP "${flags}" flags)
    if(NOT result EQUAL 0 OR flags STREQUAL "")
      message(FATAL_ERROR "pkg-config ${query} quorunittesting failed or is empty: ${result}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(APPEND pc_flags ${flags})
  endforeach()
  # A sanitizer build's module leaves its runtime's symbols to the program.
  if(CXX_FLAGS MATCHES "-fsanitize=")
    list(REMOVE_ITEM pc_flags -Wl,--no-undefined)
  endif()
  separate_arguments(plain_flags UNIX_COMMAND "${CXX_FLAGS}")
  set(pc_module ${WORK_DIR}/pkgconfig_tests.so)
  run("building a module with pkg-config" ${CXX_COMPILER} -shared -fPIC ${plain_flags}
      ${CONSUMER_SOURCE_DIR}/ConsumerTests.cpp ${pc_flags} -o ${pc_module})
  execute_process(COMMAND ${prefix}/bin/quorun --module ${pc_module} "test.case Consumer.Passes"
                  OUTPUT_VARIABLE pc_output RESULT_VARIABLE result)
  message(STATUS "${pc_output}")
  if(NOT result EQUAL 0 OR NOT pc_output MATCHES "1 test\\(s\\) were run")
    message(FATAL_ERROR "the module built with pkg-config did not run its case: ${result}")
  endif()
endif()

set(configure_arguments
  -S ${CONSUMER_SOURCE_DIR} -B ${consumer_build} -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DCMAKE_BUILD_TYPE=${CONFIG}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}"
  -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
foreach(setting MAKE_PROGRAM TOOLCHAIN_FILE CROSSCOMPILING_EMULATOR)
  if(${setting})
    list(APPEND configure_arguments "-DCMAKE_${setting}=${${setting}}")
  endif()
endforeach()
if(BOOST_DIR)
  list(APPEND configure_arguments "-DBoost_DIR=${BOOST_DIR}")
endif()
run("configuring the consumer" ${CMAKE_COMMAND} ${configure_arguments})

# The package must come from the prefix just installed, not from the build tree.
file(STRINGS ${consumer_build}/CMakeCache.txt package_dir REGEX "^quorunittesting_DIR:")
string(REGEX REPLACE "^[^=]*=" "" package_dir "${package_dir}")
file(REAL_PATH "${package_dir}" package_dir)
file(REAL_PATH "${prefix}" real_prefix)
string(FIND "${package_dir}/" "${real_prefix}/" position)
if(NOT position EQUAL 0)
  message(FATAL_ERROR "the consumer found the package in ${package_dir}, not under ${prefix}")
endif()

run("building the consumer" ${CMAKE_COMMAND} --build ${consumer_build} ${config_arguments})

# The same consumer as C++20, and built by clang where this build uses another compiler on
# this machine; and the embedding example, built from its folder as its README shows. Each
# only configures and builds (the consumer's tests ran above).
function(build_variant what build_dir)
  set(arguments ${configure_arguments})
  list(TRANSFORM arguments REPLACE "^${consumer_build}$" "${build_dir}")
  file(REMOVE_RECURSE ${build_dir})
  run("configuring ${what}" ${CMAKE_COMMAND} ${arguments} ${ARGN})
  run("building ${what}" ${CMAKE_COMMAND} --build ${build_dir} ${config_arguments})
endfunction()
build_variant("the consumer as C++20" ${WORK_DIR}/consumer-cxx20 -DCMAKE_CXX_STANDARD=20)
if(NOT CROSSCOMPILING_EMULATOR AND NOT CXX_FLAGS MATCHES "-fsanitize=" AND
   NOT CXX_COMPILER MATCHES "clang")
  find_program(clang_compiler clang++)
  if(clang_compiler)
    build_variant("the consumer with clang" ${WORK_DIR}/consumer-clang
                  -DCMAKE_CXX_COMPILER=${clang_compiler} -DCMAKE_CXX_STANDARD=20)
  endif()
endif()
set(embedding_build ${WORK_DIR}/embedding-build)
set(arguments ${configure_arguments})
list(TRANSFORM arguments REPLACE "^${CONSUMER_SOURCE_DIR}$" "${EMBEDDING_SOURCE_DIR}")
list(TRANSFORM arguments REPLACE "^${consumer_build}$" "${embedding_build}")
file(REMOVE_RECURSE ${embedding_build})
run("configuring examples/embedding" ${CMAKE_COMMAND} ${arguments})
run("building examples/embedding" ${CMAKE_COMMAND} --build ${embedding_build} ${config_arguments})

# A project of test modules only finds the package and builds without Boost.
set(module_only_build ${WORK_DIR}/module-only-build)
set(arguments ${configure_arguments})
list(TRANSFORM arguments REPLACE "^${CONSUMER_SOURCE_DIR}$" "${CONSUMER_SOURCE_DIR}/../module-only")
list(TRANSFORM arguments REPLACE "^${consumer_build}$" "${module_only_build}")
list(FILTER arguments EXCLUDE REGEX "^-DBoost_DIR=")
file(REMOVE_RECURSE ${module_only_build})
run("configuring a module-only project without Boost" ${CMAKE_COMMAND} ${arguments}
    -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON)
run("building a module-only project without Boost" ${CMAKE_COMMAND} --build ${module_only_build}
    ${config_arguments})

# A module with an undefined symbol fails at build time, naming the symbol, unless it asks for
# ALLOW_UNDEFINED; a sanitizer build links it anyway (its runtime comes with the program).
if(NOT CMAKE_EXECUTABLE_SUFFIX STREQUAL ".exe" AND NOT CXX_FLAGS MATCHES "-fsanitize=")
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${consumer_build} ${config_arguments}
                          --target consumer_undefined
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0 OR NOT output MATCHES "Missing[(]int[)]")
    message(FATAL_ERROR "the module with an undefined symbol did not fail to link naming it "
                        "(${result}):\n${output}")
  endif()
endif()

set(consumer ${consumer_build}/consumer${CMAKE_EXECUTABLE_SUFFIX})
if(NOT EXISTS ${consumer} AND CONFIG)
  set(consumer ${consumer_build}/${CONFIG}/consumer${CMAKE_EXECUTABLE_SUFFIX})
endif()
# A Windows program finds its DLLs beside it: copy the installed ones there.
if(CMAKE_EXECUTABLE_SUFFIX STREQUAL ".exe")
  file(GLOB dlls ${prefix}/bin/*.dll)
  get_filename_component(consumer_dir ${consumer} DIRECTORY)
  file(COPY ${dlls} DESTINATION ${consumer_dir})
endif()
run("running the consumer" ${CROSSCOMPILING_EMULATOR} ${consumer})

# The discovered tests: each case of consumer_tests is one test that passes or fails on its own,
# and the module that does not load and the one whose listing hangs are one failing test each.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --output-on-failure
                WORKING_DIRECTORY ${consumer_build} RESULT_VARIABLE ctest_result
                OUTPUT_VARIABLE ctest_output ERROR_VARIABLE ctest_output)
message(STATUS "ctest of the consumer:\n${ctest_output}")
if(ctest_result EQUAL 0)
  message(FATAL_ERROR "ctest of the consumer passed, although two of its tests must fail")
endif()

# Names are kept one a line, not in CMake lists, since they hold ";" and "[".
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --show-only=json-v1
                WORKING_DIRECTORY ${consumer_build} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed: ${result}")
endif()
string(JSON test_count LENGTH "${listing}" tests)
set(names "")
set(unlabelled "")
math(EXPR last "${test_count} - 1")
foreach(index RANGE ${last})
  string(JSON name GET "${listing}" tests ${index} name)
  string(APPEND names "${name}\n")
  string(JSON labels ERROR_VARIABLE no_labels GET "${listing}" tests ${index} properties)
  if(NOT labels MATCHES "\"consumer\"" AND name MATCHES "^consumer\\.Consumer")
    string(APPEND unlabelled "${name}\n")
  endif()
endforeach()
string(CONCAT expected_names
  "consumer.Consumer.Passes\n"
  "consumer.Consumer.PassesNot\n"
  "consumer.Consumer.semi;colon\n"
  "consumer.Consumer.[brackets]\n"
  "consumer.Consumer.bracket]=\n"
  "consumer.Consumer.back\\\\slash\n"
  "consumer.Consumer.two words\n"
  "consumer.Consumer.line\\x0Abreak\n")
set(expected_failed "consumer.Consumer.PassesNot\n")
if(NOT CMAKE_EXECUTABLE_SUFFIX STREQUAL ".exe")
  string(APPEND expected_names "consumer.consumer_unloadable_NOT_LOADED\n"
                               "consumer.consumer_hanging_NOT_LOADED\n")
  string(APPEND expected_failed "consumer.consumer_unloadable_NOT_LOADED\n"
                                "consumer.consumer_hanging_NOT_LOADED\n")
endif()
if(NOT names STREQUAL expected_names)
  message(FATAL_ERROR "the consumer's tests are\n${names}instead of\n${expected_names}")
endif()
if(NOT unlabelled STREQUAL "")
  message(FATAL_ERROR "tests without the label of PROPERTIES:\n${unlabelled}")
endif()

# LastTestsFailed.log: "NUMBER:NAME" a line.
file(READ ${consumer_build}/Testing/Temporary/LastTestsFailed.log failed_log)
string(REGEX REPLACE "(^|\n)[0-9]+:" "\\1" failed "${failed_log}")
if(NOT failed STREQUAL expected_failed)
  message(FATAL_ERROR "the failed tests are\n${failed}instead of\n${expected_failed}")
endif()
if(NOT CMAKE_EXECUTABLE_SUFFIX STREQUAL ".exe" AND
   NOT ctest_output MATCHES "undefined symbol: _Z7Missingi [(]Missing[(]int[)][)]")
  message(FATAL_ERROR "the failing test of the module that does not load does not say why")
endif()
# CMake wraps the message at blanks.
string(REGEX REPLACE "[ \n]+" " " ctest_flat_output "${ctest_output}")
if(NOT CMAKE_EXECUTABLE_SUFFIX STREQUAL ".exe" AND NOT ctest_flat_output MATCHES
   "consumer_hanging[.]so took longer than the discovery timeout of 2 s [(]DISCOVERY_TIMEOUT[)]")
  message(FATAL_ERROR "the failing test of the module whose listing hangs does not say why")
endif()
