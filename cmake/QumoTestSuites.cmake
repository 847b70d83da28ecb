# cmake -DEXE=<program> -DPROGRAM=<name> -DMAP=<file> -DOUT=<file>
#       -DBUILD_DIR=<dir> -DWORK_DIR=<dir> -P QumoTestSuites.cmake
#
# Lists the GoogleTest program's cases and writes to OUT one CTest test per
# suite and declared test, <test>.<Suite>, running that suite's cases in
# one process. MAP names each test declared in the program (qumo_test) and
# its source files, "<test>=<file>,<file>" a line; the listing says which
# file each case is in. A suite's cases share a fixture; starting a
# sanitized process for each case costs more than most cases take. A
# failing case still fails its suite and is named in the output, and the
# process's other cases still run.
# Typed and parameterized suites (Prefix/Suite, Suite/0) are suites of
# their own. When the listing fails, the whole program runs as one test so
# that its failure shows.

cmake_minimum_required(VERSION 3.20)

foreach(var EXE PROGRAM MAP OUT BUILD_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "QumoTestSuites.cmake: ${var} is not set")
  endif()
endforeach()

set(env "QUMO_BUILD_DIR=${BUILD_DIR}")
include(${CMAKE_CURRENT_LIST_DIR}/QumoTestsAlone.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QumoTestCosts.cmake)

# " COST <seconds>" for a test named in QumoTestCosts.cmake, else "".
function(_qumo_cost_property test out)
  qumo_test_cost("${test}" cost)
  if(cost STREQUAL "")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} " COST ${cost}" PARENT_SCOPE)
  endif()
endfunction()

# A suite of one case keeps the old per-case limit; longer suites get more,
# and so does a suite whose clean two-processor run (its cost, in seconds)
# takes near that already, within what one stuck process may cost a run;
# a suite named in QUMO_TEST_TIMEOUTS gets at least its own limit.
function(_qumo_suite_timeout cases test out)
  math(EXPR t "300 + 30 * (${cases} - 1)")
  qumo_test_cost("${test}" cost)
  if(NOT cost STREQUAL "")
    math(EXPR by_cost "3 * ${cost}")
    if(by_cost GREATER t)
      set(t ${by_cost})
    endif()
  endif()
  qumo_test_timeout("${test}" own)
  if(NOT own STREQUAL "" AND own GREATER t)
    set(t ${own})
  endif()
  if(t GREATER 1800)
    set(t 1800)
  endif()
  set(${out} ${t} PARENT_SCOPE)
endfunction()

# The program inherits this script's environment, which saves a process
# per listing. Listing runs no test: the leak check at its exit would only
# cost time, a third of a sanitized program's start and exit.
set(ENV{QUMO_BUILD_DIR} "${BUILD_DIR}")
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
set(listing_file "${OUT}.json")
file(REMOVE "${listing_file}")
execute_process(
  COMMAND "${EXE}" --gtest_list_tests "--gtest_output=json:${listing_file}"
  WORKING_DIRECTORY "${WORK_DIR}"
  OUTPUT_QUIET
  ERROR_VARIABLE listing_err
  RESULT_VARIABLE rc
  TIMEOUT 120)
if(rc EQUAL 0 AND NOT EXISTS "${listing_file}")
  set(rc "no listing written")
endif()

set(content "")
if(NOT rc EQUAL 0)
  message(WARNING "${PROGRAM}: listing its tests failed (${rc}); it runs as one test\n${listing_err}")
  _qumo_cost_property("${PROGRAM}" cost)
  string(APPEND content
    "add_test([==[${PROGRAM}]==] [==[${EXE}]==])\n"
    "set_tests_properties([==[${PROGRAM}]==] PROPERTIES ENVIRONMENT [==[${env}]==]"
    " WORKING_DIRECTORY [==[${WORK_DIR}]==] TIMEOUT 1800${cost} SKIP_RETURN_CODE 77)\n")
  file(WRITE "${OUT}" "${content}")
  return()
endif()

# Which declared test each source file belongs to.
file(STRINGS "${MAP}" map_lines)
set(targets "")
foreach(line IN LISTS map_lines)
  if(NOT line MATCHES "^([^=]+)=(.*)$")
    continue()
  endif()
  set(target "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" files "${CMAKE_MATCH_2}")
  list(APPEND targets "${target}")
  foreach(f IN LISTS files)
    file(REAL_PATH "${f}" f)
    string(MD5 fkey "${f}")
    if(NOT DEFINED owner_${fkey})
      set(owner_${fkey} "${target}")
    endif()
  endforeach()
endforeach()
list(GET targets 0 first_target)

file(READ "${listing_file}" listing)
string(JSON suite_count LENGTH "${listing}" testsuites)
set(suites "")
if(suite_count GREATER 0)
  math(EXPR last_suite "${suite_count} - 1")
  foreach(i RANGE ${last_suite})
    string(JSON suite GET "${listing}" testsuites ${i} name)
    string(JSON case_count LENGTH "${listing}" testsuites ${i} testsuite)
    if(case_count EQUAL 0)
      continue()
    endif()
    math(EXPR last_case "${case_count} - 1")
    foreach(j RANGE ${last_case})
      string(JSON case GET "${listing}" testsuites ${i} testsuite ${j} name)
      string(JSON file ERROR_VARIABLE no_file GET "${listing}" testsuites ${i} testsuite ${j} file)
      set(target "${first_target}")
      if(NOT no_file)
        file(REAL_PATH "${file}" file BASE_DIRECTORY "${BUILD_DIR}")
        string(MD5 fkey "${file}")
        if(DEFINED owner_${fkey})
          set(target "${owner_${fkey}}")
        endif()
      endif()
      # A suite of one declared test, as before; the rare suite name two
      # files of a program share is two suites, one for each.
      set(key "${target}:${suite}")
      if(NOT DEFINED cases_${key})
        list(APPEND suites "${key}")
        set(cases_${key} 0)
        set(enabled_${key} 0)
        set(names_${key} "")
      endif()
      list(APPEND names_${key} "${suite}.${case}")
      math(EXPR cases_${key} "${cases_${key}} + 1")
      if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
        math(EXPR enabled_${key} "${enabled_${key}} + 1")
      endif()
    endforeach()
  endforeach()
endif()
foreach(key IN LISTS suites)
  string(REGEX REPLACE ":.*" "" target "${key}")
  string(REGEX REPLACE "^[^:]*:" "" suite "${key}")
  set(suite_targets_${suite} ${suite_targets_${suite}} ${target})
endforeach()

# A program whose every case that ran skipped itself ends with this status
# (the tests' main), which CTest then counts as skipped, not passed.
set(skip_code " SKIP_RETURN_CODE 77")

foreach(key IN LISTS suites)
  string(REGEX REPLACE ":.*" "" TARGET "${key}")
  string(REGEX REPLACE "^[^:]*:" "" suite "${key}")
  set(name "${TARGET}.${suite}")
  list(FIND QUMO_TEST_CHILD_SUITES "${TARGET}:${suite}" child_suite)
  if(NOT child_suite EQUAL -1)
    continue()
  endif()
  # This suite's cases that run alone, as tests of their own.
  set(alone "")
  foreach(entry IN LISTS QUMO_TESTS_ALONE)
    if(entry STREQUAL "${TARGET}:*")
      set(cases ${names_${key}})
    elseif(entry MATCHES "^${TARGET}:(${suite}\\.[A-Za-z0-9_/]+)$")
      set(cases "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    foreach(case IN LISTS cases)
      list(APPEND alone "${case}")
      _qumo_cost_property("${TARGET}.${case}" cost)
      # Cases run alone are the long ones: they get the whole run's limit,
      # since two processors and the sanitizers can double their time.
      string(APPEND content
        "add_test([==[${TARGET}.${case}]==] [==[${EXE}]==] [==[--gtest_filter=${case}]==])\n"
        "set_tests_properties([==[${TARGET}.${case}]==] PROPERTIES ENVIRONMENT [==[${env}]==]"
        " WORKING_DIRECTORY [==[${WORK_DIR}]==] TIMEOUT 600${cost}${skip_code})\n")
    endforeach()
  endforeach()
  list(LENGTH alone alone_count)
  if(alone_count EQUAL cases_${key})
    continue()
  endif()
  list(LENGTH suite_targets_${suite} sharing)
  if(sharing GREATER 1)
    # Its cases by name: the suite's name also stands for another file's.
    set(filter "")
    foreach(case IN LISTS names_${key})
      if(NOT case IN_LIST alone)
        list(APPEND filter "${case}")
      endif()
    endforeach()
    list(JOIN filter ":" filter)
  else()
    set(filter "${suite}.*")
    if(alone)
      list(JOIN alone ":" excluded)
      set(filter "${filter}-${excluded}")
    endif()
  endif()
  _qumo_suite_timeout(${cases_${key}} "${name}" timeout)
  _qumo_cost_property("${name}" cost)
  string(APPEND content
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${env}]==]"
    " WORKING_DIRECTORY [==[${WORK_DIR}]==] TIMEOUT ${timeout}${cost}${skip_code}")
  if(enabled_${key} EQUAL 0)
    string(APPEND content " DISABLED TRUE")
  endif()
  string(APPEND content ")\n")
endforeach()
if(NOT suites)
  string(APPEND content "# ${PROGRAM} has no tests\n")
endif()
file(WRITE "${OUT}" "${content}")
