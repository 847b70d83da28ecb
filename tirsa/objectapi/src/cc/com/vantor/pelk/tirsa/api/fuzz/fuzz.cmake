# libFuzzer target over the object layer's readers of outside text; the
# marshalled strings and names are read through the tests' fixture session.
if(TARGET tirsa_api_testsupport)
  add_executable(fuzz_tirsa_api_readers ${CMAKE_CURRENT_LIST_DIR}/fuzz_tirsa_api_readers.cpp)
  target_link_libraries(fuzz_tirsa_api_readers PRIVATE VantorTirsa4Api tirsa_api_testsupport)
  target_compile_options(fuzz_tirsa_api_readers PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_tirsa_api_readers PRIVATE -fsanitize=fuzzer)
endif()

# libFuzzer target over session settings, identifiers and class paths.
add_executable(fuzz_tirsa_session_settings ${CMAKE_CURRENT_LIST_DIR}/fuzz_tirsa_session_settings.cpp)
target_link_libraries(fuzz_tirsa_session_settings PRIVATE VantorTirsa4Api)
target_compile_options(fuzz_tirsa_session_settings PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_tirsa_session_settings PRIVATE -fsanitize=fuzzer)
