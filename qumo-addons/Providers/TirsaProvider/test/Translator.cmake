# The translator's conversions over a small object-layer test session.
qumo_test(tirsaprov_TranslatorTest
          SOURCES ${TP_DIR}/test/TranslatorTest.cpp ${TP_DIR}/test/TranslatorSession.cpp
          LIBS tirsaprov_core)
target_include_directories(tirsaprov_TranslatorTest PRIVATE ${TP_DIR}/test)
target_compile_definitions(tirsaprov_TranslatorTest PRIVATE TRANSLATOR_SEEDS="${TP_DIR}/test/fuzz/seeds")
# Loaded through the session registry as a second session.
add_dependencies(tirsaprov_TranslatorTest TirsaOoppTestProvider)
