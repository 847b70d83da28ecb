# The stand-in TLS adapter of the loader's tests. It lives in its own
# directory under the adapter's file name and soname; the tests load it by
# path first, so the loader's own load by name finds it already there.
qumo_plugin(tlsbridgestandin SOURCES ${CMAKE_CURRENT_LIST_DIR}/TlsBridgeStandIn.cpp
            LIBS WexaUtilities)
set_target_properties(tlsbridgestandin PROPERTIES
  OUTPUT_NAME TlsBridge
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/standin
  NO_SONAME OFF)
target_link_options(tlsbridgestandin PRIVATE -Wl,-soname,libTlsBridge.so)
if(TARGET wxn_SSLManagerTest)
  add_dependencies(wxn_SSLManagerTest tlsbridgestandin)
endif()

# Digests, random data, ciphers and TLS of this library are done by the TLS
# adapter plug-in, which is loaded at run time: every test of the library
# needs it built. It is defined after this library, hence the deferred call.
function(qumo_wxn_tests_need_tls_adapter dir)
  if(NOT TARGET TlsBridge)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    if(t MATCHES "^wxn_")
      add_dependencies(${t} TlsBridge)
    endif()
  endforeach()
endfunction()
# A deferred call's arguments are expanded when it runs: pass the
# directory as a literal.
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL qumo_wxn_tests_need_tls_adapter [[${CMAKE_CURRENT_SOURCE_DIR}]])")
