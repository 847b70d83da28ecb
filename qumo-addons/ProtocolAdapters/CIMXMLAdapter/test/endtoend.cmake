# The end-to-end tests start the real server, which loads the adapter
# plug-in and the test provider; they share the server tests' helpers,
# which see the server core's headers. The large answer's test serves the
# benchmark provider through the helper beside it.
if(TARGET qumo)
  list(APPEND CXA_TEST_DEPENDS qumo)
  function(cxa_link_end_to_end_tests)
    foreach(test cxa_CIMXMLEndToEndTest cxa_CIMXMLPulledEndToEndTest
                 cxa_CIMXMLConnectionEndToEndTest cxa_CIMXMLLargeAnswerEndToEndTest)
      if(TARGET ${test})
        target_link_libraries(${test} PRIVATE CimomCore)
      endif()
    endforeach()
    if(TARGET cxa_CIMXMLLargeAnswerEndToEndTest)
      target_include_directories(cxa_CIMXMLLargeAnswerEndToEndTest PRIVATE ${CXA_TEST_FRAGMENT_DIR}/provider)
    endif()
  endfunction()
  cmake_language(DEFER CALL cxa_link_end_to_end_tests)
endif()
