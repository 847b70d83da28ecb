# The provider-registration fuzz target's seeds run as unit inputs.
if(TARGET wxn_RegistrationFuzzSeedsTest)
  target_compile_definitions(wxn_RegistrationFuzzSeedsTest PRIVATE
                             REGISTRATION_SEEDS="${CMAKE_CURRENT_LIST_DIR}/../fuzz/registration_seeds")
  add_dependencies(wxn_RegistrationFuzzSeedsTest testcontexthandler)
endif()
