# The provider and security plug-in of the handler's tests and benchmarks.
# Every test and benchmark program of the folder may load it; benchmarks are
# defined after this fragment is read, so the links are made at the end.
qumo_plugin(ohtestproviders SOURCES ${CMAKE_CURRENT_LIST_DIR}/OhTestProviderLibrary.cpp
            LIBS WexaUtilities)
target_include_directories(ohtestproviders PRIVATE ${OH_DIR}/../Plugin/test)
function(oh_add_plugin_dependencies)
  file(GLOB oh_sources CONFIGURE_DEPENDS ${OH_DIR}/test/*Test.cpp ${OH_DIR}/bench/*Bench.cpp)
  set(plugin_dir ${CMAKE_CURRENT_BINARY_DIR})
  foreach(src ${oh_sources})
    get_filename_component(name ${src} NAME_WE)
    if(TARGET oh_${name})
      add_dependencies(oh_${name} ohtestproviders testcontexthandler)
      target_compile_definitions(oh_${name} PRIVATE
                                 OH_PLUGIN_DIR="$<TARGET_FILE_DIR:ohtestproviders>")
      target_include_directories(oh_${name} PRIVATE ${OH_DIR}/test
                                 ${OH_DIR}/../Plugin/test
                                 ${OH_DIR}/../../ProviderUtilities/test)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL oh_add_plugin_dependencies)
