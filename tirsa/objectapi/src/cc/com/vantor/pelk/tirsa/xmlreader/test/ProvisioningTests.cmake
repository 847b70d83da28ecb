# The storage configuration service's volume methods on the shipped array:
# one test program, on the association tests' session support.
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/Provisioning.cpp)
  get_filename_component(xmlsim_provisioning_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_ProvisioningTest SOURCES ${XMLSIM_TEST_DIR}/ProvisioningTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_ProvisioningTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_provisioning_api_test_dir})
  target_compile_definitions(xmlsim_ProvisioningTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()

# The pool, composite, pool-setting and tier-policy methods over a small
# array of their own on the shipped class definitions.
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/PoolQueries.cpp)
  get_filename_component(xmlsim_poolmethods_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_PoolMethodsTest SOURCES ${XMLSIM_TEST_DIR}/PoolMethodsTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_PoolMethodsTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_poolmethods_api_test_dir})
  target_compile_definitions(xmlsim_PoolMethodsTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_POOL_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/poolmethods\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
