# quorun_set_runpath(TARGET INSTALLED_FILE INSTALLED_RUNPATH DEPENDENCY...)
#
# Gives TARGET, in the build tree, a run path of the folders of the DEPENDENCY targets, and in
# the install tree (the file INSTALLED_FILE below the prefix) INSTALLED_RUNPATH. CMake's own
# handling would keep room in the build run path for the installed one with an empty last
# entry, which the loader reads as the current folder; here the build run path is exactly the
# dependencies' folders and the installed file is edited in place after it is copied.
function(quorun_set_runpath target installed_file installed_runpath)
  if(WIN32 OR APPLE)
    return()
  endif()
  set(folders "")
  foreach(dependency IN LISTS ARGN)
    list(APPEND folders "$<TARGET_FILE_DIR:${dependency}>")
  endforeach()
  set(build_runpath "$<JOIN:${folders},:>")
  set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH TRUE INSTALL_RPATH "")
  target_link_options(${target} PRIVATE "LINKER:-rpath,${build_runpath}")
  install(CODE "file(RPATH_CHANGE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed_file}\"
    OLD_RPATH \"${build_runpath}\" NEW_RPATH \"${installed_runpath}\")")
endfunction()
