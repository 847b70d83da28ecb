# The indication drain: in one process against sessions of the test
# provider, and between the test process and a real host.
qumo_test(oopp_OoppDrainTest SOURCES ${OOPP_TEST_DIR}/OoppDrainTest.cpp
          LIBS ${oopp_test_libs} oopp_test_provider)
target_include_directories(oopp_OoppDrainTest PRIVATE ${OOPP_TEST_DIR})
if(EXISTS ${OOPP_TEST_DIR}/OoppProcessHarness.h AND TARGET QUMO_oopp)
  qumo_test(oopp_OoppDrainProcessTest SOURCES ${OOPP_TEST_DIR}/OoppDrainProcessTest.cpp LIBS tirsa_oopp_testseam VantorTirsa4Oopp)
  target_include_directories(oopp_OoppDrainProcessTest PRIVATE ${OOPP_TEST_DIR} ${OOPP_TEST_DIR}/provider)
  target_compile_definitions(oopp_OoppDrainProcessTest PRIVATE
                             OOPP_ITEM_PRG="${OOPP_TEST_DIR}/provider/OoppItemProvider_prg.xml")
  add_dependencies(oopp_OoppDrainProcessTest QUMO_oopp TirsaOoppTestProvider)
endif()
