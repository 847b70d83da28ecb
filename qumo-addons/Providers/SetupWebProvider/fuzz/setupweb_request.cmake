# libFuzzer target over the POST body reader, the line reader, the field
# parser and the management calls' field reading; configured by
# scripts/build-fuzz. Seeds in corpus/.
add_executable(fuzz_setupweb_request ${CMAKE_CURRENT_LIST_DIR}/fuzz_setupweb_request.cpp)
target_link_libraries(fuzz_setupweb_request PRIVATE setupweb_core)
target_include_directories(fuzz_setupweb_request PRIVATE
                           ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/net/test)
target_compile_options(fuzz_setupweb_request PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_setupweb_request PRIVATE -fsanitize=fuzzer)
