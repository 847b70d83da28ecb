# libFuzzer target for the ExportIndication reader of the client indication
# manager's loop-back listener; configured by scripts/build-fuzz.
add_executable(fuzz_export_indication ${CMAKE_CURRENT_LIST_DIR}/fuzz_export_indication.cpp)
target_link_libraries(fuzz_export_indication PRIVATE WexaUtilities)
target_compile_options(fuzz_export_indication PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_export_indication PRIVATE -fsanitize=fuzzer)
