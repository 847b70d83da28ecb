# The listener's test loads the test security plug-in by name.
if(TARGET wxn_WXNHTTPServerListenerTest AND TARGET testsecurityplugin)
  add_dependencies(wxn_WXNHTTPServerListenerTest testsecurityplugin)
endif()
