# Helpers so that a deliverable's CMakeLists.txt is a few lines.

# qumo_library(<target> SOURCES ... [LIBS ...] [INCLUDES ...])
# A shared library lib<target>.so.
function(qumo_library target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${A_INCLUDES})
  target_link_libraries(${target} PUBLIC ${A_LIBS})
endfunction()

# qumo_plugin(<target> SOURCES ... [LIBS ...])
# A plug-in lib<target>.so, loaded by name and reached only through its C entry.
function(qumo_plugin target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# qumo_program_module(<name> SOURCES ... [LIBS ...])
# A program module <name>.po exporting si_main.
function(qumo_program_module name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".po")
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# qumo_program(<target> SOURCES ... [LIBS ...])
function(qumo_program target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# qumo_test(<target> SOURCES ... [LIBS ...])
# A GoogleTest executable; each test case becomes a CTest test.
function(qumo_test target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  # Only one variable survives the discovered tests' property list; the
  # source tree is reachable from the build tree as source/.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QUMO_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 300)
endfunction()

# qumo_benchmark(<target> SOURCES ... [LIBS ...]): built, run by hand.
function(qumo_benchmark target)
  if(NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} benchmark::benchmark_main)
endfunction()

# qumo_include_fragments(<dir>): includes every <dir>/*.cmake (extra
# targets of a folder: test plug-ins, fuzz targets), in the caller's scope.
macro(qumo_include_fragments dir)
  file(GLOB _qumo_fragments CONFIGURE_DEPENDS ${dir}/*.cmake)
  foreach(_qumo_fragment ${_qumo_fragments})
    include(${_qumo_fragment})
  endforeach()
endmacro()

# qumo_folder_tests(<prefix> <dir> LIBS ... [INCLUDES ...] [DEPENDS ...])
# Every <dir>/test/*Test.cpp as the test <prefix>_<name>, which also sees
# <dir>/test and INCLUDES and is built after DEPENDS.
function(qumo_folder_tests prefix dir)
  cmake_parse_arguments(A "" "" "LIBS;INCLUDES;DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/test/*Test.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    qumo_test(${prefix}_${name} SOURCES ${src} LIBS ${A_LIBS})
    target_include_directories(${prefix}_${name} PRIVATE ${dir}/test ${A_INCLUDES})
    if(A_DEPENDS)
      add_dependencies(${prefix}_${name} ${A_DEPENDS})
    endif()
  endforeach()
endfunction()

# qumo_folder_benchmarks(<prefix> <dir> LIBS ...): every
# <dir>/bench/*Bench.cpp as the benchmark <prefix>_<name>.
function(qumo_folder_benchmarks prefix dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*Bench.cpp)
  foreach(src ${benches})
    get_filename_component(name ${src} NAME_WE)
    qumo_benchmark(${prefix}_${name} SOURCES ${src} LIBS ${A_LIBS})
  endforeach()
endfunction()

find_package(Threads REQUIRED)

# Tests find the source tree (fixtures, shared data) at $QUMO_BUILD_DIR/source.
file(CREATE_LINK ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/source SYMBOLIC)
