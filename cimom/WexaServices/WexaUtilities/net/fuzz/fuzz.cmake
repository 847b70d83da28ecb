# libFuzzer target for the parsers of outside HTTP field text (URL
# decoding, cookies, authentication headers, dates, start lines, token
# text); configured by scripts/build-fuzz.
add_executable(fuzz_http_fields ${CMAKE_CURRENT_LIST_DIR}/fuzz_http_fields.cpp)
target_link_libraries(fuzz_http_fields PRIVATE WexaUtilities)
target_compile_options(fuzz_http_fields PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_http_fields PRIVATE -fsanitize=fuzzer)
