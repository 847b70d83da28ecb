# The provider library of the client indication tests, loaded through
# registration files.
qumo_plugin(citestprovider SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClientIndicationsTestProviderLibrary.cpp
            LIBS WexaUtilities)
target_include_directories(citestprovider PRIVATE ${WXN_PLUGIN_DIR}/test)
function(client_indication_test_dependencies)
  foreach(t wxn_NonNativeRegistrationHandlerTest)
    if(TARGET ${t})
      add_dependencies(${t} citestprovider)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL client_indication_test_dependencies)
