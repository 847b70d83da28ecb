# The legacy indications' end-to-end test: the real server with the test's
# plug-in (a framework provider and an adapter that drives the manager) and
# a Python listener.
set(LEGACY_E2E_DIR ${CMAKE_CURRENT_LIST_DIR}/e2e)
set(LEGACY_CIMOM_DIR ${CMAKE_CURRENT_LIST_DIR}/../..)
qumo_plugin(legacye2e SOURCES ${LEGACY_E2E_DIR}/LegacyE2ePlugin.cpp
            LIBS QUMOProviderFramework WexaUtilities)
target_include_directories(legacye2e PRIVATE ${LEGACY_CIMOM_DIR}/FrontEndPluginManager)
target_link_libraries(legacy_LegacyEndToEndTest PRIVATE CimomCore)
target_include_directories(legacy_LegacyEndToEndTest PRIVATE ${LEGACY_CIMOM_DIR}/test
                           ${LEGACY_CIMOM_DIR}/ProtocolAdapter/Common/test
                           ${LEGACY_CIMOM_DIR}/../WexaUtilities/test
                           ${LEGACY_CIMOM_DIR}/SMISIndications/test/e2e)
add_dependencies(legacy_LegacyEndToEndTest qumo legacye2e)
