# The provider library of the in-process request tests, loaded through
# registration files, which is also their security plug-in; the request
# tests audit through the test context handler.
qumo_plugin(ppmrequesttestprovider SOURCES ${CMAKE_CURRENT_LIST_DIR}/RequestTestProviderLibrary.cpp
            LIBS WexaUtilities)
target_include_directories(ppmrequesttestprovider PRIVATE ${WXN_PLUGIN_DIR}/test)
function(ppm_request_test_dependencies)
  foreach(t wxn_ProviderRequestTest wxn_ProviderTransactionTest wxn_MultiResponseCollectorTest)
    if(TARGET ${t})
      add_dependencies(${t} ppmrequesttestprovider testcontexthandler)
      target_include_directories(${t} PRIVATE ${WXN_PLUGIN_DIR}/test)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL ppm_request_test_dependencies)
