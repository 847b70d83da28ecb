# libFuzzer target over the WS-Management parse path: a body through the
# SOAP grammar and the four header parsers, with an in-memory class
# repository; configured by scripts/build-fuzz. Seeds in corpus/.
add_executable(fuzz_wsman_headers ${CMAKE_CURRENT_LIST_DIR}/fuzz_wsman_headers.cpp)
target_link_libraries(fuzz_wsman_headers PRIVATE wsman_adapter_core)
target_include_directories(fuzz_wsman_headers PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../test)
target_compile_options(fuzz_wsman_headers PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_wsman_headers PRIVATE -fsanitize=fuzzer)
