# What start-up and post-start-up take from the provider behind the bridge:
# registered profiles and indication filters, over a small test session.
qumo_test(tirsaprov_PluginTest
          SOURCES ${TP_DIR}/test/ProfileTest.cpp ${TP_DIR}/test/IndicationFilterTest.cpp
                  ${TP_DIR}/test/PluginSession.cpp
          LIBS tirsaprov_core)
target_include_directories(tirsaprov_PluginTest PRIVATE ${TP_DIR}/test)
