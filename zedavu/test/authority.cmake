# The authority program that the authority tests start as a child.
qumo_program(zedavu_test_authority SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_authority.cpp)
if(QUMO_FUZZ)
  target_compile_options(zedavu_test_authority PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
if(TARGET zedavu_AuthorityTest)
  add_dependencies(zedavu_AuthorityTest zedavu_test_authority)
  target_compile_definitions(zedavu_AuthorityTest PRIVATE
    TEST_AUTHORITY_PROGRAM="$<TARGET_FILE:zedavu_test_authority>")
endif()
