# libFuzzer target for the block flow's reader of peer input.
add_executable(fuzz_flow_block ${CMAKE_CURRENT_LIST_DIR}/fuzz_flow_block.cpp)
target_link_libraries(fuzz_flow_block PRIVATE dv_zedavu)
target_compile_options(fuzz_flow_block PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_flow_block PRIVATE -fsanitize=fuzzer)
# libFuzzer targets for the negotiation's readers and the encryptor's records.
foreach(target fuzz_flow_negotiation fuzz_flow_records)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
  target_link_libraries(${target} PRIVATE dv_zedavu)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../src)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()
