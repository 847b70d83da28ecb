# libFuzzer target for the socket stream's reading of data from a peer:
# lines, chunk-size lines and de-chunked bodies; configured by
# scripts/build-fuzz.
add_executable(fuzz_socket_stream ${CMAKE_CURRENT_LIST_DIR}/fuzz_socket_stream.cpp)
target_link_libraries(fuzz_socket_stream PRIVATE WexaUtilities)
target_compile_options(fuzz_socket_stream PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_socket_stream PRIVATE -fsanitize=fuzzer)
