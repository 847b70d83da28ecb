# libFuzzer target for the request handler (dispatch, static files,
# listings, archive variants, uploads with length and chunked bodies);
# configured by scripts/build-fuzz.
add_executable(fuzz_request_handler ${CMAKE_CURRENT_LIST_DIR}/fuzz_request_handler.cpp)
target_link_libraries(fuzz_request_handler PRIVATE qumo_request_handling)
target_include_directories(fuzz_request_handler PRIVATE
                           ${CMAKE_CURRENT_LIST_DIR}/../../../WexaUtilities/net/test)
target_compile_options(fuzz_request_handler PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_request_handler PRIVATE -fsanitize=fuzzer)
