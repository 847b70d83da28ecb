# libFuzzer target over the Atom request body parser: the Xerces SAX front
# end and the element parser that builds the request model; configured by
# scripts/build-fuzz.
add_executable(fuzz_tavra_atom ${CMAKE_CURRENT_LIST_DIR}/fuzz_tavra_atom.cpp)
target_link_libraries(fuzz_tavra_atom PRIVATE tavra_adapter_core)
target_compile_options(fuzz_tavra_atom PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_tavra_atom PRIVATE -fsanitize=fuzzer)
