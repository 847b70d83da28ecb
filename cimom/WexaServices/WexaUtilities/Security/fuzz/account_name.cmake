# libFuzzer target of a new account's name as a request gives it, judged
# by the rule of every security manager, and of a log line holding it;
# configured by scripts/build-fuzz. Seeds in account_name_seeds/.
add_executable(fuzz_account_name ${CMAKE_CURRENT_LIST_DIR}/fuzz_account_name.cpp)
target_link_libraries(fuzz_account_name PRIVATE WexaUtilities)
target_compile_options(fuzz_account_name PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_account_name PRIVATE -fsanitize=fuzzer)
if(QUMO_TESTS)
  add_test(NAME fuzz_account_name.Seeds
           COMMAND fuzz_account_name -runs=0 ${CMAKE_CURRENT_LIST_DIR}/account_name_seeds)
endif()
