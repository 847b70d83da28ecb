# The indication manager over an in-process session of the out-of-process
# test provider.
qumo_test(tirsaprov_IndicationTest SOURCES ${TP_DIR}/test/IndicationTest.cpp LIBS tirsaprov_core)
target_include_directories(tirsaprov_IndicationTest PRIVATE
                           ${CMAKE_SOURCE_DIR}/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/oopp/test/provider)
add_dependencies(tirsaprov_IndicationTest TirsaOoppTestProvider)
