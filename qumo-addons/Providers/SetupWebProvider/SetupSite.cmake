# The storage-system setup site of the setup web provider: its units, and
# its end-to-end and browser tests against the real server. Included by
# the folder's CMakeLists.txt, which builds the units into setupweb_core
# and the test/*Test.cpp programs.
set(SETUPWEB_SETUP_SOURCES
  ${SETUPWEB_DIR}/CIMOMDirectoryHelper.cpp
  ${SETUPWEB_DIR}/CIMOMI18N.cpp
  ${SETUPWEB_DIR}/CIMOMPersistenceHelper.cpp
  ${SETUPWEB_DIR}/CIMOMSecurityHelper.cpp
  ${SETUPWEB_DIR}/CIMOMSetup.cpp
  ${SETUPWEB_DIR}/CIMOMSetupAccess.cpp
  ${SETUPWEB_DIR}/CIMOMSetupHtmlHelper.cpp
  ${SETUPWEB_DIR}/CIMOMSetupPorts.cpp
  ${SETUPWEB_DIR}/CIMOMSetupShell.cpp)
# Further pages of the site, each fragment appending to the list above.
include(${SETUPWEB_DIR}/SetupSiteStorage.cmake OPTIONAL)
include(${SETUPWEB_DIR}/SetupSiteCertificates.cmake OPTIONAL)

if(QUMO_TESTS)
  # What the server of the shipped configuration loads.
  set(SETUPWEB_SERVER_TARGETS qumo setupweb_provider legacy_security kesto_security
      context_handler TlsBridge cimxml_adapter shutdown bexl_logdest serverprofile_provider
      repository_provider indsub_provider wsdlweb_provider)
  function(setupweb_setup_test_links)
    foreach(t CIMOMI18NTest CIMOMSetupPortsTest CIMOMSetupShellTest)
      if(TARGET setupweb_${t})
        target_include_directories(setupweb_${t} PRIVATE
                                   ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/Security/test)
      endif()
    endforeach()
    if(TARGET setupweb_SetupSiteEndToEndTest AND TARGET qumo)
      target_link_libraries(setupweb_SetupSiteEndToEndTest PRIVATE CimomCore)
      target_include_directories(setupweb_SetupSiteEndToEndTest PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
      foreach(t ${SETUPWEB_SERVER_TARGETS})
        if(TARGET ${t})
          add_dependencies(setupweb_SetupSiteEndToEndTest ${t})
        endif()
      endforeach()
    endif()
  endfunction()
  cmake_language(DEFER CALL setupweb_setup_test_links)

  # The browser tests: headless Chromium through Selenium (Debian's python3
  # with python3-selenium, chromedriver on the PATH), one browser per run,
  # once with each security manager.
  if(TARGET qumo)
    qumo_program(setupweb_accounts_dump SOURCES ${SETUPWEB_DIR}/test/browser/AccountsFileDump.cpp
                 LIBS WexaUtilities dv_zedavu dv_platform)
    add_custom_target(setupweb_browser_deps ALL DEPENDS setupweb_accounts_dump)
    foreach(t ${SETUPWEB_SERVER_TARGETS})
      if(TARGET ${t})
        add_dependencies(setupweb_browser_deps ${t})
      endif()
    endforeach()
    foreach(plugin legacy_security kesto_security)
      add_test(NAME setupweb_browser_${plugin}
               COMMAND /usr/bin/python3 ${SETUPWEB_DIR}/test/browser/setupweb_browser_test.py
                       --qumo $<TARGET_FILE:qumo> --source ${CMAKE_SOURCE_DIR}
                       --build ${CMAKE_BINARY_DIR} --security ${plugin}
                       --accounts-dump $<TARGET_FILE:setupweb_accounts_dump>)
      set_tests_properties(setupweb_browser_${plugin} PROPERTIES TIMEOUT 900
        ENVIRONMENT "QUMO_BUILD_DIR=${CMAKE_BINARY_DIR};LSAN_OPTIONS=${QUMO_LSAN_OPTIONS};UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
      qumo_set_test_cost(setupweb_browser_${plugin})
    endforeach()
    # The harness's own test: a library preloaded into a server commits a
    # fault at exit; built to recover from its report where the sanitizer
    # is asked to.
    add_library(setupweb_planted_fault MODULE ${SETUPWEB_DIR}/test/browser/PlantedFault.cpp)
    target_compile_options(setupweb_planted_fault PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
    if(QUMO_SANITIZE MATCHES "address")
      target_compile_options(setupweb_planted_fault PRIVATE -fsanitize-recover=address)
    endif()
    add_dependencies(setupweb_browser_deps setupweb_planted_fault)
    add_test(NAME setupweb_browser_harness
             COMMAND /usr/bin/python3 ${SETUPWEB_DIR}/test/browser/harness_reports_test.py
                     --qumo $<TARGET_FILE:qumo> --source ${CMAKE_SOURCE_DIR}
                     --build ${CMAKE_BINARY_DIR} --security legacy_security
                     --plant $<TARGET_FILE:setupweb_planted_fault>)
    set_tests_properties(setupweb_browser_harness PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77
      ENVIRONMENT "QUMO_BUILD_DIR=${CMAKE_BINARY_DIR};LSAN_OPTIONS=${QUMO_LSAN_OPTIONS};UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    qumo_set_test_cost(setupweb_browser_harness)
  endif()
endif()
