# Modules and helper programs of the loader, child-process and shutdown tests.

qumo_plugin(dvtestmod SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_modules.c)
target_compile_definitions(dvtestmod PRIVATE DV_TESTMOD_LIBRARY)
qumo_program_module(dvtestprog SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_modules.c)
target_compile_definitions(dvtestprog PRIVATE DV_TESTMOD_PROGRAM)
qumo_program_module(dvtestnomain SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_modules.c)

# Registers shutdown closures with the class library's registry, then ends
# through the shutdown module.
qumo_program(platform_shutdown_helper
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_shutdown_helper.cpp
  LIBS dv_platform dv_zedavu)

if(TARGET platform_ModuleTest)
  add_dependencies(platform_ModuleTest dvtestmod dvtestprog dvtestnomain)
endif()
if(TARGET platform_ShutdownTest)
  add_dependencies(platform_ShutdownTest platform_shutdown_helper dvtestnomain dvtestprog)
endif()

# The shutdown module (lib/shutdown.po) is defined after this directory;
# tie the tests that load it to it once every directory is known.
function(platform_test_need_shutdown_module)
  if(NOT TARGET shutdown)
    return()
  endif()
  foreach(t platform_ModuleTest platform_ShutdownTest platform_SignalTest)
    if(TARGET ${t})
      add_dependencies(${t} shutdown)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL platform_test_need_shutdown_module)
