# The logging, settings and client IP filter pages of the administration
# site. Included by the folder's CMakeLists.txt, which builds the units into
# setupweb_core and the test/*Test.cpp programs.
set(SETUPWEB_ADMIN_SETTINGS_SOURCES
  ${SETUPWEB_DIR}/QumoConfigIPFilter.cpp
  ${SETUPWEB_DIR}/QumoConfigLogging.cpp
  ${SETUPWEB_DIR}/QumoConfigSettings.cpp)

if(QUMO_TESTS)
  function(setupweb_admin_settings_test_links)
    if(TARGET setupweb_QumoConfigSettingsPagesTest)
      target_include_directories(setupweb_QumoConfigSettingsPagesTest PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/Security/test)
      # The IP filter database is written with the TLS adapter's entropy.
      add_dependencies(setupweb_QumoConfigSettingsPagesTest TlsBridge)
    endif()
    if(TARGET setupweb_QumoConfigSettingsEndToEndTest AND TARGET qumo)
      target_link_libraries(setupweb_QumoConfigSettingsEndToEndTest PRIVATE CimomCore)
      target_include_directories(setupweb_QumoConfigSettingsEndToEndTest PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
      # What the server of the shipped configuration loads (SetupSite.cmake).
      foreach(t ${SETUPWEB_SERVER_TARGETS})
        if(TARGET ${t})
          add_dependencies(setupweb_QumoConfigSettingsEndToEndTest ${t})
        endif()
      endforeach()
    endif()
  endfunction()
  cmake_language(DEFER CALL setupweb_admin_settings_test_links)
endif()
