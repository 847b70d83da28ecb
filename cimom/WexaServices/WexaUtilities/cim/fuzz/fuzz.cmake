# libFuzzer target for the CIM-XML reader; configured by scripts/build-fuzz.
add_executable(fuzz_cimxml_reader ${CMAKE_CURRENT_LIST_DIR}/fuzz_cimxml_reader.cpp)
target_link_libraries(fuzz_cimxml_reader PRIVATE WexaUtilities)
target_compile_options(fuzz_cimxml_reader PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_cimxml_reader PRIVATE -fsanitize=fuzzer)
