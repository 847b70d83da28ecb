# libFuzzer target over the "filter" parameter translator: the grammar and
# the CQL rendering; configured by scripts/build-fuzz.
add_executable(fuzz_tavra_filter ${CMAKE_CURRENT_LIST_DIR}/fuzz_tavra_filter.cpp)
target_link_libraries(fuzz_tavra_filter PRIVATE tavra_adapter_core)
target_compile_options(fuzz_tavra_filter PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_tavra_filter PRIVATE -fsanitize=fuzzer)
