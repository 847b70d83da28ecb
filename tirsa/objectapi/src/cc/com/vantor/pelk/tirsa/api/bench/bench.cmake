# The marshalling benchmark also runs the server's CIM-XML writer and reader;
# its instances come from the tests' fixture classes.
if(TARGET tirsa_MarshalBench)
  if(TARGET tirsa_api_testsupport)
    target_link_libraries(tirsa_MarshalBench PRIVATE WexaUtilities)
  else()
    set_target_properties(tirsa_MarshalBench PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endif()
