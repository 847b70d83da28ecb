# A second run of the exception tests with the environment that the library
# reads at load time: a small exception ring and errors whose flags are
# forced by name.
if(TARGET zedavu_ExceptionTest)
  qumo_test_program_file(zedavu_ExceptionTest program)
  add_test(NAME zedavu_ExceptionTest.ForcedEnvironment
    COMMAND ${program}
      --gtest_filter=ExceptionForcedFlags.*:ExceptionLog.RingSizeAndMissedEntries)
  set_tests_properties(zedavu_ExceptionTest.ForcedEnvironment PROPERTIES
    ENVIRONMENT "QUMO_BUILD_DIR=${CMAKE_BINARY_DIR};DV_EXCEPTION_LOG_SIZE=7;DV_FORCE_WARNING=CI_EBADFLAGS;DV_FORCE_TRACE=CI_EBADWIDTH;DV_SPECIAL_TRACE=CI_EBADPREC"
    TIMEOUT 300)
endif()
