# The query end-to-end test starts the real server, like the other
# end-to-end tests, and shares their helpers, which see the server core.
if(TARGET qumo)
  list(APPEND CXA_TEST_DEPENDS qumo)
  function(cxa_link_query_end_to_end_test)
    if(TARGET cxa_CIMXMLQueryEndToEndTest)
      target_link_libraries(cxa_CIMXMLQueryEndToEndTest PRIVATE CimomCore)
    endif()
  endfunction()
  cmake_language(DEFER CALL cxa_link_query_end_to_end_test)
endif()
