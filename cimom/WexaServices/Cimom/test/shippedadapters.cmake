# The end-to-end tests that run the shipped configuration need its protocol
# adapters, which are built further on in the tree.
function(cimom_shipped_adapters_depend)
  foreach(test cimom_QumoExpectContinueEndToEndTest cimom_QumoShippedKeyBindingsEndToEndTest
               cimom_QumoShippedEmptyValuesEndToEndTest cimom_QumoShippedIntrinsicParametersEndToEndTest
               cimom_QumoShippedReferencesEndToEndTest
               cimom_QumoShippedRequestChecksEndToEndTest cimom_QumoShippedSignedNumbersEndToEndTest
               cimom_QumoStartRequestsEndToEndTest)
    foreach(plugin TavraAdapter wsman_adapter)
      if(TARGET ${test} AND TARGET ${plugin})
        add_dependencies(${test} ${plugin})
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cimom_shipped_adapters_depend)
