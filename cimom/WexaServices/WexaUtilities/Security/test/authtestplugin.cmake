# The security plug-in of the request-authentication tests.
qumo_plugin(testauthsecurityplugin SOURCES ${CMAKE_CURRENT_LIST_DIR}/AuthTestSecurityPlugin.cpp
            LIBS WexaUtilities)
foreach(t wxn_AuthenticationHelperTest wxn_AuthenticationHelperSchemesTest
          wxn_AuthenticationHelperEndToEndTest wxn_IPFilterEndToEndTest)
  if(TARGET ${t})
    add_dependencies(${t} testauthsecurityplugin)
  endif()
endforeach()
# The Negotiate fuzz target's seeds run as unit inputs.
if(TARGET wxn_AuthenticationHelperTest)
  target_compile_definitions(wxn_AuthenticationHelperTest PRIVATE
                             NEGOTIATE_SEEDS="${CMAKE_CURRENT_LIST_DIR}/../fuzz/negotiate_seeds")
endif()
# The roles-file fuzz target's seeds run as unit inputs.
if(TARGET wxn_RolesFuzzSeedsTest)
  target_compile_definitions(wxn_RolesFuzzSeedsTest PRIVATE
                             ROLES_SEEDS="${CMAKE_CURRENT_LIST_DIR}/../fuzz/roles_seeds"
                             QUMO_SHIPPED_CONFIG="${CMAKE_SOURCE_DIR}/config")
endif()
