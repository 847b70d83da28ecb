# Libraries and program modules loaded by the module-class tests; they land in
# lib/, where the loader finds them by base name.
foreach(lib zvtestlib_a zvtestlib_b)
  qumo_plugin(${lib} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ci_test_modules.c)
  target_compile_definitions(${lib} PRIVATE ZV_TESTMOD_LIBRARY=${lib}_value)
endforeach()
qumo_program_module(zvtestprog SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ci_test_modules.c)
target_compile_definitions(zvtestprog PRIVATE ZV_TESTMOD_PROGRAM)
qumo_program_module(zvtestnomain SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ci_test_modules.c)

if(TARGET zedavu_ModuleClassTest)
  add_dependencies(zedavu_ModuleClassTest zvtestlib_a zvtestlib_b zvtestprog zvtestnomain)
endif()
