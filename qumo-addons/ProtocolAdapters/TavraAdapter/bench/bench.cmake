# The visitor benchmark measures beside the CIM-XML writer on the same
# instances, and reuses the visitor tests' in-memory class repository,
# operation handler and request reader. The TLS plug-in makes the entity
# tags, as in the server (without it every instance retries loading it).
if(TARGET tavra_TavraVisitorBench AND TARGET cimxml_adapter_core)
  set(TAV_BENCH_WXN_DIR ${TAV_CIMOM_DIR}/../WexaUtilities)
  target_link_libraries(tavra_TavraVisitorBench PRIVATE cimxml_adapter_core)
  target_include_directories(tavra_TavraVisitorBench PRIVATE ${TAV_DIR}/test
    ${TAV_CIMOM_DIR}/ProtocolAdapter/Common/test ${TAV_BENCH_WXN_DIR}/test ${TAV_BENCH_WXN_DIR}/net/test
    ${TAV_BENCH_WXN_DIR}/Security/test ${TAV_CIMOM_DIR}/test)
  if(TARGET TlsBridge)
    add_dependencies(tavra_TavraVisitorBench TlsBridge)
  endif()
endif()
