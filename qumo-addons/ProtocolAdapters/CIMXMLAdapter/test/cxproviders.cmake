# The provider plug-ins of the adapter's tests and of the CIM-XML benchmark,
# each with its registration file beside its source; never installed.
set(CXA_TEST_FRAGMENT_DIR ${CMAKE_CURRENT_LIST_DIR})
qumo_plugin(cxtestprovider SOURCES ${CXA_TEST_FRAGMENT_DIR}/provider/CxTestProvider.cpp
            LIBS WexaUtilities)
qumo_plugin(cxbenchprovider SOURCES ${CXA_TEST_FRAGMENT_DIR}/provider/CxBenchProvider.cpp
            LIBS WexaUtilities)
# The delivery tests serve CIM_IndicationService through the provider
# library of the in-process request tests and consult the test context
# handler.
list(APPEND CXA_TEST_DEPENDS cxtestprovider cxbenchprovider ppmrequesttestprovider
     testcontexthandler)
# Every test of the folder sees the provider and plug-in test helpers; the
# tests are defined after this fragment is read.
function(cxa_add_test_includes)
  file(GLOB cxa_tests CONFIGURE_DEPENDS ${CXA_TEST_FRAGMENT_DIR}/*Test.cpp)
  foreach(src ${cxa_tests})
    get_filename_component(name ${src} NAME_WE)
    if(TARGET cxa_${name})
      target_include_directories(cxa_${name} PRIVATE ${CXA_CIMOM_DIR}/Plugin/test
                                 ${CXA_CIMOM_DIR}/../ProviderUtilities/test)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL cxa_add_test_includes)
