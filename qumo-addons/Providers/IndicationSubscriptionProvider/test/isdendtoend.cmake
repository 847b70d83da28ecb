# The end-to-end test of the subscription provider: the real server with the
# shipped registrations, the alert provider of the SMI-S indications' test
# and that test's Python listener.
if(TARGET indsub_IsdEndToEndTest AND TARGET qumo)
  set(ISD_CIMOM_DIR ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom)
  add_dependencies(indsub_IsdEndToEndTest qumo indsub_provider repository_provider
                   serverprofile_provider smise2eprovider cimxml_adapter legacy_security
                   context_handler)
  target_link_libraries(indsub_IsdEndToEndTest PRIVATE CimomCore)
  target_include_directories(indsub_IsdEndToEndTest PRIVATE ${ISD_CIMOM_DIR}/test
                             ${ISD_CIMOM_DIR}/ProtocolAdapter/Common/test
                             ${ISD_CIMOM_DIR}/SMISIndications/test/e2e)
endif()
