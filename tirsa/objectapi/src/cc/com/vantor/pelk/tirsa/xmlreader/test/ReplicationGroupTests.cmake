# The replication service's remote-replication groups and group replicas on
# the shipped array, and the lock order of the replica methods run at once
# (a program of its own, so that a ThreadSanitizer tree builds it alone).
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/ReplicationGroups.cpp)
  set(xmlsim_rg_sources ${XMLSIM_TEST_DIR}/RemoteReplicationGroupsTest.cpp)
  if(EXISTS ${XMLSIM_SRC_DIR}/Instance/GroupReplicas.cpp)
    list(APPEND xmlsim_rg_sources ${XMLSIM_TEST_DIR}/GroupReplicasTest.cpp)
  endif()
  qumo_test(xmlsim_ReplicationGroupsTest SOURCES ${xmlsim_rg_sources}
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_ReplicationGroupsTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR})
  target_compile_definitions(xmlsim_ReplicationGroupsTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/GroupReplicas.cpp
   AND EXISTS ${XMLSIM_SRC_DIR}/Instance/ElementReplicas.cpp
   AND EXISTS ${XMLSIM_SRC_DIR}/Instance/ListReplicas.cpp)
  qumo_test(xmlsim_ReplicaLockOrderTest SOURCES ${XMLSIM_TEST_DIR}/ReplicaLockOrderTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_ReplicaLockOrderTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR})
  target_compile_definitions(xmlsim_ReplicaLockOrderTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
