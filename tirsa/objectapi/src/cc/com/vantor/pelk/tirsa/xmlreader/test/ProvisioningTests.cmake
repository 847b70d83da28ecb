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
