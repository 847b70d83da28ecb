# libFuzzer target for the statement parser (with class resolution over an
# in-memory class repository, and execution over in-memory instances);
# configured by scripts/build-fuzz.
add_executable(fuzz_wxnql_parser ${CMAKE_CURRENT_LIST_DIR}/fuzz_wxnql_parser.cpp)
target_include_directories(fuzz_wxnql_parser PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../test
                           ${CMAKE_CURRENT_LIST_DIR}/../../../WexaUtilities/fuzz)
target_link_libraries(fuzz_wxnql_parser PRIVATE WXNQL)
target_compile_options(fuzz_wxnql_parser PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_wxnql_parser PRIVATE -fsanitize=fuzzer)
