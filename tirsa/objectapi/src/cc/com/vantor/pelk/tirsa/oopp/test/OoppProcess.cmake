# The tests between two real processes: the item provider opened through
# the session registry with "oopp.enable", its host the real QUMO_oopp.
include(${OOPP_DIR}/test/provider/OoppItemProvider.cmake)
if(EXISTS ${OOPP_DIR}/test/OoppProcessTest.cpp AND TARGET QUMO_oopp)
  qumo_test(oopp_OoppProcessTest SOURCES ${OOPP_DIR}/test/OoppProcessTest.cpp LIBS tirsa_oopp_testseam VantorTirsa4Oopp)
  target_include_directories(oopp_OoppProcessTest PRIVATE ${OOPP_DIR}/test ${OOPP_DIR}/test/provider)
  target_compile_definitions(oopp_OoppProcessTest PRIVATE
                             OOPP_ITEM_PRG="${OOPP_DIR}/test/provider/OoppItemProvider_prg.xml")
  add_dependencies(oopp_OoppProcessTest QUMO_oopp TirsaOoppTestProvider)
endif()
