# libFuzzer target over the SOAP parse path: a request body through the SAX
# driver and the SOAP 1.2 grammar, then the printer; seeds in corpus/;
# configured by scripts/build-fuzz.
add_executable(fuzz_soap_parser ${CMAKE_CURRENT_LIST_DIR}/fuzz_soap_parser.cpp)
target_link_libraries(fuzz_soap_parser PRIVATE soap_parser)
target_compile_options(fuzz_soap_parser PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_soap_parser PRIVATE -fsanitize=fuzzer)
