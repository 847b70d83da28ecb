# The controller configuration service's masking groups on the shipped
# array: one test program, on the association tests' session support.
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/MaskingGroups.cpp)
  qumo_test(xmlsim_MaskingGroupsTest SOURCES ${XMLSIM_TEST_DIR}/MaskingGroupsTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_MaskingGroupsTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR})
  target_compile_definitions(xmlsim_MaskingGroupsTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/MaskingGroups.cpp)
  qumo_test(xmlsim_MaskingSchemaTest SOURCES ${XMLSIM_TEST_DIR}/MaskingSchemaTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_MaskingSchemaTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR})
  target_compile_definitions(xmlsim_MaskingSchemaTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
# Bad input to every masking, path, pool and policy handler.
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/MaskingViews.cpp)
  qumo_test(xmlsim_MaskingBadInputTest SOURCES ${XMLSIM_TEST_DIR}/MaskingBadInputTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_MaskingBadInputTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR})
  target_compile_definitions(xmlsim_MaskingBadInputTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
