# libFuzzer targets for the form parameter reader (query text and request
# bodies) and for the SNMP client's reading of an agent's reply; configured
# by scripts/build-fuzz. fuzz_snmp_reply starts best from snmp_reply_seeds/
# with -dict=snmp_reply.dict.
foreach(t fuzz_form_parameters fuzz_snmp_reply)
  add_executable(${t} ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp)
  target_link_libraries(${t} PRIVATE WexaUtilities)
  target_compile_options(${t} PRIVATE -fsanitize=fuzzer)
  target_link_options(${t} PRIVATE -fsanitize=fuzzer)
endforeach()
target_link_libraries(fuzz_snmp_reply PRIVATE wxn_snmp)
