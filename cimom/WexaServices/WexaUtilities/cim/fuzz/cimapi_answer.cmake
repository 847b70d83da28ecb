# libFuzzer target for the CIM-XML client's reading of a server's answer
# (head, framing, CIM-XML method responses); configured by
# scripts/build-fuzz.
add_executable(fuzz_cimapi_answer ${CMAKE_CURRENT_LIST_DIR}/fuzz_cimapi_answer.cpp)
target_link_libraries(fuzz_cimapi_answer PRIVATE WexaUtilities)
target_compile_options(fuzz_cimapi_answer PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_cimapi_answer PRIVATE -fsanitize=fuzzer)
