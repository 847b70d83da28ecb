# Volumes, views and the completion of volume and replica jobs: a program
# of its own, since class definitions are process-wide and its fixture
# classes differ from the session tests' ones.
if(EXISTS ${XMLSIM_TEST_DIR}/VolumesTest.cpp AND EXISTS ${XMLSIM_SRC_DIR}/SessionVolumes.cpp
   AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  get_filename_component(xmlsim_volume_api_test_dir ${XMLSIM_DIR}/../api/test ABSOLUTE)
  set(xmlsim_volume_test_sources ${XMLSIM_TEST_DIR}/VolumesTest.cpp ${XMLSIM_TEST_DIR}/VolumeJobsTest.cpp)
  # The lookup's answers over the volumes.
  if(EXISTS ${XMLSIM_TEST_DIR}/VolumeLookupTest.cpp)
    list(APPEND xmlsim_volume_test_sources ${XMLSIM_TEST_DIR}/VolumeLookupTest.cpp)
  endif()
  # What persistence keeps of the job-to-volume entries.
  if(EXISTS ${XMLSIM_TEST_DIR}/VolumePersistenceTest.cpp)
    list(APPEND xmlsim_volume_test_sources ${XMLSIM_TEST_DIR}/VolumePersistenceTest.cpp)
  endif()
  # Two changes of one session at once, step by step.
  list(APPEND xmlsim_volume_test_sources ${XMLSIM_TEST_DIR}/TwoChangesTest.cpp)
  qumo_test(xmlsim_VolumeTest SOURCES ${xmlsim_volume_test_sources}
            LIBS TirsaXmlSim tirsa_api_testsupport)
  target_include_directories(xmlsim_VolumeTest PRIVATE ${XMLSIM_TEST_DIR} ${XMLSIM_SRC_DIR}
                             ${xmlsim_volume_api_test_dir})
  target_compile_definitions(xmlsim_VolumeTest PRIVATE XMLSIM_TEST_DIR="${XMLSIM_TEST_DIR}")
endif()
