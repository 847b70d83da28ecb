# The provider plug-in of the adapter's end-to-end tests, with its
# registration file beside its source; never installed. The tests also
# need the server, the CIM-XML adapter (wbemcli reads the same instances
# through it), the TLS plug-in (entity tags are MD5 digests), the CIM-XML
# adapter's writable test provider (REST writes and method calls) and its
# benchmark provider (large feeds).
set(TAV_TEST_FRAGMENT_DIR ${CMAKE_CURRENT_LIST_DIR})
qumo_plugin(tavratestprovider SOURCES ${TAV_TEST_FRAGMENT_DIR}/provider/TvTestProvider.cpp
            LIBS WexaUtilities)
# The instance-holder of the CIM-XML adapter's test providers serves this one too.
target_include_directories(tavratestprovider PRIVATE ${TAV_TEST_FRAGMENT_DIR}/provider
                           ${TAV_TEST_FRAGMENT_DIR}/../../CIMXMLAdapter/test/provider)
list(APPEND TAV_TEST_DEPENDS tavratestprovider)
foreach(target qumo cimxml_adapter TlsBridge cxtestprovider cxbenchprovider)
  if(TARGET ${target})
    list(APPEND TAV_TEST_DEPENDS ${target})
  endif()
endforeach()
