# libFuzzer target over the indication export's outside inputs (destination
# text and the listener's answer); configured by scripts/build-fuzz.
add_executable(fuzz_indication_delivery_inputs
               ${CMAKE_CURRENT_LIST_DIR}/fuzz_indication_delivery_inputs.cpp)
target_link_libraries(fuzz_indication_delivery_inputs PRIVATE cimxml_adapter_core)
target_compile_options(fuzz_indication_delivery_inputs PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_indication_delivery_inputs PRIVATE -fsanitize=fuzzer)
