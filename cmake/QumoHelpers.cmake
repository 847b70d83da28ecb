# Helpers so that a deliverable's CMakeLists.txt is a few lines.

# Calls from a library to its own functions (and its vtables' entries) are
# bound when it is linked, so the loader looks up only what crosses
# libraries: most of a library's symbol relocations pointed into itself,
# and the server's start paid for them. Data (function-local statics,
# typeinfo, vtables, template statics) still binds process-wide, one object
# each, as before.
set(QUMO_OWN_CALLS_BOUND -Wl,-Bsymbolic-functions)

# qumo_library(<target> SOURCES ... [LIBS ...] [INCLUDES ...] [OPEN_CALLS])
# A shared library lib<target>.so. Other programs link it, so every symbol
# it uses must come from itself or the libraries it names: a reference into
# the server program fails the link here, not in some other program.
# OPEN_CALLS leaves its calls to itself open to interposition, for a library
# whose tests stand in for functions it calls internally.
function(qumo_library target)
  cmake_parse_arguments(A "OPEN_CALLS" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  if(NOT A_OPEN_CALLS)
    target_link_options(${target} PRIVATE ${QUMO_OWN_CALLS_BOUND})
  endif()
  target_include_directories(${target} PUBLIC ${A_INCLUDES})
  target_link_libraries(${target} PUBLIC ${A_LIBS})
endfunction()

# qumo_plugin(<target> SOURCES ... [LIBS ...] [EXPORTS <version script>])
# A plug-in lib<target>.so, loaded by name and reached only through its C
# entry. Nothing else binds to its C++ symbols, so they are not exported
# (QumoPluginExports.map, or the plug-in's own EXPORTS): the loader then
# resolves none of its references to its own vtables, type information and
# functions, and the process's symbol tables stay as small. Exceptions and
# dynamic_cast compare type information by name, so classes that cross
# into the server keep working.
set(QUMO_PLUGIN_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/QumoPluginExports.map)
function(qumo_plugin target)
  cmake_parse_arguments(A "" "EXPORTS" "SOURCES;LIBS" ${ARGN})
  if(NOT A_EXPORTS)
    set(A_EXPORTS ${QUMO_PLUGIN_EXPORTS})
  endif()
  add_library(${target} MODULE ${A_SOURCES})
  target_link_options(${target} PRIVATE ${QUMO_OWN_CALLS_BOUND} -Wl,--version-script=${A_EXPORTS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${A_EXPORTS})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# qumo_program_module(<name> SOURCES ... [LIBS ...])
# A program module <name>.po exporting si_main.
function(qumo_program_module name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_options(${name} PRIVATE ${QUMO_OWN_CALLS_BOUND})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".po")
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# qumo_program(<target> SOURCES ... [LIBS ...])
function(qumo_program target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# Test programs leave out UBSan's per-access checks (null, alignment,
# pointer overflow) and its dynamic-type check (vptr): together they cost a
# third of a sanitized test unit's compile time, and the libraries under
# test keep them. The other checks stay.
set(QUMO_TEST_COMPILE_OPTIONS "")
if(QUMO_SANITIZE MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND QUMO_TEST_COMPILE_OPTIONS -fno-sanitize=alignment,null,pointer-overflow,vptr)
endif()
if(QUMO_FUZZ AND QUMO_FUZZ_COVERAGE)
  # The fuzzers need coverage in the code under test, not in the tests.
  list(APPEND QUMO_TEST_COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()

# The standard headers that most units include, precompiled once for
# the libraries (QumoPch.cmake) and once for the tests.
set(QUMO_STD_PCH_HEADERS
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <fstream> <functional> <iostream> <list> <map> <memory> <mutex> <set> <sstream>
  <string> <thread> <unordered_map> <utility> <vector>)

# GoogleTest's header and the standard library's cost about a second in
# every test file: they are parsed once, by a program built with the
# tests' own flags (a header compiled for other flags is refused), and
# every test reuses it.
function(_qumo_test_pch target)
  if(NOT TARGET qumo_test_pch)
    set(src ${CMAKE_BINARY_DIR}/qumo_test_pch.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "int main() { return 0; }\n")
    endif()
    add_executable(qumo_test_pch EXCLUDE_FROM_ALL ${src})
    target_link_libraries(qumo_test_pch PRIVATE GTest::gtest Threads::Threads)
    target_compile_options(qumo_test_pch PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
    target_precompile_headers(qumo_test_pch PRIVATE <gtest/gtest.h> ${QUMO_STD_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM qumo_test_pch)
endfunction()

# qumo_optimized_sources(<source>...): sources whose inner loops nearly
# every test runs (big-number arithmetic, the per-call stack marker) are
# optimised in Debug builds too; the sanitizers check them as before. They
# skip the precompiled header, which was built unoptimised.
function(qumo_optimized_sources)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                              COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O2>")
endfunction()

# qumo_test(<target> SOURCES ... [LIBS ...])
# A GoogleTest program's worth of tests: the cases of each suite run as one
# CTest test <target>.<Suite> (see QumoTestSuites.cmake). <target> takes
# the usual target commands (definitions, libraries, dependencies), but it
# is not built itself: the tests of a folder that agree on everything but
# their sources and definitions are built into one program, their files
# compiled together (QumoTestPrograms.cmake), which costs a fraction of
# compiling and linking each alone.
function(qumo_test target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET qumo_test_main)
    add_library(qumo_test_main STATIC ${QUMO_TEST_MAIN_SOURCE})
    target_link_libraries(qumo_test_main PUBLIC GTest::gtest)
    # The helpers every test may use (QumoServerEnd.h).
    target_include_directories(qumo_test_main PUBLIC ${QUMO_TEST_SUPPORT_DIR})
    target_compile_options(qumo_test_main PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
  endif()
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} qumo_test_main GTest::gtest Threads::Threads)
  target_compile_options(${target} PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
  set_target_properties(${target} PROPERTIES QUMO_NO_PCH ON QUMO_TEST_HOLDER ON)
  get_property(deferred DIRECTORY PROPERTY QUMO_TEST_PROGRAMS_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY QUMO_TEST_PROGRAMS_DEFERRED ON)
    cmake_language(DEFER CALL qumo_test_programs)
  endif()
  set_property(DIRECTORY APPEND PROPERTY QUMO_TEST_HOLDERS ${target})
  set_property(GLOBAL APPEND PROPERTY QUMO_TEST_HOLDERS ${target})
endfunction()

# qumo_benchmark(<target> SOURCES ... [LIBS ...]): built, run by hand.
function(qumo_benchmark target)
  if(NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} benchmark::benchmark_main)
  if(QUMO_FUZZ AND QUMO_FUZZ_COVERAGE)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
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
set(QUMO_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QumoTestSuites.cmake)
set(QUMO_TEST_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/test/QumoTestMain.cpp)
set(QUMO_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/test)
set(QUMO_TESTS_ALONE_FILE ${CMAKE_CURRENT_LIST_DIR}/QumoTestsAlone.cmake)
set(QUMO_TEST_COSTS_FILE ${CMAKE_CURRENT_LIST_DIR}/QumoTestCosts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QumoTestPrograms.cmake)
include(${QUMO_TEST_COSTS_FILE})

# qumo_set_test_cost(<test>...): the COST of QumoTestCosts.cmake on tests
# added by add_test directly.
function(qumo_set_test_cost)
  foreach(test ${ARGN})
    qumo_test_cost(${test} cost)
    if(NOT cost STREQUAL "")
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# Tests find the source tree (fixtures, shared data) at $QUMO_BUILD_DIR/source.
file(CREATE_LINK ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/source SYMBOLIC)

# qumo_sources_timestamp(<var> <format> <source>...): the time of the newest
# of the sources in format (UTC), or SOURCE_DATE_EPOCH's when that is set.
# A build stamp taken so changes only when a source does: a stamp of the
# configure time would recompile and relink its dependants on every run.
function(qumo_sources_timestamp var format)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP stamp "${format}" UTC)
    set(${var} "${stamp}" PARENT_SCOPE)
    return()
  endif()
  set(newest 0)
  set(newest_file "")
  foreach(src ${ARGN})
    if(EXISTS "${src}")
      file(TIMESTAMP "${src}" t "%s" UTC)
      if(t GREATER newest)
        set(newest ${t})
        set(newest_file "${src}")
      endif()
    endif()
  endforeach()
  if(newest_file STREQUAL "")
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  file(TIMESTAMP "${newest_file}" stamp "${format}" UTC)
  set(${var} "${stamp}" PARENT_SCOPE)
endfunction()
