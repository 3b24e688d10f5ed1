# The Windows specifics of the build.
#
# Windows finds a DLL beside the program that loads it, so every program and DLL of the build goes
# to one folder, bin/, together with the shared C++ runtime of mingw-w64. GoogleTest is built from
# source with the same compiler.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

if(MINGW)
  # The C++ runtime stays shared (one heap and one exception runtime for the host, the library
  # and the modules): its DLLs are copied beside the programs, stripped, and installed with the
  # libraries.
  set(quorun_runtime_dlls)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${source}" OR NOT EXISTS "${source}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    file(REAL_PATH "${source}" source)
    set(target ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${dll})
    add_custom_command(OUTPUT ${target}
      COMMAND ${CMAKE_STRIP} --strip-all -o ${target} ${source}
      DEPENDS ${source}
      COMMENT "Copying the stripped ${dll}")
    list(APPEND quorun_runtime_dlls ${target})
  endforeach()
  add_custom_target(quorun_mingw_runtime ALL DEPENDS ${quorun_runtime_dlls})
  install(FILES ${quorun_runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(QUORUN_BUILD_TESTS AND CMAKE_CROSSCOMPILING)
  # Debian's googletest package ships the sources; no prebuilt library fits this compiler.
  set(QUORUN_GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest sources")
  if(NOT EXISTS ${QUORUN_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${QUORUN_GTEST_SOURCE_DIR} (package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUORUN_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
