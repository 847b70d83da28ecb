# The LDAP, certificate-store, OS-login and GSS pages of the administration
# site and their management calls. Included by the folder's CMakeLists.txt,
# which builds the units into setupweb_core and the test/*Test.cpp programs.
set(SETUPWEB_ADMIN_SECURITY_SOURCES
  ${SETUPWEB_DIR}/QumoConfigCertificates.cpp
  ${SETUPWEB_DIR}/QumoConfigGSS.cpp
  ${SETUPWEB_DIR}/QumoConfigLdap.cpp
  ${SETUPWEB_DIR}/QumoConfigOSLogin.cpp
  ${SETUPWEB_DIR}/QumoConfigRoleMapping.cpp)

if(QUMO_TESTS)
  # The end-to-end test runs the real server with the toolkit plug-in, its
  # test provider, and the directory server and PAM and NSS wrappers of that
  # plug-in's tests.
  function(setupweb_admin_security_test_links)
    set(t setupweb_QumoConfigSecurityEndToEndTest)
    if(TARGET ${t} AND TARGET qumo)
      target_link_libraries(${t} PRIVATE CimomCore)
      target_include_directories(${t} PRIVATE
        ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test
        ${CMAKE_SOURCE_DIR}/qumo-addons/SecurityPlugins/Kesto/test
        ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/Security/test)
      foreach(d qumo setupweb_provider kesto_security legacy_security context_handler cimxml_adapter
                repository_provider TlsBridge kestotestuserprovider)
        if(TARGET ${d})
          add_dependencies(${t} ${d})
        endif()
      endforeach()
    endif()
  endfunction()
  cmake_language(DEFER CALL setupweb_admin_security_test_links)
endif()
