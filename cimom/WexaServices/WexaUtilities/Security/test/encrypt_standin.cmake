# The cipher's test without an adapter cipher loads the stand-in TLS
# adapter, which tlsbridgestandin.cmake defines.
function(encrypt_test_needs_standin)
  if(TARGET wxn_EncryptWithoutAdapterTest AND TARGET tlsbridgestandin)
    add_dependencies(wxn_EncryptWithoutAdapterTest tlsbridgestandin)
  endif()
endfunction()
cmake_language(DEFER CALL encrypt_test_needs_standin)
