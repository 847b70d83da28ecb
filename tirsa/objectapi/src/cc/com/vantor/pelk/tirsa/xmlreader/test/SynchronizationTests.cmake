# The replication service's changes of synchronizations and define states,
# and its relationship queries, on the shipped array: one test program per
# source file, on the association tests' session support.
foreach(pair ReplicaSynchronization:ReplicaSynchronization DefineStates:DefineStates
             ReplicationRelationships:RelationshipQueries)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 unit)
  list(GET pair 1 test)
  if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/${unit}.cpp)
    qumo_test(xmlsim_${test}Test SOURCES ${XMLSIM_TEST_DIR}/${test}Test.cpp
              LIBS TirsaXmlSim tirsa_api_testsupport)
    target_include_directories(xmlsim_${test}Test PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR})
    target_compile_definitions(xmlsim_${test}Test PRIVATE
                               "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                               "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
  endif()
endforeach()
