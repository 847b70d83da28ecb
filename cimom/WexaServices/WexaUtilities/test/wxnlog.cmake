# Log-destination plug-ins for the facade's loading tests: one with the
# entry, one without.
qumo_plugin(wxnlogtestdest SOURCES ${CMAKE_CURRENT_LIST_DIR}/wxnlog_test_destination.cpp)
target_include_directories(wxnlogtestdest PRIVATE ${WXN_DIR}/log)
qumo_plugin(wxnlogtestnoentry SOURCES ${CMAKE_CURRENT_LIST_DIR}/wxnlog_test_destination.cpp)
target_include_directories(wxnlogtestnoentry PRIVATE ${WXN_DIR}/log)
target_compile_definitions(wxnlogtestnoentry PRIVATE WXNLOG_TEST_NO_ENTRY)
if(TARGET wxn_WXNLogPluginTest)
  add_dependencies(wxn_WXNLogPluginTest wxnlogtestdest wxnlogtestnoentry)
endif()
