# The version-library test of the class library's start loads a copy of one
# of the module-class test libraries.
if(TARGET zedavu_InitTest)
  add_dependencies(zedavu_InitTest zvtestlib_a)
endif()
