# The child program whose transaction records the watchdog ends.
qumo_program(wxn_transaction_helper
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/transaction_helper.cpp
  LIBS WexaUtilities)
target_include_directories(wxn_transaction_helper PRIVATE ${CMAKE_CURRENT_LIST_DIR})
if(TARGET wxn_WexaTransactionInfoTest)
  add_dependencies(wxn_WexaTransactionInfoTest wxn_transaction_helper shutdown)
endif()
