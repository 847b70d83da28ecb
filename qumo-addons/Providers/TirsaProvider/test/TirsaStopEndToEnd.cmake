# A stop of the real server while the test provider's own thread raises
# indications, to a listener of the test's own.
qumo_test(tirsaprov_TirsaStopEndToEndTest SOURCES ${TP_DIR}/test/TirsaStopEndToEndTest.cpp LIBS CimomCore)
target_include_directories(tirsaprov_TirsaStopEndToEndTest PRIVATE
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/SMISIndications/test/e2e)
function(tirsaprov_add_stop_end_to_end_dependencies)
  foreach(t qumo QUMO_oopp TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider cimxml_adapter
            context_handler legacy_security TlsBridge repository_provider indsub_provider serverprofile_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaStopEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_stop_end_to_end_dependencies)
