# The indication manager over an in-process session of the out-of-process
# test provider.
qumo_test(tirsaprov_IndicationTest SOURCES ${TP_DIR}/test/IndicationTest.cpp LIBS tirsaprov_core)
target_include_directories(tirsaprov_IndicationTest PRIVATE
                           ${CMAKE_SOURCE_DIR}/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/oopp/test/provider)
add_dependencies(tirsaprov_IndicationTest TirsaOoppTestProvider)

# Indications through the bridge in the real server, to a listener of the
# test's own; and a stop of the server while the test provider's own thread
# raises them.
foreach(e2e TirsaIndicationEndToEndTest TirsaStopEndToEndTest)
  qumo_test(tirsaprov_${e2e} SOURCES ${TP_DIR}/test/${e2e}.cpp LIBS CimomCore)
  target_include_directories(tirsaprov_${e2e} PRIVATE
    ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
    ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
    ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test
    ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/SMISIndications/test/e2e)
endforeach()
function(tirsaprov_add_indication_end_to_end_dependencies)
  foreach(t qumo QUMO_oopp TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider cimxml_adapter
            context_handler legacy_security TlsBridge repository_provider indsub_provider serverprofile_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaIndicationEndToEndTest ${t})
      add_dependencies(tirsaprov_TirsaStopEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_indication_end_to_end_dependencies)
