# The host controller and its watchdog against real child processes: the
# stand-in host program and one test program.
qumo_program(oopp_standin_host SOURCES ${OOPP_TEST_DIR}/oopp_standin_host.cpp)
target_compile_options(oopp_standin_host PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
qumo_test(oopp_OoppControllerTest SOURCES ${OOPP_TEST_DIR}/OoppControllerTest.cpp LIBS ${oopp_test_libs})
target_include_directories(oopp_OoppControllerTest PRIVATE ${OOPP_TEST_DIR})
add_dependencies(oopp_OoppControllerTest oopp_standin_host)
# The bound of a host's stop, each case in a process of its own.
qumo_test(oopp_OoppStopDeadlineTest SOURCES ${OOPP_TEST_DIR}/OoppStopDeadlineTest.cpp LIBS ${oopp_test_libs})
