# The provider library that lets the end-to-end tests hold the real server
# in start-up or in shutdown.
qumo_plugin(qumotestgate SOURCES ${CIMOM_DIR}/test/GateProvider.cpp LIBS WexaUtilities)
foreach(t cimom_QumoServerStateEndToEndTest cimom_QumoStartRequestsEndToEndTest
          cimom_QumoStartupStopEndToEndTest)
  if(TARGET ${t})
    add_dependencies(${t} qumotestgate)
  endif()
endforeach()
