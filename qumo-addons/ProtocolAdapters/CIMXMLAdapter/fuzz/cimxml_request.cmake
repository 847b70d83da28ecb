# libFuzzer target over the CIM-XML adapter's request path: HTTP head and
# body through the header rules and the message into operation objects;
# configured by scripts/build-fuzz.
set(_cxa_wxn ${CMAKE_CURRENT_LIST_DIR}/../../../../cimom/WexaServices/WexaUtilities)
set(_cxa_common ${CMAKE_CURRENT_LIST_DIR}/../../../../cimom/WexaServices/Cimom/ProtocolAdapter/Common)
add_executable(fuzz_cimxml_request ${CMAKE_CURRENT_LIST_DIR}/fuzz_cimxml_request.cpp)
target_link_libraries(fuzz_cimxml_request PRIVATE cimxml_adapter_core)
target_include_directories(fuzz_cimxml_request PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../test
                           ${_cxa_common}/test ${_cxa_wxn}/net/test ${_cxa_wxn}/Security/test)
target_compile_options(fuzz_cimxml_request PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_cimxml_request PRIVATE -fsanitize=fuzzer)
