# libFuzzer targets of the indication store's files, which a start reads
# back: fuzz_delivery_codec reads each input as one kept instance,
# fuzz_indication_store as a line's segment and progress files through the
# store (StoreFuzz.h); configured by scripts/build-fuzz. Seeds in
# codec_seeds/ and store_seeds/, written by indication_store_seeds (which
# writes large ones too) and run as unit inputs in the test build.
foreach(t fuzz_delivery_codec fuzz_indication_store)
  add_executable(${t} ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp)
  target_include_directories(${t} PRIVATE ${CIMOM_DIR}/../WexaUtilities/fuzz)
  target_link_libraries(${t} PRIVATE CimomCore cimxml_adapter_core)
  target_compile_options(${t} PRIVATE -fsanitize=fuzzer)
  target_link_options(${t} PRIVATE -fsanitize=fuzzer)
endforeach()
qumo_program(indication_store_seeds SOURCES ${CMAKE_CURRENT_LIST_DIR}/indication_store_seeds.cpp
             LIBS CimomCore)
if(QUMO_TESTS)
  add_test(NAME fuzz_delivery_codec.Seeds
           COMMAND fuzz_delivery_codec -runs=0 ${CMAKE_CURRENT_LIST_DIR}/codec_seeds)
  add_test(NAME fuzz_indication_store.Seeds
           COMMAND fuzz_indication_store -runs=0 ${CMAKE_CURRENT_LIST_DIR}/store_seeds)
endif()
