# libFuzzer target for the block flow's reader of peer input.
add_executable(fuzz_flow_block ${CMAKE_CURRENT_LIST_DIR}/fuzz_flow_block.cpp)
target_link_libraries(fuzz_flow_block PRIVATE dv_zedavu)
target_compile_options(fuzz_flow_block PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_flow_block PRIVATE -fsanitize=fuzzer)
