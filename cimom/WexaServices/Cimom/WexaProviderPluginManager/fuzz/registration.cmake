# libFuzzer target of the server's provider registration files through the
# provider manager's reader, over the tests' context handler (so only beside
# the tests); configured by scripts/build-fuzz. Seeds in
# registration_seeds/, which the reader's tests also run.
if(QUMO_TESTS AND TARGET testcontexthandler)
  add_executable(fuzz_provider_registration ${CMAKE_CURRENT_LIST_DIR}/fuzz_provider_registration.cpp)
  target_link_libraries(fuzz_provider_registration PRIVATE WexaUtilities)
  target_compile_options(fuzz_provider_registration PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_provider_registration PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_provider_registration testcontexthandler)
endif()
