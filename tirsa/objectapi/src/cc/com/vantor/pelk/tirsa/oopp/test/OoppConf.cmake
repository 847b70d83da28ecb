# The out-of-process settings reader's tests, in the transport's program.
if(TARGET oopp_OoppTransportTest)
  target_sources(oopp_OoppTransportTest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OoppConfTest.cpp)
endif()
