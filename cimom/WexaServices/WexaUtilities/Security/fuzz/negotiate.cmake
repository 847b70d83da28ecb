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
  # Many runs of one long input stay within a bound: what a run logs and
  # what the plug-in records go with it. A small quarantine, so that the
  # memory counted is the memory held.
  add_test(NAME fuzz_negotiate_token.RunsInBoundedMemory
           COMMAND fuzz_negotiate_token -runs=400 -rss_limit_mb=150
                   ${CMAKE_CURRENT_LIST_DIR}/negotiate_seeds/long_token.txt)
  set_tests_properties(fuzz_negotiate_token.RunsInBoundedMemory PROPERTIES
                       ENVIRONMENT "ASAN_OPTIONS=quarantine_size_mb=1" TIMEOUT 600)
  qumo_set_test_cost(fuzz_negotiate_token.RunsInBoundedMemory)
  # libFuzzer stops looking for leaks after every run once a thousand runs
  # kept more than they freed: accepted exchanges, each opening a session,
  # must leave nothing behind for it to keep looking.
  add_test(NAME fuzz_negotiate_token.KeepsLookingForLeaks
           COMMAND fuzz_negotiate_token -runs=1100
                   ${CMAKE_CURRENT_LIST_DIR}/negotiate_seeds/ok.txt
                   ${CMAKE_CURRENT_LIST_DIR}/negotiate_seeds/refused_step.txt)
  set_tests_properties(fuzz_negotiate_token.KeepsLookingForLeaks PROPERTIES
                       FAIL_REGULAR_EXPRESSION "disabled leak detection" TIMEOUT 600)
endif()
