# The native test provider (a plug-in of the server's own model) and the
# end-to-end test that serves it directly and handed to the bridge.
qumo_plugin(TirsaNativeTestProvider SOURCES ${TP_DIR}/test/native/NativeTestProvider.cpp
            LIBS QUMOProviderFramework)
if(QUMO_FUZZ)
  target_compile_options(TirsaNativeTestProvider PRIVATE -fno-sanitize=fuzzer-no-link)
endif()

qumo_test(tirsaprov_TirsaNativeEndToEndTest SOURCES ${TP_DIR}/test/TirsaNativeEndToEndTest.cpp
          LIBS CimomCore)
target_include_directories(tirsaprov_TirsaNativeEndToEndTest PRIVATE
  ${TP_DIR}/test/native
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
function(tirsaprov_add_native_end_to_end_dependencies)
  foreach(t qumo QUMO_oopp TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider
            TirsaNativeTestProvider TirsaLegacyObserverTest cimxml_adapter context_handler legacy_security TlsBridge
            repository_provider indsub_provider serverprofile_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaNativeEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_native_end_to_end_dependencies)

# The legacy subscriber inside the server: an adapter that registers
# observers through the server's own client.
qumo_plugin(TirsaLegacyObserverTest SOURCES ${TP_DIR}/test/legacy/LegacyObserverPlugin.cpp
            LIBS WexaUtilities)
target_include_directories(TirsaLegacyObserverTest PRIVATE
                           ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/FrontEndPluginManager)
if(QUMO_FUZZ)
  target_compile_options(TirsaLegacyObserverTest PRIVATE -fno-sanitize=fuzzer-no-link)
endif()

qumo_test(tirsaprov_TirsaLegacyObserverEndToEndTest
          SOURCES ${TP_DIR}/test/TirsaLegacyObserverEndToEndTest.cpp LIBS CimomCore)
target_include_directories(tirsaprov_TirsaLegacyObserverEndToEndTest PRIVATE
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
function(tirsaprov_add_legacy_observer_dependencies)
  foreach(t qumo TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider TirsaLegacyObserverTest
            cimxml_adapter context_handler legacy_security repository_provider indsub_provider
            serverprofile_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaLegacyObserverEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_legacy_observer_dependencies)

qumo_test(tirsaprov_TirsaProfileEndToEndTest SOURCES ${TP_DIR}/test/TirsaProfileEndToEndTest.cpp LIBS CimomCore)
target_include_directories(tirsaprov_TirsaProfileEndToEndTest PRIVATE
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
function(tirsaprov_add_profile_dependencies)
  foreach(t qumo TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider cimxml_adapter
            context_handler legacy_security repository_provider indsub_provider serverprofile_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaProfileEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_profile_dependencies)

qumo_test(tirsaprov_TirsaNativeSessionEndToEndTest SOURCES ${TP_DIR}/test/TirsaNativeSessionEndToEndTest.cpp
          LIBS CimomCore)
target_include_directories(tirsaprov_TirsaNativeSessionEndToEndTest PRIVATE
  ${TP_DIR}/test/native
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
function(tirsaprov_add_native_session_dependencies)
  foreach(t qumo QUMO_oopp TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider TirsaNativeTestProvider
            cimxml_adapter context_handler legacy_security repository_provider indsub_provider serverprofile_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaNativeSessionEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_native_session_dependencies)

qumo_test(tirsaprov_TirsaFilterImportEndToEndTest SOURCES ${TP_DIR}/test/TirsaFilterImportEndToEndTest.cpp LIBS CimomCore)
target_include_directories(tirsaprov_TirsaFilterImportEndToEndTest PRIVATE
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/SMISIndications/test/e2e
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test
  ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
function(tirsaprov_add_filter_import_dependencies)
  foreach(t qumo TirsaProvider TirsaOoppTestProvider TirsaFrameworkTestProvider cimxml_adapter
            context_handler legacy_security repository_provider indsub_provider serverprofile_provider)
    if(TARGET ${t})
      add_dependencies(tirsaprov_TirsaFilterImportEndToEndTest ${t})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tirsaprov_add_filter_import_dependencies)
