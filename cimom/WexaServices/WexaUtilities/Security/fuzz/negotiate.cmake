# libFuzzer target of the HTTP Negotiate tokens through the request
# authentication, over the tests' security plug-in (so only beside the
# tests); configured by scripts/build-fuzz. Seeds in negotiate_seeds/, which
# the request-authentication tests also run.
if(QUMO_TESTS AND TARGET testauthsecurityplugin)
  add_executable(fuzz_negotiate_token ${CMAKE_CURRENT_LIST_DIR}/fuzz_negotiate_token.cpp)
  target_link_libraries(fuzz_negotiate_token PRIVATE WexaUtilities)
  target_compile_options(fuzz_negotiate_token PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_negotiate_token PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_negotiate_token testauthsecurityplugin)
endif()
