# A reader of a live simulated array held by the test in the middle of the
# translator's conversion while a change of the array completes.
qumo_test(tirsaprov_HeldReaderTest SOURCES ${TP_DIR}/test/HeldReaderTest.cpp
          LIBS tirsaprov_core TirsaXmlSim)
target_compile_definitions(tirsaprov_HeldReaderTest PRIVATE
                           HELD_READER_FIXTURES="${TP_DIR}/test/fixtures/heldreader")
