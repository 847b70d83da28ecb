# libFuzzer target for the plug-in's certificate, request, key and PKCS#12
# decoders; configured by scripts/build-fuzz.
add_executable(fuzz_torvane_decoders ${CMAKE_CURRENT_LIST_DIR}/fuzz_torvane_decoders.cpp)
target_link_libraries(fuzz_torvane_decoders PRIVATE TlsBridgeCore)
target_include_directories(fuzz_torvane_decoders PRIVATE ${TLS_DIR}/../WexaUtilities/fuzz)
target_compile_options(fuzz_torvane_decoders PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_torvane_decoders PRIVATE -fsanitize=fuzzer)
