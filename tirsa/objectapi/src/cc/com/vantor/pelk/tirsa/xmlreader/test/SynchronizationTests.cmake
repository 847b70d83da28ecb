# The replication service's changes of synchronizations and define states,
# and its relationship queries, on the shipped array: one test program per
# source file, on the association tests' session support.
foreach(unit ReplicaSynchronization DefineStates ReplicationRelationships)
  if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/${unit}.cpp)
    qumo_test(xmlsim_${unit}Test SOURCES ${XMLSIM_TEST_DIR}/${unit}Test.cpp
              LIBS TirsaXmlSim tirsa_api_testsupport)
    target_include_directories(xmlsim_${unit}Test PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR})
    target_compile_definitions(xmlsim_${unit}Test PRIVATE
                               "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                               "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
  endif()
endforeach()
