# libFuzzer target for the HTTP adapter input: the framing decisions and the
# plain and chunked body readers on any request; configured by
# scripts/build-fuzz.
add_executable(fuzz_http_adapter_input ${CMAKE_CURRENT_LIST_DIR}/fuzz_http_adapter_input.cpp)
target_link_libraries(fuzz_http_adapter_input PRIVATE adapter_common)
target_include_directories(fuzz_http_adapter_input PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../test)
target_compile_options(fuzz_http_adapter_input PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_http_adapter_input PRIVATE -fsanitize=fuzzer)
