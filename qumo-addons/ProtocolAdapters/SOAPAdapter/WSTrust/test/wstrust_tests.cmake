# The WS-Trust tests and the security manager they drive the token service
# through: a shared library loaded by name, linked into the tests so that
# loading it finds the copy already in the process. Never installed.
add_library(wstrust_test_security SHARED ${CMAKE_CURRENT_LIST_DIR}/WSTrustTestSecurity.cpp
  ${WST_KESTO_DIR}/QumoChoiceCredential.cpp)
target_include_directories(wstrust_test_security PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${WST_KESTO_DIR})
target_link_libraries(wstrust_test_security PUBLIC WexaUtilities dv_platform dv_zedavu)
qumo_folder_tests(wst ${WST_DIR} LIBS wstrust_adapter_core wstrust_test_security)
# The end-to-end test starts the real server, which loads the plug-in, the
# test security manager and the server's own plug-ins.
if(TARGET qumo AND TARGET wst_WSTrustEndToEndTest)
  add_dependencies(wst_WSTrustEndToEndTest qumo wsman_adapter wstrust_adapter wstrust_test_security)
  if(TARGET kesto_security)
    # The Kesto security manager, its test provider and its directory fixture.
    add_dependencies(wst_WSTrustEndToEndTest kesto_security TlsBridge kestotestuserprovider cimxml_adapter)
    target_include_directories(wst_WSTrustEndToEndTest PRIVATE ${WST_DIR}/../../../SecurityPlugins/Kesto/test)
  endif()
  set(WST_WXN_DIR ${WST_DIR}/../../../../cimom/WexaServices/WexaUtilities)
  set(WST_CIMOM_DIR ${WST_DIR}/../../../../cimom/WexaServices/Cimom)
  target_include_directories(wst_WSTrustEndToEndTest PRIVATE ${WST_WXN_DIR}/test ${WST_WXN_DIR}/net/test
    ${WST_WXN_DIR}/Security/test ${WST_CIMOM_DIR}/test ${WST_CIMOM_DIR}/ProtocolAdapter/Common/test)
  target_link_libraries(wst_WSTrustEndToEndTest PRIVATE CimomCore)
endif()
