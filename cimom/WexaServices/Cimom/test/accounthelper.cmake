# The program that makes a second account for the end-to-end tests
# (servertest::createAccount), built with the tests that start it.
qumo_program(qumo_test_account SOURCES ${CIMOM_DIR}/test/qumo_test_account.cpp LIBS CimomCore)
target_include_directories(qumo_test_account PRIVATE ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/test)
target_compile_options(qumo_test_account PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
