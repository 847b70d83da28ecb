# The bridge provider through its entry: configured mode over the two
# object-layer test providers in this process, native mode over a native
# provider of the test, start-up failures and the configuration messages.
# The plug-in itself is linked: native mode's session registry opens it
# again by name and must find this very copy.
qumo_test(tirsaprov_ProviderTest
          SOURCES ${TP_DIR}/test/ProviderTest.cpp
          LIBS TirsaProvider)
add_dependencies(tirsaprov_ProviderTest TirsaOoppTestProvider TirsaFrameworkTestProvider)
target_compile_definitions(tirsaprov_ProviderTest PRIVATE
                           TP_TEST_LIB_DIR="$<TARGET_FILE_DIR:TirsaFrameworkTestProvider>")
