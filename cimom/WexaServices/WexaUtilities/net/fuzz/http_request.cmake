# libFuzzer target for the HTTP server's request reading: a connection
# worker serves whatever bytes arrive (request lines, headers, extension
# groups, chunked and length bodies, pipelined requests); configured by
# scripts/build-fuzz.
add_executable(fuzz_http_request_reader ${CMAKE_CURRENT_LIST_DIR}/fuzz_http_request_reader.cpp)
target_link_libraries(fuzz_http_request_reader PRIVATE WexaUtilities)
target_compile_options(fuzz_http_request_reader PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_http_request_reader PRIVATE -fsanitize=fuzzer)
