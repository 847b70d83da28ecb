# The bridge provider through its entry: configured mode over the two
# object-layer test providers in this process, native mode over a native
# provider of the test, start-up failures and the configuration messages.
qumo_test(tirsaprov_ProviderTest
          SOURCES ${TP_DIR}/test/ProviderTest.cpp ${TP_DIR}/TirsaProviderEntry.cpp
          LIBS tirsaprov_core)
add_dependencies(tirsaprov_ProviderTest TirsaOoppTestProvider TirsaFrameworkTestProvider)
target_compile_definitions(tirsaprov_ProviderTest PRIVATE
                           TP_TEST_LIB_DIR="$<TARGET_FILE_DIR:TirsaFrameworkTestProvider>")
