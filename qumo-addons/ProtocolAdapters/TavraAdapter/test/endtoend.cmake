# The end-to-end test starts the real server, which loads both adapters and
# the test provider; it shares the server tests' helpers, which see the
# server core's headers. The large feed's test serves the CIM-XML adapter's
# benchmark provider as that adapter's large-answer test does.
if(TARGET qumo)
  set(TAV_CXBENCH_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../../CIMXMLAdapter/test/provider)
  function(tav_link_end_to_end_tests)
    foreach(test tavra_TavraEndToEndTest tavra_TavraLargeFeedEndToEndTest)
      if(TARGET ${test})
        target_link_libraries(${test} PRIVATE CimomCore)
      endif()
    endforeach()
    if(TARGET tavra_TavraLargeFeedEndToEndTest)
      target_include_directories(tavra_TavraLargeFeedEndToEndTest PRIVATE ${TAV_CXBENCH_SUPPORT_DIR})
    endif()
  endfunction()
  cmake_language(DEFER CALL tav_link_end_to_end_tests)
endif()
# The shipped configuration's test runs the shipped providers and the
# simulated array's bridge, most of them defined after this folder.
function(tav_add_shipped_dependencies)
  if(TARGET tavra_TavraShippedEndToEndTest)
    target_link_libraries(tavra_TavraShippedEndToEndTest PRIVATE CimomCore)
    foreach(t qumo cimxml_adapter wsman_adapter TavraAdapter legacy_security context_handler TlsBridge
              serverprofile_provider repository_provider indsub_provider TirsaProvider TirsaXmlSim QUMO_oopp)
      if(TARGET ${t})
        add_dependencies(tavra_TavraShippedEndToEndTest ${t})
      endif()
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tav_add_shipped_dependencies)
