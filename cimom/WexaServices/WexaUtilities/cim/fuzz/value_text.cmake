# libFuzzer target for the shared reader of CIM value texts (every type in
# every protocol's form, and the refusals' words); configured by
# scripts/build-fuzz. Seeds in value_text_corpus/.
add_executable(fuzz_cim_value_text ${CMAKE_CURRENT_LIST_DIR}/fuzz_cim_value_text.cpp)
target_link_libraries(fuzz_cim_value_text PRIVATE WexaUtilities)
target_compile_options(fuzz_cim_value_text PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_cim_value_text PRIVATE -fsanitize=fuzzer)
