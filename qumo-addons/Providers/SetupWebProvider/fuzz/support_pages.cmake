# libFuzzer target over the support site's reading of an accounts file:
# the digest hiding (the SAX parse and the search for each digest where its
# element holds it); configured by scripts/build-fuzz.
add_executable(fuzz_support_pages ${CMAKE_CURRENT_LIST_DIR}/fuzz_support_pages.cpp)
target_link_libraries(fuzz_support_pages PRIVATE setupweb_core)
target_compile_options(fuzz_support_pages PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_support_pages PRIVATE -fsanitize=fuzzer)
