# libFuzzer target for the query parser; configured by scripts/build-fuzz.
add_executable(fuzz_wxnql_parser ${CMAKE_CURRENT_LIST_DIR}/fuzz_wxnql_parser.cpp)
target_link_libraries(fuzz_wxnql_parser PRIVATE WXNQL)
target_compile_options(fuzz_wxnql_parser PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_wxnql_parser PRIVATE -fsanitize=fuzzer)
