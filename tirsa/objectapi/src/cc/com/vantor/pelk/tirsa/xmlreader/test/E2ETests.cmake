# The simulated array through the real server, in process and out of
# process, with its bad input and a killed host: one program whose test
# starts qumo on the shipped configuration.
qumo_test(xmlsim_EndToEndTest SOURCES ${XMLSIM_TEST_DIR}/e2e/SimArrayEndToEndTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayFaultsTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayProvisioningTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayJobCrashTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayProtocolsTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayValueTextTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayPersistenceTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayConcurrencyTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayMaskingTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayMaskingConcurrencyTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayFarlightTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayGroupReplicationTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayMaskingCrashTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayScenarioTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayDiscoveryTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayCapacityTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayStartTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayFailedWritesTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayWholeTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayTwoClientsTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayReadersTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayFailedCallsTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayRecordsTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArraySynchronizationEndsTest.cpp
                                      ${XMLSIM_TEST_DIR}/e2e/SimArrayDamagedJournalTest.cpp
          LIBS CimomCore)
# The storage client libstoragemgmt (built by the test into the build tree
# from the client archives beside the checkout) managing the array.
qumo_test(xmlsim_LsmcliEndToEndTest SOURCES ${XMLSIM_TEST_DIR}/e2e/SimArrayLsmcliTest.cpp
          LIBS CimomCore)
foreach(e2e xmlsim_EndToEndTest xmlsim_LsmcliEndToEndTest)
  target_include_directories(${e2e} PRIVATE
    ${XMLSIM_TEST_DIR}/e2e
    ${CMAKE_SOURCE_DIR}/qumo-addons/Providers/TirsaProvider/test
    ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/SMISIndications/test/e2e
    ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
    ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
    ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test
    ${XMLSIM_DIR}/../api/test)
endforeach()
# What the server of the tests loads is mostly defined after this folder.
function(xmlsim_add_end_to_end_dependencies)
  foreach(t qumo QUMO_oopp TirsaProvider TirsaXmlSim cimxml_adapter TavraAdapter wsman_adapter
            context_handler legacy_security repository_provider indsub_provider serverprofile_provider
            setupweb_provider wsdlweb_provider)
    if(TARGET ${t})
      add_dependencies(xmlsim_EndToEndTest ${t})
      add_dependencies(xmlsim_LsmcliEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL xmlsim_add_end_to_end_dependencies)
