# The security plug-in of the request-authentication tests.
qumo_plugin(testauthsecurityplugin SOURCES ${CMAKE_CURRENT_LIST_DIR}/AuthTestSecurityPlugin.cpp
            LIBS WexaUtilities)
foreach(t wxn_AuthenticationHelperTest wxn_AuthenticationHelperSchemesTest
          wxn_AuthenticationHelperEndToEndTest wxn_IPFilterEndToEndTest)
  if(TARGET ${t})
    add_dependencies(${t} testauthsecurityplugin)
  endif()
endforeach()
