# The indication drain: in one process against sessions of the test
# provider, and between the test process and a real host.
qumo_test(oopp_OoppDrainTest SOURCES ${OOPP_TEST_DIR}/OoppDrainTest.cpp
          LIBS ${oopp_test_libs} oopp_test_provider)
target_include_directories(oopp_OoppDrainTest PRIVATE ${OOPP_TEST_DIR})
