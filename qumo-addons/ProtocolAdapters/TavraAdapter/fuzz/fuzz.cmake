# libFuzzer target over the REST adapter's request spine: request line,
# query parameters and headers into the parsed and the mapped request;
# configured by scripts/build-fuzz.
# Seeds in request_corpus/, names in tavra_request.dict.
set(_tav_cimom ${CMAKE_CURRENT_LIST_DIR}/../../../../cimom/WexaServices)
add_executable(fuzz_tavra_request ${CMAKE_CURRENT_LIST_DIR}/fuzz_tavra_request.cpp)
target_link_libraries(fuzz_tavra_request PRIVATE tavra_adapter_core)
target_include_directories(fuzz_tavra_request PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../test
                           ${_tav_cimom}/Cimom/ProtocolAdapter/Common/test
                           ${_tav_cimom}/WexaUtilities/net/test
                           ${_tav_cimom}/WexaUtilities/Security/test)
target_compile_options(fuzz_tavra_request PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_tavra_request PRIVATE -fsanitize=fuzzer)
