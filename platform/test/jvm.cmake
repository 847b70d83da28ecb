# The JVM test needs a library that poses as libjvm but lacks the VM's entry point.

qumo_plugin(dvtestfakejvm SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_fake_jvm.c)
if(TARGET platform_JvmTest)
  add_dependencies(platform_JvmTest dvtestfakejvm)
endif()
