# Every operation of the protocol across two processes, against the test
# host; one program.
if(EXISTS ${OOPP_TEST_DIR}/OoppHostHarness.h)
  qumo_test(oopp_OoppOperationsTest SOURCES ${OOPP_TEST_DIR}/OoppOperationsTest.cpp
            LIBS ${oopp_test_libs} oopp_test_provider)
  target_include_directories(oopp_OoppOperationsTest PRIVATE ${OOPP_TEST_DIR})
  target_compile_definitions(oopp_OoppOperationsTest PRIVATE "OOPP_TEST_DIR=\"${OOPP_TEST_DIR}\"")
  add_dependencies(oopp_OoppOperationsTest oopp_test_host)
endif()
