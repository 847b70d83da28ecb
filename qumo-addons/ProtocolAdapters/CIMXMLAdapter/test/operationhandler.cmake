# The operation-object tests run the adapter's operations against the real
# operation handler, over the handler tests' provider and security plug-in
# and their registrations. Tests are defined after this fragment is read, so
# the links are made at the end of the folder.
set(CXA_OH_DIR ${CXA_CIMOM_DIR}/OperationHandler)
list(APPEND CXA_TEST_DEPENDS ohtestproviders testcontexthandler)
function(cxa_add_operation_handler_links)
  file(GLOB cxa_op_tests CONFIGURE_DEPENDS ${CXA_DIR}/test/*OperationTest.cpp
       ${CXA_DIR}/test/IntrinsicOperation*Test.cpp)
  foreach(src ${cxa_op_tests})
    get_filename_component(name ${src} NAME_WE)
    if(TARGET cxa_${name})
      target_link_libraries(cxa_${name} PRIVATE OperationHandlerCore)
      target_compile_definitions(cxa_${name} PRIVATE
                                 OH_PLUGIN_DIR="$<TARGET_FILE_DIR:ohtestproviders>")
      target_include_directories(cxa_${name} PRIVATE ${CXA_OH_DIR}/test
                                 ${CXA_CIMOM_DIR}/Plugin/test
                                 ${CXA_CIMOM_DIR}/../ProviderUtilities/test)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL cxa_add_operation_handler_links)
