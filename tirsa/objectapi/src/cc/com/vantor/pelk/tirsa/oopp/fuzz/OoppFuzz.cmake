# libFuzzer target of the protocol's message reader: framing, document
# reading and the conversions a receiver makes. Its fake session comes from
# the object layer's test support.
if(TARGET tirsa_api_testsupport)
  add_executable(fuzz_oopp_message ${OOPP_DIR}/fuzz/fuzz_oopp_message.cpp)
  target_link_libraries(fuzz_oopp_message PRIVATE VantorTirsa4Oopp tirsa_api_testsupport)
  target_compile_options(fuzz_oopp_message PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_oopp_message PRIVATE -fsanitize=fuzzer)
endif()
# libFuzzer target of the responders: a request document through the
# responder it picks, execute and collect, on an in-memory session.
if(TARGET tirsa_api_testsupport)
  add_executable(fuzz_oopp_responders ${OOPP_DIR}/fuzz/fuzz_oopp_responders.cpp)
  target_link_libraries(fuzz_oopp_responders PRIVATE VantorTirsa4Oopp tirsa_api_testsupport)
  target_compile_options(fuzz_oopp_responders PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_oopp_responders PRIVATE -fsanitize=fuzzer)
endif()
# The protocol session's target, in the tests' folder.
include(${OOPP_DIR}/test/fuzz/OoppSessionFuzz.cmake OPTIONAL)
