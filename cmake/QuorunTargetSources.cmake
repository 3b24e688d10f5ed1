# quorun_target_sources(OUT TARGET): the sources of an existing target, as absolute paths, for
# builds that compile the same sources again with other flags (allocation tests, fuzz targets).
function(quorun_target_sources out target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(directory ${target} SOURCE_DIR)
  set(result)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${directory}/${source})
    endif()
    list(APPEND result ${source})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
