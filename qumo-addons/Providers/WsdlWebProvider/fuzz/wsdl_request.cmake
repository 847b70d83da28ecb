# libFuzzer target over a request's path and Host header through the URL
# grammar, the schema choice and the address rule of the documents;
# configured by scripts/build-fuzz. Seeds in corpus/.
add_executable(fuzz_wsdl_request ${CMAKE_CURRENT_LIST_DIR}/fuzz_wsdl_request.cpp)
target_link_libraries(fuzz_wsdl_request PRIVATE wsdlweb_core)
target_include_directories(fuzz_wsdl_request PRIVATE
                           ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/net/test)
target_compile_options(fuzz_wsdl_request PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_wsdl_request PRIVATE -fsanitize=fuzzer)
