# libFuzzer target over the setup site's readers: the language files, the
# dispatch of a setup request without a session, and the address check;
# configured by scripts/build-fuzz.
add_executable(fuzz_setup_site ${CMAKE_CURRENT_LIST_DIR}/fuzz_setup_site.cpp)
target_link_libraries(fuzz_setup_site PRIVATE setupweb_core)
target_include_directories(fuzz_setup_site PRIVATE
                           ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/net/test)
target_compile_options(fuzz_setup_site PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_setup_site PRIVATE -fsanitize=fuzzer)
