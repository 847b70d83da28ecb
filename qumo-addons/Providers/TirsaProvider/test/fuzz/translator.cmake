# libFuzzer target for the translator's client-facing conversions: CIM-XML
# instances, instance names and method parameters read by the CIM-XML
# reader, converted into the translator's test session and back.
add_executable(fuzz_tirsa_translator ${TP_DIR}/test/fuzz/fuzz_tirsa_translator.cpp
                                     ${TP_DIR}/test/TranslatorSession.cpp)
target_link_libraries(fuzz_tirsa_translator PRIVATE tirsaprov_core)
target_include_directories(fuzz_tirsa_translator PRIVATE ${TP_DIR}/test
                           ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/fuzz)
target_compile_options(fuzz_tirsa_translator PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_tirsa_translator PRIVATE -fsanitize=fuzzer)
