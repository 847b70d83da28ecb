# The tests of who reaches the administration sites: the end-to-end test
# against the real server on the shipped configuration, the browser walk
# and the crawl of every link each role is shown, once with each security
# manager. Included by the folder's
# CMakeLists.txt.
if(QUMO_TESTS)
  function(setupweb_access_test_links)
    if(TARGET setupweb_AdminAccessEndToEndTest AND TARGET qumo)
      target_link_libraries(setupweb_AdminAccessEndToEndTest PRIVATE CimomCore)
      target_include_directories(setupweb_AdminAccessEndToEndTest PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
      # The toolkit manager's test provider carries the CIM-XML road to the
      # user and role changes.
      foreach(t ${SETUPWEB_SERVER_TARGETS} kestotestuserprovider)
        if(TARGET ${t})
          add_dependencies(setupweb_AdminAccessEndToEndTest ${t})
        endif()
      endforeach()
    endif()
  endfunction()
  cmake_language(DEFER CALL setupweb_access_test_links)

  if(TARGET qumo)
    # access: the browser walk of who reaches what; links: every link each
    # role is shown, opened as that role.
    foreach(walk access:admin_access_browser_test links:link_crawl_walk)
      string(REPLACE ":" ";" parts ${walk})
      list(GET parts 0 name)
      list(GET parts 1 script)
      foreach(plugin legacy_security kesto_security)
        add_test(NAME setupweb_browser_${name}_${plugin}
                 COMMAND /usr/bin/python3 ${SETUPWEB_DIR}/test/browser/${script}.py
                         --qumo $<TARGET_FILE:qumo> --source ${CMAKE_SOURCE_DIR}
                         --build ${CMAKE_BINARY_DIR} --security ${plugin})
        set_tests_properties(setupweb_browser_${name}_${plugin} PROPERTIES TIMEOUT 600
          ENVIRONMENT "QUMO_BUILD_DIR=${CMAKE_BINARY_DIR};LSAN_OPTIONS=${QUMO_LSAN_OPTIONS};UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
        qumo_set_test_cost(setupweb_browser_${name}_${plugin})
      endforeach()
    endforeach()
  endif()
endif()
