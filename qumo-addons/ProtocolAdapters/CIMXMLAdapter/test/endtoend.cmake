# The end-to-end tests start the real server, which loads the adapter
# plug-in and the test provider; they share the server tests' helpers,
# which see the server core's headers.
if(TARGET qumo)
  list(APPEND CXA_TEST_DEPENDS qumo)
  function(cxa_link_end_to_end_tests)
    foreach(test cxa_CIMXMLEndToEndTest cxa_CIMXMLPulledEndToEndTest
                 cxa_CIMXMLConnectionEndToEndTest cxa_CIMXMLLargeAnswerEndToEndTest)
      if(TARGET ${test})
        target_link_libraries(${test} PRIVATE CimomCore)
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER CALL cxa_link_end_to_end_tests)
endif()
