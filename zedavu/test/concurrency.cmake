# The program module that the entry-closure tests load by name; it lands in
# lib/ beside the libraries and is found through their search path.
qumo_program_module(zedavu_entrytest
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/entry_test_module.cpp
  LIBS dv_zedavu)
if(TARGET zedavu_EntryClosureTest)
  add_dependencies(zedavu_EntryClosureTest zedavu_entrytest)
endif()
