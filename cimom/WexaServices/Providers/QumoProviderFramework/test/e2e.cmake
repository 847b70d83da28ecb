# The framework provider of the end-to-end test, loaded by the real server
# from the build's library folder; never installed. The server target
# brings the plug-ins it loads.
qumo_plugin(pfe2eprovider SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e/PfE2eProvider.cpp
            LIBS QUMOProviderFramework)
if(TARGET pf_FrameworkEndToEndTest AND TARGET qumo)
  set(PF_CIMOM_DIR ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom)
  add_dependencies(pf_FrameworkEndToEndTest pfe2eprovider qumo)
  target_link_libraries(pf_FrameworkEndToEndTest PRIVATE CimomCore)
  target_include_directories(pf_FrameworkEndToEndTest PRIVATE ${PF_CIMOM_DIR}/test
    ${PF_CIMOM_DIR}/ProtocolAdapter/Common/test ${PF_CIMOM_DIR}/../WexaUtilities/test)
endif()
if(TARGET pf_FrameworkPluginIndicationTest)
  add_dependencies(pf_FrameworkPluginIndicationTest pfe2eprovider)
  target_link_libraries(pf_FrameworkPluginIndicationTest PRIVATE ${CMAKE_DL_LIBS})
endif()
