# libFuzzer target over the instance-data loader, from a memory buffer.
add_executable(fuzz_xmlsim_instances ${XMLSIM_TEST_DIR}/fuzz/fuzz_xmlsim_instances.cpp)
target_link_libraries(fuzz_xmlsim_instances PRIVATE TirsaXmlSim)
target_compile_options(fuzz_xmlsim_instances PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_xmlsim_instances PRIVATE -fsanitize=fuzzer)

# libFuzzer target of the method dispatcher, over the shipped class
# definitions and the method tests' instance data.
if(EXISTS ${XMLSIM_SRC_DIR}/Instance/Dispatch.cpp)
  add_executable(fuzz_simarray_methods ${XMLSIM_TEST_DIR}/fuzz/fuzz_simarray_methods.cpp)
  target_link_libraries(fuzz_simarray_methods PRIVATE TirsaXmlSim)
  target_include_directories(fuzz_simarray_methods PRIVATE ${XMLSIM_SRC_DIR})
  target_compile_definitions(fuzz_simarray_methods PRIVATE
                             "XMLSIM_TEST_DIR=\"${XMLSIM_TEST_DIR}\""
                             "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\"")
  target_compile_options(fuzz_simarray_methods PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_simarray_methods PRIVATE -fsanitize=fuzzer)
endif()
