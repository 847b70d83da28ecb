# The Perl launcher's test scripts.
if(TARGET zedavu_PerlLauncherTest)
  target_compile_definitions(zedavu_PerlLauncherTest PRIVATE
    TEST_PERL_DIR="${CMAKE_CURRENT_SOURCE_DIR}/perl")
endif()
