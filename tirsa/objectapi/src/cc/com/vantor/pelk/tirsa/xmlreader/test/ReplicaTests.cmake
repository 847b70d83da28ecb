# The replication service's element and list replicas on the shipped
# array: one test program, on the association tests' session support.
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/ElementReplicas.cpp)
  qumo_test(xmlsim_ReplicasTest
            SOURCES ${XMLSIM_TEST_DIR}/ElementReplicasTest.cpp ${XMLSIM_TEST_DIR}/ListReplicasTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_ReplicasTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR})
  target_compile_definitions(xmlsim_ReplicasTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
