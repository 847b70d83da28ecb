# libFuzzer target of the server-side protocol session: one incoming
# connection's bytes through the receiver, the responders and the session.
# Its target sessions come from the object layer's test support.
if(TARGET tirsa_api_testsupport)
  add_executable(fuzz_oopp_session ${CMAKE_CURRENT_LIST_DIR}/fuzz_oopp_session.cpp)
  target_link_libraries(fuzz_oopp_session PRIVATE VantorTirsa4Oopp tirsa_api_testsupport)
  target_compile_options(fuzz_oopp_session PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_oopp_session PRIVATE -fsanitize=fuzzer)
endif()
