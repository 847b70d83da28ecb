# The storage-system pages of the setup site that call the storage
# system's classes, and the substitute storage-system providers of their
# tests.
list(APPEND SETUPWEB_SETUP_SOURCES
  ${SETUPWEB_DIR}/CIMOMSetupStorage.cpp
  ${SETUPWEB_DIR}/CIMOMSetupIPFilter.cpp
  ${SETUPWEB_DIR}/CIMOMSetupDirectory.cpp
  ${SETUPWEB_DIR}/CIMOMSetupReset.cpp
  ${SETUPWEB_DIR}/CIMOMSetupSecurity.cpp)
if(QUMO_TESTS)
  include(${SETUPWEB_DIR}/test/storage/storage.cmake)
endif()
