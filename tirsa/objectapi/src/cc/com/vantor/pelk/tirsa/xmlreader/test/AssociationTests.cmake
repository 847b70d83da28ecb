# The association service: one test program of every Assoc*Test.cpp, over
# the small array in fixtures/assoc.
if(XMLSIM_ASSOC_SERVICE)
  file(GLOB xmlsim_assoc_test_sources CONFIGURE_DEPENDS ${XMLSIM_TEST_DIR}/Assoc*Test.cpp)
  get_filename_component(xmlsim_assoc_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  if(xmlsim_assoc_test_sources)
    qumo_test(xmlsim_AssociationTest SOURCES ${xmlsim_assoc_test_sources}
              LIBS TirsaXmlSim tirsa_api_testsupport)
    target_include_directories(xmlsim_AssociationTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                               ${xmlsim_assoc_api_test_dir})
    target_compile_definitions(xmlsim_AssociationTest PRIVATE
                               "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\"")
  endif()
  # The shipped array's associations: a program of its own, since class
  # definitions are process-wide and the shipped classes differ from the
  # fixture's.
  if(EXISTS ${XMLSIM_TEST_DIR}/ShippedAssociationsTest.cpp)
    qumo_test(xmlsim_ShippedAssociationsTest SOURCES ${XMLSIM_TEST_DIR}/ShippedAssociationsTest.cpp
              LIBS TirsaXmlSim tirsa_api_testsupport)
    target_include_directories(xmlsim_ShippedAssociationsTest PRIVATE ${XMLSIM_TEST_DIR}
                               ${XMLSIM_SRC_DIR} ${xmlsim_assoc_api_test_dir})
    target_compile_definitions(xmlsim_ShippedAssociationsTest PRIVATE
                               "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                               "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
  endif()
  # Every association class's listing on the shipped array against the
  # references of all its elements.
  if(EXISTS ${XMLSIM_TEST_DIR}/ShippedListingsTest.cpp)
    qumo_test(xmlsim_ShippedListingsTest SOURCES ${XMLSIM_TEST_DIR}/ShippedListingsTest.cpp
              LIBS TirsaXmlSim tirsa_api_testsupport)
    target_include_directories(xmlsim_ShippedListingsTest PRIVATE ${XMLSIM_TEST_DIR}
                               ${XMLSIM_SRC_DIR} ${xmlsim_assoc_api_test_dir})
    target_compile_definitions(xmlsim_ShippedListingsTest PRIVATE
                               "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                               "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
  endif()
endif()
