# The out-of-process provider's host killed, restarted, stopped with the
# server and probed by plain peers, all against the real qumo, on the
# end-to-end harness.
qumo_test(tirsaprov_TirsaKillTest SOURCES ${TP_DIR}/test/TirsaKillTest.cpp LIBS CimomCore)
target_include_directories(tirsaprov_TirsaKillTest PRIVATE
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test
  ${CMAKE_SOURCE_DIR}/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/oopp/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/SMISIndications/test/e2e)
# What the server of the test loads is mostly defined after this folder:
# the check runs once the whole tree is read.
function(tirsaprov_add_kill_dependencies)
  foreach(t qumo QUMO_oopp TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider
            cimxml_adapter context_handler legacy_security repository_provider indsub_provider
            serverprofile_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaKillTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_kill_dependencies)
