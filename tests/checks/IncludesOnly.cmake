# cmake -DCOMPILER=... -DSOURCE=... -DINCLUDES="a;b" -P IncludesOnly.cmake
# Fails when the source's preprocessed dependencies hold Boost or a heavy standard header.
set(arguments -std=c++17 -M ${SOURCE})
foreach(folder IN LISTS INCLUDES)
  list(APPEND arguments -I${folder})
endforeach()
execute_process(COMMAND ${COMPILER} ${arguments} OUTPUT_VARIABLE dependencies
                ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the dependencies of ${SOURCE} could not be listed: ${errors}")
endif()
# A header's path ends at a blank, a line continuation or the end of the list.
string(REGEX MATCH "boost/|/(string|vector|map|set|sstream|ostream|istream|memory|functional|type_traits|exception|typeinfo|utility)[ \\\n]"
       heavy "${dependencies} ")
if(heavy)
  message(FATAL_ERROR "${SOURCE} includes ${heavy}:\n${dependencies}")
endif()
message(STATUS "${SOURCE}: light")
