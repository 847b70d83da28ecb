# The shipped data files read by the loaders, and their copy into a run
# directory by scripts/make-run-config.
qumo_test(xmlsim_ShippedDataTest SOURCES ${XMLSIM_TEST_DIR}/ShippedDataTest.cpp
          LIBS TirsaXmlSim XercesC::XercesC)
target_compile_definitions(xmlsim_ShippedDataTest PRIVATE
                           "XMLSIM_DATA_DIR=\"${XMLSIM_DIR}/data\""
                           "XMLSIM_SOURCE_ROOT=\"${CMAKE_SOURCE_DIR}\"")
