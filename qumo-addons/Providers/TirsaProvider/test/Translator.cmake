# The translator's conversions over a small object-layer test session.
qumo_test(tirsaprov_TranslatorTest
          SOURCES ${TP_DIR}/test/TranslatorTest.cpp ${TP_DIR}/test/TranslatorSession.cpp
          LIBS tirsaprov_core)
target_include_directories(tirsaprov_TranslatorTest PRIVATE ${TP_DIR}/test)
