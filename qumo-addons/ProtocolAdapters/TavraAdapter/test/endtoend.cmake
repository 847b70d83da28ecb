# The end-to-end test starts the real server, which loads both adapters and
# the test provider; it shares the server tests' helpers, which see the
# server core's headers.
if(TARGET qumo)
  function(tav_link_end_to_end_tests)
    if(TARGET tavra_TavraEndToEndTest)
      target_link_libraries(tavra_TavraEndToEndTest PRIVATE CimomCore)
    endif()
  endfunction()
  cmake_language(DEFER CALL tav_link_end_to_end_tests)
endif()
