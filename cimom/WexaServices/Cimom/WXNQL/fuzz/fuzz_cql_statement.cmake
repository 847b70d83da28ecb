# libFuzzer target for the filter query statement (validation and matching
# over a small in-memory class repository); configured by scripts/build-fuzz.
add_executable(fuzz_cql_statement ${CMAKE_CURRENT_LIST_DIR}/fuzz_cql_statement.cpp)
target_include_directories(fuzz_cql_statement PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../test
                           ${CMAKE_CURRENT_LIST_DIR}/../../../WexaUtilities/fuzz)
target_link_libraries(fuzz_cql_statement PRIVATE WXNQL)
target_compile_options(fuzz_cql_statement PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_cql_statement PRIVATE -fsanitize=fuzzer)
