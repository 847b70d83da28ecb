# Masking views, protocol controllers and hardware identifiers on the
# shipped array: one test program, on the association tests' session
# support.
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/MaskingViews.cpp)
  get_filename_component(xmlsim_masking_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_MaskingPathsTest SOURCES ${XMLSIM_TEST_DIR}/MaskingPathsTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_MaskingPathsTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_masking_api_test_dir})
  target_compile_definitions(xmlsim_MaskingPathsTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()

# The masking-view and pool-setting locks under threads over one session.
if(XMLSIM_ASSOC_SERVICE AND EXISTS ${XMLSIM_SRC_DIR}/Instance/MaskingViews.cpp
   AND EXISTS ${XMLSIM_SRC_DIR}/Instance/StorageSettings.cpp)
  get_filename_component(xmlsim_locks_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_MaskingLocksTest SOURCES ${XMLSIM_TEST_DIR}/MaskingLocksTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_MaskingLocksTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_locks_api_test_dir})
  target_compile_definitions(xmlsim_MaskingLocksTest PRIVATE
                             "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
endif()
