# The provider context test derives its recording manager from the SMI-S
# indication manager, which the server core builds.
function(wxn_smis_manager_dependencies)
  if(TARGET wxn_WexaRepositoryCallbacksTest AND TARGET CimomCore)
    target_link_libraries(wxn_WexaRepositoryCallbacksTest PRIVATE CimomCore)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wxn_smis_manager_dependencies)
