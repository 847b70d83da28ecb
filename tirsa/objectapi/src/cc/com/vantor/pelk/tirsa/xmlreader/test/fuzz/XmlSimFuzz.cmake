# libFuzzer target over the instance-data loader, from a memory buffer.
add_executable(fuzz_xmlsim_instances ${XMLSIM_TEST_DIR}/fuzz/fuzz_xmlsim_instances.cpp)
target_link_libraries(fuzz_xmlsim_instances PRIVATE TirsaXmlSim)
target_compile_options(fuzz_xmlsim_instances PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_xmlsim_instances PRIVATE -fsanitize=fuzzer)
