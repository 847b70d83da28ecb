# The client's end-to-end tests start the real server with the CIM-XML
# adapter and the adapter's test provider, and load providers into their
# own process too: that test provider, and one that asks for fail-over.
qumo_plugin(cimapifailoverprovider
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/provider/ApiFailoverProvider.cpp LIBS WexaUtilities)
# The server, the adapter and its provider are defined in later folders;
# the links are made once the whole project has been read.
function(cimapi_end_to_end_links)
  set(cimom ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom)
  foreach(t wxn_CIMApiEndToEndTest wxn_CIMApiFailoverEndToEndTest)
    if(TARGET ${t} AND TARGET qumo AND TARGET cxtestprovider)
      add_dependencies(${t} qumo cimxml_adapter cxtestprovider cimapifailoverprovider
                       testcontexthandler)
      # Only for the server tests' helpers, which see the server's headers.
      target_link_libraries(${t} PRIVATE CimomCore)
      target_include_directories(${t} PRIVATE ${cimom}/test
                                 ${cimom}/ProtocolAdapter/Common/test ${cimom}/../WexaUtilities/test
                                 ${cimom}/Plugin/test ${cimom}/../ProviderUtilities/test)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cimapi_end_to_end_links)
