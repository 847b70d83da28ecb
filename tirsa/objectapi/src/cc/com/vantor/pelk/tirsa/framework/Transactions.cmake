# Sources of the multi-step transactions, the transaction session with its
# auto-transaction iterator, the multi-transactions and the indication
# manager and queue (added to the framework library's sources).
list(APPEND FW_SOURCES
     ${FW_DIR}/src/Transaction.cpp
     ${FW_DIR}/src/TransactionSession.cpp
     ${FW_DIR}/src/AutoTransactionIterator.cpp
     ${FW_DIR}/src/MultiTransaction.cpp
     ${FW_DIR}/src/IndicationQueue.cpp
     ${FW_DIR}/src/IndicationManager.cpp)
