# The method dispatcher and the test methods: one test program of every
# Method*Test.cpp of the folder, over the shipped class definitions.
file(GLOB xmlsim_method_test_sources CONFIGURE_DEPENDS ${XMLSIM_TEST_DIR}/Method*Test.cpp)
if(xmlsim_method_test_sources AND EXISTS ${XMLSIM_SRC_DIR}/Instance/Dispatch.cpp)
  get_filename_component(xmlsim_method_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_MethodTest SOURCES ${xmlsim_method_test_sources}
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_MethodTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_method_api_test_dir})
  target_compile_definitions(xmlsim_MethodTest PRIVATE
                             "XMLSIM_TEST_DIR=\"${XMLSIM_TEST_DIR}\""
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
