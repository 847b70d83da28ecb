# The probe program of the signal and stack-trace tests, and what those tests
# start: the stack-trace tool and, on SIGTERM, the shutdown module (tied to
# the signal test in modules.cmake).
qumo_program(platform_signal_probe
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/si_test_signal_probe.cpp
  LIBS dv_platform dv_zedavu)

foreach(t platform_SignalTest platform_StackTraceTest)
  if(TARGET ${t})
    add_dependencies(${t} platform_signal_probe dv_logerror)
  endif()
endforeach()
if(TARGET platform_LogErrorTest)
  add_dependencies(platform_LogErrorTest dv_logerror)
endif()
