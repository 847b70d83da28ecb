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
  # The shipped array's associations, every association class's listing
  # against the references of all its elements, every change a failed call
  # makes taken back, a call told it failed keeping nothing, and a deletion
  # leaving nothing that names its volume: programs
  # of their own, since class definitions are process-wide and the shipped
  # classes differ from the fixture's.
  foreach(shipped ShippedAssociationsTest ShippedListingsTest ShippedTakeBackTest ShippedFailedCallsTest
          ShippedReleaseTest ShippedDeletionsTest)
    if(EXISTS ${XMLSIM_TEST_DIR}/${shipped}.cpp)
      qumo_test(xmlsim_${shipped} SOURCES ${XMLSIM_TEST_DIR}/${shipped}.cpp
                LIBS TirsaXmlSim tirsa_api_testsupport)
      target_include_directories(xmlsim_${shipped} PRIVATE ${XMLSIM_TEST_DIR}
                                 ${XMLSIM_SRC_DIR} ${xmlsim_assoc_api_test_dir})
      target_compile_definitions(xmlsim_${shipped} PRIVATE
                                 "XMLSIM_ASSOC_FIXTURE_DIR=\"${XMLSIM_TEST_DIR}/fixtures/assoc\""
                                 "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
    endif()
  endforeach()
endif()
