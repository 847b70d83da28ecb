# The bridge against the real server: the test starts qumo with the
# fixtures of test/fixtures, the out-of-process host and the two
# object-layer test providers.
qumo_test(tirsaprov_TirsaEndToEndTest SOURCES ${TP_DIR}/test/TirsaEndToEndTest.cpp LIBS CimomCore)
target_include_directories(tirsaprov_TirsaEndToEndTest PRIVATE
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
# Most of what the server of the test loads is defined after this folder.
function(tirsaprov_add_end_to_end_dependencies)
  foreach(t qumo QUMO_oopp TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider
            cimxml_adapter context_handler legacy_security TlsBridge repository_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_end_to_end_dependencies)
