# The session: construction and settings, the instance store, classes,
# enumeration, deletion and statistics. One test program of every
# Session*Test.cpp of the folder.
file(GLOB xmlsim_session_test_sources CONFIGURE_DEPENDS ${XMLSIM_TEST_DIR}/Session*Test.cpp)
if(xmlsim_session_test_sources AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  get_filename_component(xmlsim_session_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_SessionTest SOURCES ${xmlsim_session_test_sources}
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_SessionTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_session_api_test_dir})
  target_compile_definitions(xmlsim_SessionTest PRIVATE XMLSIM_TEST_DIR="${XMLSIM_TEST_DIR}")
endif()

# libFuzzer target of the mirror text of the related-instance lists.
if(QUMO_FUZZ AND EXISTS ${XMLSIM_TEST_DIR}/fuzz/fuzz_xmlsim_mirror.cpp
   AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  add_executable(fuzz_xmlsim_mirror ${XMLSIM_TEST_DIR}/fuzz/fuzz_xmlsim_mirror.cpp)
  target_link_libraries(fuzz_xmlsim_mirror PRIVATE TirsaXmlSim)
  target_compile_options(fuzz_xmlsim_mirror PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_xmlsim_mirror PRIVATE -fsanitize=fuzzer)
endif()

# Volumes, views and job completion: a program of its own.
if(EXISTS ${XMLSIM_TEST_DIR}/VolumeTests.cmake)
  include(${XMLSIM_TEST_DIR}/VolumeTests.cmake)
endif()

# Jobs and the lookup of one instance: a program of its own, since class
# definitions are process-wide and its fixture classes differ from the
# other session tests' ones.
if(EXISTS ${XMLSIM_TEST_DIR}/JobsTest.cpp AND EXISTS ${XMLSIM_SRC_DIR}/SessionLookup.cpp
   AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  get_filename_component(xmlsim_jobs_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  qumo_test(xmlsim_JobsTest SOURCES ${XMLSIM_TEST_DIR}/JobsTest.cpp ${XMLSIM_TEST_DIR}/LookupTest.cpp
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_JobsTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_jobs_api_test_dir})
  target_compile_definitions(xmlsim_JobsTest PRIVATE XMLSIM_TEST_DIR="${XMLSIM_TEST_DIR}")
endif()

# libFuzzer target of the session's lookup of one instance by its name text,
# over the volume tests' array.
if(QUMO_FUZZ AND EXISTS ${XMLSIM_TEST_DIR}/fuzz/fuzz_simarray_lookup.cpp
   AND EXISTS ${XMLSIM_SRC_DIR}/SessionLookup.cpp AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  add_executable(fuzz_simarray_lookup ${XMLSIM_TEST_DIR}/fuzz/fuzz_simarray_lookup.cpp)
  target_link_libraries(fuzz_simarray_lookup PRIVATE TirsaXmlSim)
  target_include_directories(fuzz_simarray_lookup PRIVATE ${XMLSIM_SRC_DIR})
  target_compile_definitions(fuzz_simarray_lookup PRIVATE "XMLSIM_TEST_DIR=\"${XMLSIM_TEST_DIR}\"")
  target_compile_options(fuzz_simarray_lookup PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_simarray_lookup PRIVATE -fsanitize=fuzzer)
endif()

# The array's changes are passed by hand: a write of a kept container with
# no change, or with a change made by other than its opener, does not
# build. xmlsim_ChangeUse builds the file as it is meant to be used; each
# test builds one misuse of it and passes on the compiler's refusal.
if(EXISTS ${XMLSIM_TEST_DIR}/misuse/ChangeMisuse.cpp)
  add_library(xmlsim_ChangeUse OBJECT ${XMLSIM_TEST_DIR}/misuse/ChangeMisuse.cpp)
  target_link_libraries(xmlsim_ChangeUse PRIVATE TirsaXmlSim)
  target_include_directories(xmlsim_ChangeUse PRIVATE ${XMLSIM_SRC_DIR})
  foreach(misuse IN ITEMS 1 2)
    add_library(xmlsim_ChangeMisuse${misuse} OBJECT EXCLUDE_FROM_ALL ${XMLSIM_TEST_DIR}/misuse/ChangeMisuse.cpp)
    target_link_libraries(xmlsim_ChangeMisuse${misuse} PRIVATE TirsaXmlSim)
    target_include_directories(xmlsim_ChangeMisuse${misuse} PRIVATE ${XMLSIM_SRC_DIR})
    target_compile_definitions(xmlsim_ChangeMisuse${misuse} PRIVATE MISUSE=${misuse})
    add_test(NAME xmlsim_ChangeMisuse.Case${misuse}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target xmlsim_ChangeMisuse${misuse})
    # One build of the tree at a time.
    set_tests_properties(xmlsim_ChangeMisuse.Case${misuse} PROPERTIES RESOURCE_LOCK xmlsim_build_tree)
  endforeach()
  set_tests_properties(xmlsim_ChangeMisuse.Case1 PROPERTIES PASS_REGULAR_EXPRESSION
    "ChangeMisuse.cpp:[0-9]+:[0-9]+: error: (too few arguments to function call|no matching (member )?function for call to)")
  set_tests_properties(xmlsim_ChangeMisuse.Case2 PROPERTIES PASS_REGULAR_EXPRESSION
    "ChangeMisuse.cpp:[0-9]+:[0-9]+: error: [^\n]*abstract class")
endif()
