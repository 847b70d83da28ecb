# The indication writer's end-to-end test runs the real server as the
# client's end-to-end tests do, with the same helpers.
function(indication_export_end_to_end_links)
  set(t wxn_IndicationExportEndToEndTest)
  set(cimom ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom)
  if(TARGET ${t} AND TARGET qumo AND TARGET cxtestprovider)
    add_dependencies(${t} qumo cimxml_adapter cxtestprovider testcontexthandler)
    target_link_libraries(${t} PRIVATE CimomCore)
    target_include_directories(${t} PRIVATE ${cimom}/test ${cimom}/ProtocolAdapter/Common/test
                               ${cimom}/../WexaUtilities/test ${cimom}/Plugin/test
                               ${cimom}/../ProviderUtilities/test)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL indication_export_end_to_end_links)
