# libFuzzer target over the JSON request body parser: reading, the value
# tree and its translation into the Atom request model; configured by
# scripts/build-fuzz.
# Seeds in json_corpus/, names in tavra_json.dict.
add_executable(fuzz_tavra_json ${CMAKE_CURRENT_LIST_DIR}/fuzz_tavra_json.cpp)
target_link_libraries(fuzz_tavra_json PRIVATE tavra_adapter_core)
target_compile_options(fuzz_tavra_json PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_tavra_json PRIVATE -fsanitize=fuzzer)
