# The child process of the watchdog tests, the shutdown module that ends it
# and the stack-trace tool its default handler asks.
qumo_program(wxn_watchdog_helper
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/watchdog_helper.cpp
  LIBS WexaUtilities)
foreach(t wxn_ShutdownSchedulerTest wxn_WXNThreadTest)
  if(TARGET ${t})
    add_dependencies(${t} wxn_watchdog_helper shutdown)
    if(TARGET dv_logerror)
      add_dependencies(${t} dv_logerror)
    endif()
  endif()
endforeach()
