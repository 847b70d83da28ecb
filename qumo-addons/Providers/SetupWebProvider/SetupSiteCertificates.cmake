# The certificate pages, the storage provider's settings pages, the
# privileged-user, PSM LUN and storage-processor network pages.
list(APPEND SETUPWEB_SETUP_SOURCES
  ${SETUPWEB_DIR}/CIMOMSetupCertificateForms.cpp
  ${SETUPWEB_DIR}/CIMOMSetupCertificates.cpp
  ${SETUPWEB_DIR}/CIMOMSetupNetwork.cpp
  ${SETUPWEB_DIR}/CIMOMSetupPrivileged.cpp
  ${SETUPWEB_DIR}/CIMOMSetupPsm.cpp
  ${SETUPWEB_DIR}/CIMOMSetupRequest.cpp
  ${SETUPWEB_DIR}/CIMOMSetupUpdate.cpp)

if(QUMO_TESTS)
  function(setupweb_certificate_test_links)
    if(TARGET setupweb_CIMOMSetupPages2Test)
      target_include_directories(setupweb_CIMOMSetupPages2Test PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/Security/test
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/Plugin/test)
      if(TARGET testcontexthandler)
        add_dependencies(setupweb_CIMOMSetupPages2Test testcontexthandler)
      endif()
    endif()
    if(TARGET setupweb_CIMOMSetupCertificateEndToEndTest AND TARGET qumo)
      target_link_libraries(setupweb_CIMOMSetupCertificateEndToEndTest PRIVATE CimomCore)
      target_include_directories(setupweb_CIMOMSetupCertificateEndToEndTest PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
      foreach(t ${SETUPWEB_SERVER_TARGETS})
        if(TARGET ${t})
          add_dependencies(setupweb_CIMOMSetupCertificateEndToEndTest ${t})
        endif()
      endforeach()
    endif()
  endfunction()
  cmake_language(DEFER CALL setupweb_certificate_test_links)
endif()
