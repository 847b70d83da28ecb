# The printers' test builds its class through the class-tree helpers of the
# provider manager's tests.
if(TARGET cimom_DiagnosticPrintersTest)
  target_include_directories(cimom_DiagnosticPrintersTest PRIVATE
                             ${CIMOM_DIR}/WexaProviderPluginManager/test)
endif()
