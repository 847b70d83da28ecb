# libFuzzer target for the local accounts file reader; configured by
# scripts/build-fuzz.
add_executable(fuzz_legacy_accounts_reader ${CMAKE_CURRENT_LIST_DIR}/fuzz_legacy_accounts_reader.cpp)
target_link_libraries(fuzz_legacy_accounts_reader PRIVATE legacy_security_core)
target_include_directories(fuzz_legacy_accounts_reader PRIVATE
                           ${CMAKE_CURRENT_LIST_DIR}/../../../../cimom/WexaServices/WexaUtilities/fuzz)
target_compile_options(fuzz_legacy_accounts_reader PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_legacy_accounts_reader PRIVATE -fsanitize=fuzzer)
