# The SMI-S indications' end-to-end test: the real server with a provider
# library of its own (an interop namespace and a framework provider that
# raises indications) and a Python listener.
set(SMIS_E2E_DIR ${CIMOM_DIR}/SMISIndications/test/e2e)
qumo_plugin(smise2eprovider SOURCES ${SMIS_E2E_DIR}/SmisE2eProviders.cpp
            LIBS QUMOProviderFramework WexaUtilities)
qumo_test(cimom_smis_SmisEndToEndTest SOURCES ${SMIS_E2E_DIR}/SmisEndToEndTest.cpp LIBS CimomCore)
target_include_directories(cimom_smis_SmisEndToEndTest PRIVATE ${CIMOM_DIR}/test
                           ${CIMOM_DIR}/ProtocolAdapter/Common/test
                           ${CIMOM_DIR}/../WexaUtilities/test)
add_dependencies(cimom_smis_SmisEndToEndTest qumo smise2eprovider)
