# The indication switch test loads its provider doubles through the
# provider library of the in-process request tests; the provider manager
# consults the test context handler.
if(TARGET cimom_CIMOMIndicationSwitchTest)
  add_dependencies(cimom_CIMOMIndicationSwitchTest ppmrequesttestprovider testcontexthandler)
  target_include_directories(cimom_CIMOMIndicationSwitchTest PRIVATE
                             ${CIMOM_DIR}/../ProviderUtilities/test ${CIMOM_DIR}/Plugin/test)
endif()
