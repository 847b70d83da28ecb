# The protocol path beside a plain copy of the marshalled instances, over
# one loopback connection. Built, run by hand.
if(TARGET tirsa_api_testsupport)
  qumo_benchmark(oopp_ProtocolBench SOURCES ${OOPP_DIR}/bench/ProtocolBench.cpp
                 LIBS VantorTirsa4Oopp tirsa_api_testsupport)
endif()
# The exchange against the test host beside the same enumeration in
# process. Built, run by hand.
if(TARGET oopp_test_provider)
  qumo_benchmark(oopp_RequestBench SOURCES ${OOPP_DIR}/bench/RequestBench.cpp
                 LIBS tirsa_oopp_testseam VantorTirsa4Oopp oopp_test_provider)
  if(TARGET oopp_RequestBench)
    target_include_directories(oopp_RequestBench PRIVATE ${OOPP_DIR}/test)
    target_compile_definitions(oopp_RequestBench PRIVATE "OOPP_TEST_DIR=\"${OOPP_DIR}/test\"")
    add_dependencies(oopp_RequestBench oopp_test_host)
  endif()
endif()
