# The protocol library's tests: the bindings and conversions in one
# program, the transport with its peer program in the other, the exchange
# across two processes (the test provider host) in the third.
set(OOPP_TEST_DIR ${OOPP_DIR}/test)
# The tests' definitions of the library's seam (OoppSeam.h: shorter waits,
# another host program). Linked into a test program, they are the ones the
# dynamic linker binds the library's calls to; no shipped program has them.
add_library(tirsa_oopp_testseam STATIC ${OOPP_TEST_DIR}/OoppTestHook.cpp)
set_target_properties(tirsa_oopp_testseam PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(tirsa_oopp_testseam PUBLIC ${OOPP_INCLUDE_ROOT})
set(oopp_test_libs tirsa_oopp_testseam VantorTirsa4Oopp)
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
# The test provider (loaded by the session registry by name), the host
# program that serves it, and the tests of the exchange.
qumo_library(oopp_test_provider SOURCES ${OOPP_TEST_DIR}/OoppTestProvider.cpp LIBS VantorTirsa4Api)
target_include_directories(oopp_test_provider PRIVATE ${OOPP_TEST_DIR})
qumo_program(oopp_test_host SOURCES ${OOPP_TEST_DIR}/oopp_test_host.cpp LIBS VantorTirsa4Oopp oopp_test_provider)
target_include_directories(oopp_test_host PRIVATE ${OOPP_TEST_DIR})
target_compile_options(oopp_test_host PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
if(EXISTS ${OOPP_TEST_DIR}/OoppRequestTest.cpp)
  qumo_test(oopp_OoppRequestTest SOURCES ${OOPP_TEST_DIR}/OoppRequestTest.cpp
            LIBS ${oopp_test_libs} oopp_test_provider)
  target_include_directories(oopp_OoppRequestTest PRIVATE ${OOPP_TEST_DIR})
  target_compile_definitions(oopp_OoppRequestTest PRIVATE "OOPP_TEST_DIR=\"${OOPP_TEST_DIR}\"")
  add_dependencies(oopp_OoppRequestTest oopp_test_host)
endif()
# The protocol and proxy sessions on their own, with a scripted peer and
# the test host.
qumo_test(oopp_OoppSessionTest SOURCES ${OOPP_TEST_DIR}/OoppSessionTest.cpp
          LIBS ${oopp_test_libs} oopp_test_provider)
target_include_directories(oopp_OoppSessionTest PRIVATE ${OOPP_TEST_DIR})
target_compile_definitions(oopp_OoppSessionTest PRIVATE "OOPP_TEST_DIR=\"${OOPP_TEST_DIR}\"")
add_dependencies(oopp_OoppSessionTest oopp_test_host)
include(${OOPP_TEST_DIR}/OoppOperations.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/OoppProcess.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OoppConf.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OoppDrain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OoppController.cmake)
# The caller a request is made for, lent and served.
qumo_test(oopp_OoppCallerTest SOURCES ${OOPP_TEST_DIR}/OoppCallerTest.cpp LIBS ${oopp_test_libs})
