# The steerable test context handler, plus variants without an entry, with an
# entry answering null and with one that throws, for the loader's tests.
set(TCH_SRC ${CMAKE_CURRENT_LIST_DIR}/TestContextHandler.cpp)
qumo_plugin(testcontexthandler SOURCES ${TCH_SRC} LIBS WexaUtilities)
qumo_plugin(testcontexthandlernoentry SOURCES ${TCH_SRC} LIBS WexaUtilities)
target_compile_definitions(testcontexthandlernoentry PRIVATE TCH_NO_ENTRY)
qumo_plugin(testcontexthandlernull SOURCES ${TCH_SRC} LIBS WexaUtilities)
target_compile_definitions(testcontexthandlernull PRIVATE TCH_ENTRY_RETURNS_NULL)
qumo_plugin(testcontexthandlerthrows SOURCES ${TCH_SRC} LIBS WexaUtilities)
target_compile_definitions(testcontexthandlerthrows PRIVATE TCH_ENTRY_THROWS)
foreach(t testcontexthandler testcontexthandlernoentry testcontexthandlernull testcontexthandlerthrows)
  target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endforeach()
# Every test program of the library may load the handler. This fragment is
# read before the later test folders define their programs, so the
# dependencies are added once the whole directory has been read.
function(tch_add_test_dependencies)
  foreach(dir ${WXN_DIR}/test ${WXN_PU_DIR}/test ${WXN_PLUGIN_DIR}/test ${WXN_DIR}/cim/test
              ${WXN_DIR}/net/test ${WXN_DIR}/Security/test ${WXN_PPM_DIR}/test
              ${WXN_PPM_DIR}/meta/test)
    file(GLOB tch_tests CONFIGURE_DEPENDS ${dir}/*Test.cpp)
    foreach(src ${tch_tests})
      get_filename_component(name ${src} NAME_WE)
      if(TARGET wxn_${name})
        add_dependencies(wxn_${name} testcontexthandler testcontexthandlernoentry
                         testcontexthandlernull testcontexthandlerthrows)
        target_include_directories(wxn_${name} PRIVATE ${WXN_PLUGIN_DIR}/test)
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER CALL tch_add_test_dependencies)
