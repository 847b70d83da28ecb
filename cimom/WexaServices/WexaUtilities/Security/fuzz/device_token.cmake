# libFuzzer target of the login device token as the server reads it: a
# Cookie field's value through the cookie reader, each cookie's value
# through the token's check; configured by scripts/build-fuzz. Seeds in
# device_token_seeds/.
add_executable(fuzz_device_token ${CMAKE_CURRENT_LIST_DIR}/fuzz_device_token.cpp)
target_link_libraries(fuzz_device_token PRIVATE WexaUtilities)
target_compile_options(fuzz_device_token PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_device_token PRIVATE -fsanitize=fuzzer)
if(QUMO_TESTS)
  add_test(NAME fuzz_device_token.Seeds
           COMMAND fuzz_device_token -runs=0 ${CMAKE_CURRENT_LIST_DIR}/device_token_seeds)
endif()
