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
  function(setupweb_storage_test_links)
    if(TARGET setupweb_CIMOMSetupStorageTest)
      target_include_directories(setupweb_CIMOMSetupStorageTest PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/WexaUtilities/Security/test)
    endif()
    set(t setupweb_CIMOMSetupStorageEndToEndTest)
    if(TARGET ${t} AND TARGET qumo)
      target_link_libraries(${t} PRIVATE CimomCore)
      target_include_directories(${t} PRIVATE
                                 ${CMAKE_SOURCE_DIR}/cimom/WexaServices/Cimom/ProtocolAdapter/Common/test)
      foreach(d ${SETUPWEB_SERVER_TARGETS} setupstoragesubstitutes)
        if(TARGET ${d})
          add_dependencies(${t} ${d})
        endif()
      endforeach()
    endif()
    if(TARGET setupweb_browser_deps)
      add_dependencies(setupweb_browser_deps setupstoragesubstitutes)
    endif()
  endfunction()
  cmake_language(DEFER CALL setupweb_storage_test_links)
endif()
