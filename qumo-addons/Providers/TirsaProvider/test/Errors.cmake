# Errors, request context and class metadata of the bridge: one program.
file(GLOB tp_errors_sources CONFIGURE_DEPENDS ${TP_DIR}/test/Errors*.cpp)
qumo_test(tirsaprov_ErrorsTest SOURCES ${tp_errors_sources}
          LIBS tirsaprov_core adapter_common tirsa_api_testsupport)
set(tp_errors_server ${PROJECT_SOURCE_DIR}/cimom/WexaServices)
target_include_directories(tirsaprov_ErrorsTest PRIVATE
  ${tp_errors_server}/WexaUtilities/Security/test
  ${tp_errors_server}/ProviderUtilities/test
  ${tp_errors_server}/Cimom/WexaProviderPluginManager/test)
# The session registry's lookup loads this provider library by name (its
# folder is configured after this one).
add_dependencies(tirsaprov_ErrorsTest tirsa_registry_fixture)
