# The statistics-class tests point the platform at canned proc trees, mount
# tables and tool output through its test seams (platform/*/si_*_internal.h).
foreach(t zedavu_SysStatClassesTest zedavu_NetifClassesTest)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/platform)
  endif()
endforeach()
