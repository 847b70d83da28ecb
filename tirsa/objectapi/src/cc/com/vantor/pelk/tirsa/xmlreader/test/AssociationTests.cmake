# The association service: one test program of every Assoc*Test.cpp, over
# the small array in fixtures/assoc.
if(XMLSIM_ASSOC_SERVICE)
  file(GLOB xmlsim_assoc_test_sources CONFIGURE_DEPENDS ${XMLSIM_TEST_DIR}/Assoc*Test.cpp)
  if(xmlsim_assoc_test_sources)
    get_filename_component(xmlsim_assoc_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
    qumo_test(xmlsim_AssociationTest SOURCES ${xmlsim_assoc_test_sources}
              LIBS TirsaXmlSim tirsa_api_testsupport)
    target_include_directories(xmlsim_AssociationTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                               ${xmlsim_assoc_api_test_dir})
    target_compile_definitions(xmlsim_AssociationTest PRIVATE
                               "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                               "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
  endif()
endif()
