# The simulated instance and its value conversions: one test program.
if(EXISTS ${XMLSIM_TEST_DIR}/InstanceTest.cpp AND EXISTS ${XMLSIM_SRC_DIR}/Session.h
   AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  get_filename_component(xmlsim_instance_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_InstanceTest SOURCES ${XMLSIM_TEST_DIR}/InstanceTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_InstanceTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_instance_api_test_dir})
  target_compile_definitions(xmlsim_InstanceTest PRIVATE XMLSIM_TEST_DIR="${XMLSIM_TEST_DIR}")
endif()
