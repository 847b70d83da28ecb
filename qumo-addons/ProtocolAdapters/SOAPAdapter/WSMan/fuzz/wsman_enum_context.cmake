# libFuzzer target over the reading of a client's EnumerationContext text;
# configured by scripts/build-fuzz.
add_executable(fuzz_wsman_enum_context ${CMAKE_CURRENT_LIST_DIR}/fuzz_wsman_enum_context.cpp)
target_link_libraries(fuzz_wsman_enum_context PRIVATE wsman_adapter_core)
target_compile_options(fuzz_wsman_enum_context PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_wsman_enum_context PRIVATE -fsanitize=fuzzer)
