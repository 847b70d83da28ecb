# The SMI-S indications' end-to-end tests: the real server with a provider
# library of its own (an interop namespace and a framework provider that
# raises indications) and a Python listener.
set(SMIS_E2E_DIR ${CIMOM_DIR}/SMISIndications/test/e2e)
qumo_plugin(smise2eprovider SOURCES ${SMIS_E2E_DIR}/SmisE2eProviders.cpp
            LIBS QUMOProviderFramework WexaUtilities)
# smis_e2e_test(<name> <target the test runs>...): <SMIS_E2E_DIR>/<name>.cpp.
function(smis_e2e_test name)
  qumo_test(cimom_smis_${name} SOURCES ${SMIS_E2E_DIR}/${name}.cpp LIBS CimomCore)
  target_include_directories(cimom_smis_${name} PRIVATE ${CIMOM_DIR}/test
                             ${CIMOM_DIR}/ProtocolAdapter/Common/test
                             ${CIMOM_DIR}/../WexaUtilities/test)
  add_dependencies(cimom_smis_${name} qumo ${ARGN})
endfunction()
smis_e2e_test(SmisEndToEndTest smise2eprovider)
# scripts/bench-simarray's subscribed line on this tree: 30,000 indications
# of one creation, every one counted at the listener.
smis_e2e_test(SmisBenchSubscribedTest cimxml_adapter context_handler legacy_security TirsaProvider
              TirsaXmlSim repository_provider indsub_provider serverprofile_provider)
# What waits for a listener at a stop reaches it after the next start, on
# the shipped configuration with the test's alert provider.
smis_e2e_test(SmisRestartEndToEndTest smise2eprovider cimxml_adapter indsub_provider
              repository_provider serverprofile_provider)
# The simulated array's indications across a SIGTERM and a kill -9, in
# process and out of process.
smis_e2e_test(SmisSimArrayStopEndToEndTest cimxml_adapter context_handler legacy_security TirsaProvider
              QUMO_oopp TirsaXmlSim repository_provider indsub_provider serverprofile_provider)
set(XMLSIM_E2E_DIR ${CMAKE_SOURCE_DIR}/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/xmlreader/test/e2e)
target_include_directories(cimom_smis_SmisSimArrayStopEndToEndTest PRIVATE ${SMIS_E2E_DIR} ${XMLSIM_E2E_DIR}
                           ${CMAKE_SOURCE_DIR}/qumo-addons/Providers/TirsaProvider/test
                           ${CMAKE_SOURCE_DIR}/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/api/test)
