# The support pages ("/QumoDebug"), the resource-usage and the utility-log
# pages of the setup web provider, and their tests. Included by the
# folder's CMakeLists.txt, which builds the units into setupweb_core and
# the test/*Test.cpp programs.
set(SETUPWEB_SUPPORT_SOURCES
  ${SETUPWEB_DIR}/CIMOMDebug.cpp
  ${SETUPWEB_DIR}/CIMOMDebugControl.cpp
  ${SETUPWEB_DIR}/CIMOMDebugDigestHider.cpp
  ${SETUPWEB_DIR}/CIMOMDebugLogs.cpp
  ${SETUPWEB_DIR}/CIMOMDebugQuery.cpp
  ${SETUPWEB_DIR}/CIMOMMemUsage.cpp
  ${SETUPWEB_DIR}/CIMOMUtilityLog.cpp)

if(QUMO_TESTS)
  function(setupweb_support_test_links)
    if(TARGET setupweb_CIMOMDebugPagesTest)
      target_include_directories(setupweb_CIMOMDebugPagesTest PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/Security/test)
    endif()
    if(TARGET setupweb_CIMOMDebugEndToEndTest AND TARGET qumo)
      target_link_libraries(setupweb_CIMOMDebugEndToEndTest PRIVATE CimomCore)
      target_include_directories(setupweb_CIMOMDebugEndToEndTest PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
      foreach(t ${SETUPWEB_SERVER_TARGETS})
        if(TARGET ${t})
          add_dependencies(setupweb_CIMOMDebugEndToEndTest ${t})
        endif()
      endforeach()
    endif()
  endfunction()
  cmake_language(DEFER CALL setupweb_support_test_links)
endif()
