# The protocol library's tests: the bindings and conversions in one
# program, the transport with its peer program in the other.
set(OOPP_TEST_DIR ${OOPP_DIR}/test)
set(oopp_test_libs VantorTirsa4Oopp)
if(TARGET tirsa_api_testsupport)
  list(APPEND oopp_test_libs tirsa_api_testsupport)
endif()
qumo_test(oopp_OoppXmlTest SOURCES ${OOPP_TEST_DIR}/OoppXmlTest.cpp LIBS ${oopp_test_libs})
target_include_directories(oopp_OoppXmlTest PRIVATE ${OOPP_TEST_DIR})
if(EXISTS ${OOPP_TEST_DIR}/OoppTransportTest.cpp)
  qumo_program(oopp_test_peer SOURCES ${OOPP_TEST_DIR}/oopp_test_peer.cpp ${OOPP_TEST_DIR}/OoppTestDocuments.cpp
               LIBS ${oopp_test_libs})
  target_include_directories(oopp_test_peer PRIVATE ${OOPP_TEST_DIR})
  target_compile_options(oopp_test_peer PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
  qumo_test(oopp_OoppTransportTest SOURCES ${OOPP_TEST_DIR}/OoppTransportTest.cpp
            ${OOPP_TEST_DIR}/OoppTestDocuments.cpp LIBS ${oopp_test_libs})
  target_include_directories(oopp_OoppTransportTest PRIVATE ${OOPP_TEST_DIR})
  add_dependencies(oopp_OoppTransportTest oopp_test_peer)
endif()
