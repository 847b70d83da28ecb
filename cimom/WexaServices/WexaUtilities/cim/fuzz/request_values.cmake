# libFuzzer target for the shared reader's forms of a request's own numbers
# and times (whole numbers within bounds, durations, dateTimes); configured
# by scripts/build-fuzz. Seeds in request_values_corpus/.
add_executable(fuzz_cim_request_values ${CMAKE_CURRENT_LIST_DIR}/fuzz_cim_request_values.cpp)
target_link_libraries(fuzz_cim_request_values PRIVATE WexaUtilities)
target_compile_options(fuzz_cim_request_values PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_cim_request_values PRIVATE -fsanitize=fuzzer)
