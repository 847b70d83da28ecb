# The 100-continue end-to-end test runs the shipped configuration, whose
# protocol adapters are built further on in the tree.
function(cimom_expect_continue_depends)
  foreach(plugin TavraAdapter wsman_adapter)
    if(TARGET ${plugin})
      add_dependencies(cimom_QumoExpectContinueEndToEndTest ${plugin})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cimom_expect_continue_depends)
