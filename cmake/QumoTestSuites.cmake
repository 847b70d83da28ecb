# cmake -DEXE=<program> -DTARGET=<name> -DOUT=<file> -DBUILD_DIR=<dir>
#       -DWORK_DIR=<dir> -P QumoTestSuites.cmake
#
# Lists the GoogleTest program's cases and writes to OUT one CTest test per
# suite, <name>.<Suite>, running that suite's cases in one process. A
# suite's cases share a fixture; starting a sanitized process for each case
# costs more than most cases take. A failing case still fails its suite and
# is named in the output, and the process's other cases still run.
# Typed and parameterized suites (Prefix/Suite, Suite/0) are suites of
# their own. When the listing fails, the whole program runs as one test so
# that its failure shows.

foreach(var EXE TARGET OUT BUILD_DIR WORK_DIR)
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
# within what one stuck process may cost a run.
function(_qumo_suite_timeout cases out)
  math(EXPR t "300 + 30 * (${cases} - 1)")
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
execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORK_DIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_err
  RESULT_VARIABLE rc
  TIMEOUT 120)

set(content "")
if(NOT rc EQUAL 0)
  message(WARNING "${TARGET}: listing its tests failed (${rc}); it runs as one test\n${listing_err}")
  _qumo_cost_property("${TARGET}" cost)
  string(APPEND content
    "add_test([==[${TARGET}]==] [==[${EXE}]==])\n"
    "set_tests_properties([==[${TARGET}]==] PROPERTIES ENVIRONMENT [==[${env}]==]"
    " WORKING_DIRECTORY [==[${WORK_DIR}]==] TIMEOUT 1800${cost} SKIP_RETURN_CODE 77)\n")
  file(WRITE "${OUT}" "${content}")
  return()
endif()

# Keep list separators in the output from splitting lines.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
    set(enabled_${suite} 0)
  elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)")
    set(case "${CMAKE_MATCH_1}")
    list(APPEND names_${suite} "${suite}.${case}")
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
    if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
    endif()
  endif()
endforeach()

# A program whose every case that ran skipped itself ends with this status
# (the tests' main), which CTest then counts as skipped, not passed.
set(skip_code " SKIP_RETURN_CODE 77")

foreach(suite IN LISTS suites)
  set(name "${TARGET}.${suite}")
  list(FIND QUMO_TEST_CHILD_SUITES "${TARGET}:${suite}" child_suite)
  if(NOT child_suite EQUAL -1)
    continue()
  endif()
  # This suite's cases that run alone, as tests of their own.
  set(alone "")
  foreach(entry IN LISTS QUMO_TESTS_ALONE)
    if(entry STREQUAL "${TARGET}:*")
      set(cases ${names_${suite}})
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
  if(alone_count EQUAL cases_${suite})
    continue()
  endif()
  set(filter "${suite}.*")
  if(alone)
    list(JOIN alone ":" excluded)
    set(filter "${filter}-${excluded}")
  endif()
  _qumo_suite_timeout(${cases_${suite}} timeout)
  _qumo_cost_property("${name}" cost)
  string(APPEND content
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${env}]==]"
    " WORKING_DIRECTORY [==[${WORK_DIR}]==] TIMEOUT ${timeout}${cost}${skip_code}")
  if(enabled_${suite} EQUAL 0)
    string(APPEND content " DISABLED TRUE")
  endif()
  string(APPEND content ")\n")
endforeach()
if(NOT suites)
  string(APPEND content "# ${TARGET} has no tests\n")
endif()
file(WRITE "${OUT}" "${content}")
