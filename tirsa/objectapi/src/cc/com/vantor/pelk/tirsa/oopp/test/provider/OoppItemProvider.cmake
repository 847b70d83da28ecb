# The item provider: an object-layer session library loaded through the
# session registry, served by the out-of-process tests in a host process and
# in the test process, and by the bridge provider's tests and benchmark.
qumo_plugin(TirsaOoppTestProvider SOURCES ${OOPP_DIR}/test/provider/OoppItemProvider.cpp
            LIBS VantorTirsa4Api VantorBexl4)
if(QUMO_FUZZ)
  target_compile_options(TirsaOoppTestProvider PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
