# The replication service and its capabilities: one test program of every
# Replication*Test.cpp of the folder, over the shipped class definitions
# and the method tests' instance data.
file(GLOB xmlsim_replication_test_sources CONFIGURE_DEPENDS ${XMLSIM_TEST_DIR}/Replication*Test.cpp)
if(xmlsim_replication_test_sources AND EXISTS ${XMLSIM_SRC_DIR}/Instance/ReplicationSupport.cpp)
  get_filename_component(xmlsim_replication_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_ReplicationTest SOURCES ${xmlsim_replication_test_sources}
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_ReplicationTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_replication_api_test_dir})
  target_compile_definitions(xmlsim_ReplicationTest PRIVATE
                             "XMLSIM_TEST_DIR=\"${XMLSIM_TEST_DIR}\""
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
