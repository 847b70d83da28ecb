# Modules and helper programs of the loader, child-process and shutdown tests.

# Stand-in for the shutdown module: lib/shutdown.po, found by
# dv_si_program_load("shutdown") through the library's RUNPATH.
qumo_program_module(platform_test_shutdown_module
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_shutdown_module.c)
set_target_properties(platform_test_shutdown_module PROPERTIES OUTPUT_NAME shutdown)

qumo_plugin(dvtestmod SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_modules.c)
target_compile_definitions(dvtestmod PRIVATE DV_TESTMOD_LIBRARY)
qumo_program_module(dvtestprog SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_modules.c)
target_compile_definitions(dvtestprog PRIVATE DV_TESTMOD_PROGRAM)
qumo_program_module(dvtestnomain SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_modules.c)

qumo_program(platform_shutdown_helper
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_shutdown_helper.cpp
  LIBS dv_platform)

if(TARGET platform_ModuleTest)
  add_dependencies(platform_ModuleTest dvtestmod dvtestprog dvtestnomain
    platform_test_shutdown_module)
endif()
if(TARGET platform_ShutdownTest)
  add_dependencies(platform_ShutdownTest platform_shutdown_helper dvtestnomain
    platform_test_shutdown_module)
endif()
