# QUMO_oopp: the provider host program. It lands in the bin directory with
# qumo, where the provider-process controller looks for it beside the
# running program.
qumo_program(QUMO_oopp SOURCES ${OOPP_DIR}/provider/src/OOPPMain.cpp LIBS VantorTirsa4Oopp)
# libFuzzer target of the host's start secret line.
if(QUMO_FUZZ)
  add_executable(fuzz_oopp_start_secret ${OOPP_DIR}/provider/fuzz/fuzz_oopp_start_secret.cpp)
  target_link_libraries(fuzz_oopp_start_secret PRIVATE VantorTirsa4Oopp)
  target_compile_options(fuzz_oopp_start_secret PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_oopp_start_secret PRIVATE -fsanitize=fuzzer)
endif()
