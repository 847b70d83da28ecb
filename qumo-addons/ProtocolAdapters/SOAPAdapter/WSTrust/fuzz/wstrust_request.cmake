# libFuzzer target over the WS-Trust request path: a body through the SOAP
# grammar, the WS-Trust and WS-Security parsers, the adapter's acceptance
# and validation and the timestamp check; configured by scripts/build-fuzz.
# Seeds in corpus/, names in wstrust_request.dict.
add_executable(fuzz_wstrust_request ${CMAKE_CURRENT_LIST_DIR}/fuzz_wstrust_request.cpp)
target_link_libraries(fuzz_wstrust_request PRIVATE wstrust_adapter_core)
target_include_directories(fuzz_wstrust_request PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../test)
target_compile_options(fuzz_wstrust_request PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_wstrust_request PRIVATE -fsanitize=fuzzer)
