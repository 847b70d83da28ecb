# The out-of-process provider's host killed, restarted, stopped with the
# server and probed by plain peers, all against the real qumo. The host
# program and the test providers are defined after this directory: only
# their names are used here.
if(TARGET qumo AND TARGET CimomCore)
  set(TP_CIMOM_DIR ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom)
  qumo_test(tirsaprov_TirsaKillTest SOURCES ${TP_DIR}/test/TirsaKillTest.cpp LIBS CimomCore)
  target_include_directories(tirsaprov_TirsaKillTest PRIVATE ${TP_DIR}/test ${TP_CIMOM_DIR}/test
                             ${TP_CIMOM_DIR}/ProtocolAdapter/Common/test
                             ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test)
  add_dependencies(tirsaprov_TirsaKillTest qumo QUMO_oopp TirsaProvider TirsaOoppTestProvider
                   TirsaFrameworkTestProvider cimxml_adapter legacy_security context_handler)
endif()
