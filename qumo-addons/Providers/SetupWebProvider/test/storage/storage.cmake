# The substitute storage-system providers of the setup pages' tests: built
# beside the server's plug-ins, registered only by the tests that use them.
qumo_plugin(setupstoragesubstitutes SOURCES ${CMAKE_CURRENT_LIST_DIR}/StorageSubstitutes.cpp
            LIBS QUMOProviderFramework WexaUtilities)
