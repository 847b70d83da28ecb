# The simulated instance and its value conversions: one test program.
if(EXISTS ${XMLSIM_TEST_DIR}/InstanceTest.cpp AND EXISTS ${XMLSIM_SRC_DIR}/Session.h
   AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  get_filename_component(xmlsim_instance_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_InstanceTest SOURCES ${XMLSIM_TEST_DIR}/InstanceTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_InstanceTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_instance_api_test_dir})
  target_compile_definitions(xmlsim_InstanceTest PRIVATE XMLSIM_TEST_DIR="${XMLSIM_TEST_DIR}")
endif()

# libFuzzer target of the value conversions of the data files' texts.
if(QUMO_FUZZ AND EXISTS ${XMLSIM_TEST_DIR}/fuzz/fuzz_xmlsim_convert.cpp
   AND EXISTS ${XMLSIM_SRC_DIR}/Session.h AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  add_executable(fuzz_xmlsim_convert ${XMLSIM_TEST_DIR}/fuzz/fuzz_xmlsim_convert.cpp)
  target_link_libraries(fuzz_xmlsim_convert PRIVATE TirsaXmlSim)
  target_compile_definitions(fuzz_xmlsim_convert PRIVATE XMLSIM_TEST_DIR="${XMLSIM_TEST_DIR}")
  target_compile_options(fuzz_xmlsim_convert PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_xmlsim_convert PRIVATE -fsanitize=fuzzer)
endif()
