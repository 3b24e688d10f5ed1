# cmake -DSETTINGS=<ConsumerSettings.cmake> -DCONFIG=<build type> -P RunConsumer.cmake
#
# Installs the build into a fresh prefix, builds the consumer project against it and runs it.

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
