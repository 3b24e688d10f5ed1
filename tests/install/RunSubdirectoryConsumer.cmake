# cmake -DSETTINGS=<ConsumerSettings.cmake> -DSOURCE_DIR=<this project> -P RunSubdirectoryConsumer.cmake
#
# Configures the project that adds this one with add_subdirectory (subdirectory-consumer/),
# which checks what its default build would make.

include(${SETTINGS})

set(consumer_build ${WORK_DIR}/subdirectory-consumer-build)
file(REMOVE_RECURSE ${consumer_build})

set(configure_arguments
  -S ${CMAKE_CURRENT_LIST_DIR}/subdirectory-consumer -B ${consumer_build} -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DQUORUN_SOURCE_DIR=${SOURCE_DIR})
foreach(setting MAKE_PROGRAM TOOLCHAIN_FILE CROSSCOMPILING_EMULATOR)
  if(${setting})
    list(APPEND configure_arguments "-DCMAKE_${setting}=${${setting}}")
  endif()
endforeach()
if(BOOST_DIR)
  list(APPEND configure_arguments "-DBoost_DIR=${BOOST_DIR}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${configure_arguments} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the project that adds quorunittesting as a folder failed")
endif()
