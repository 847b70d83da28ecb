# The key tool's test without certificate objects loads the stand-in TLS
# adapter, which the Security tests' fragment defines later.
function(keytool_test_needs_standin)
  if(TARGET wxn_WXNSSLKeyToolWithoutAdapterTest AND TARGET tlsbridgestandin)
    add_dependencies(wxn_WXNSSLKeyToolWithoutAdapterTest tlsbridgestandin)
  endif()
endfunction()
cmake_language(DEFER CALL keytool_test_needs_standin)
