# Helper program and second library for the start-up tests.
qumo_program(dv_core_start_probe
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_core_start_probe.cpp
  LIBS dv_platform)
qumo_plugin(core_start_probe
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_core_start_probe_lib.cpp
  LIBS dv_platform)

if(TARGET platform_StartupTest)
  add_dependencies(platform_StartupTest dv_core_start_probe core_start_probe)
endif()
if(TARGET platform_ErrorTablesTest)
  add_dependencies(platform_ErrorTablesTest dv_core_start_probe)
endif()
