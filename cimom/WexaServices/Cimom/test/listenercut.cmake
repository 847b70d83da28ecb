# The library that the listener-loss test preloads into the real server.
qumo_plugin(qumotestlistenercut SOURCES ${CIMOM_DIR}/test/listener_cut_preload.cpp)
if(TARGET cimom_QumoListenerLossEndToEndTest)
  add_dependencies(cimom_QumoListenerLossEndToEndTest qumotestlistenercut)
endif()
