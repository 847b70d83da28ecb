# The instance loader, run-time class definitions, scaffolding classes and
# the generated schema class: one test program.
set(xmlsim_core_test_sources ${XMLSIM_TEST_DIR}/InstanceLoaderTest.cpp)
foreach(extra CoreClassesTest)
  if(EXISTS ${XMLSIM_TEST_DIR}/${extra}.cpp)
    list(APPEND xmlsim_core_test_sources ${XMLSIM_TEST_DIR}/${extra}.cpp)
  endif()
endforeach()
get_filename_component(xmlsim_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
qumo_test(xmlsim_CoreTest SOURCES ${xmlsim_core_test_sources}
          LIBS TirsaXmlSim tirsa_api_testsupport)
target_include_directories(xmlsim_CoreTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                           ${xmlsim_api_test_dir})

# The simulated instance: a program of its own.
if(EXISTS ${XMLSIM_TEST_DIR}/InstanceTests.cmake)
  include(${XMLSIM_TEST_DIR}/InstanceTests.cmake)
endif()
