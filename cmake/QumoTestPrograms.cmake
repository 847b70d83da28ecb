# The programs that run the tests qumo_test declared (QumoHelpers.cmake).
#
# Compiling each test file alone generates, in every file, the code of
# every template and inline function the file uses: most of a test unit's
# compile time, spent again in the next file of the folder. So the tests of
# a folder that agree on their compile options, include directories,
# libraries and link options, and whose definitions do not contradict each
# other, become one program, their test files compiled a few at a time as
# one unit (qumo_test_unit.py puts each file's code in a namespace of its
# own, so file-local names stay apart). Each declared test keeps its CTest
# names, <target>.<Suite>: the program's listing says which file each case
# is in.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QUMO_TEST_UNIT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/qumo_test_unit.py)
# Test files per compile unit: enough to share most of the work, few
# enough that larger machines still compile a folder in parallel.
set(QUMO_TEST_UNIT_FILES 16 CACHE STRING "Test files compiled together as one unit")

# The properties a test's program must agree on with the other tests in it.
set(_QUMO_TEST_PROGRAM_PROPERTIES INCLUDE_DIRECTORIES COMPILE_OPTIONS COMPILE_FEATURES
    LINK_LIBRARIES LINK_OPTIONS LINK_DIRECTORIES CXX_STANDARD POSITION_INDEPENDENT_CODE)

# Definitions of <target> as NAME=value entries.
function(_qumo_test_definitions target out)
  get_target_property(defs ${target} COMPILE_DEFINITIONS)
  if(NOT defs)
    set(defs "")
  endif()
  set(${out} ${defs} PARENT_SCOPE)
endfunction()

# Whether a test's files define C functions (standing in for the system's
# or the platform layer's), the global allocation functions, or anything in
# a named namespace of their own (a library's function they stand in for, a
# support header's namespace they add to): such definitions reach the
# whole program, or cannot be put in the file's namespace, so the test
# keeps a program of its own, its files compiled as they are.
function(_qumo_test_replaces_globals target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(srcs ${target} SOURCES)
  set(replaces FALSE)
  foreach(s IN LISTS srcs)
    get_filename_component(s "${s}" ABSOLUTE BASE_DIR "${dir}")
    if(NOT s MATCHES "\\.(cpp|cc|cxx)$" OR NOT EXISTS "${s}")
      continue()
    endif()
    file(READ "${s}" text)
    if(text MATCHES "extern \"C\"[^;{]*\\)[ \t\r\n]*\\{"
       OR text MATCHES "operator[ \t]+(new|delete)[ \t]*(\\[[ \t]*\\])?[ \t]*\\("
       OR text MATCHES "\nnamespace[ \t]+[A-Za-z_][A-Za-z0-9_:]*[ \t]*\\{")
      set(replaces TRUE)
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY QUMO_TEST_ALONE ${replaces})
  set(${out} ${replaces} PARENT_SCOPE)
endfunction()

# Whether two lists of definitions give one macro two meanings.
function(_qumo_definitions_conflict a b out)
  set(conflict FALSE)
  foreach(da IN LISTS a)
    string(REGEX REPLACE "=.*" "" na "${da}")
    foreach(db IN LISTS b)
      string(REGEX REPLACE "=.*" "" nb "${db}")
      if(na STREQUAL nb AND NOT da STREQUAL db)
        set(conflict TRUE)
      endif()
    endforeach()
  endforeach()
  set(${out} ${conflict} PARENT_SCOPE)
endfunction()

# qumo_test_program_file(<test> <var>): the program that runs the cases of
# the test <test> declared, for a test added by add_test.
function(qumo_test_program_file test var)
  set(${var} "$<GENEX_EVAL:$<TARGET_PROPERTY:${test},QUMO_TEST_PROGRAM_FILE>>" PARENT_SCOPE)
endfunction()

# Called at the end of each folder that declared tests: the programs are
# made in the folder, where its imported targets and definitions apply.
function(qumo_test_programs)
  # Behind the folder's own deferred calls, which may still set properties.
  if(NOT ARGV0 STREQUAL "last")
    cmake_language(DEFER CALL qumo_test_programs last)
    return()
  endif()
  get_property(holders DIRECTORY PROPERTY QUMO_TEST_HOLDERS)
  set(groups "")
  set(n 0)
  foreach(h IN LISTS holders)
    get_target_property(dir ${h} SOURCE_DIR)
    set(key "${dir}")
    foreach(p IN LISTS _QUMO_TEST_PROGRAM_PROPERTIES)
      get_target_property(v ${h} ${p})
      string(APPEND key "|${p}=${v}")
    endforeach()
    _qumo_test_replaces_globals(${h} replaces)
    if(replaces)
      string(APPEND key "|alone=${h}")
    endif()
    string(MD5 key "${key}")
    _qumo_test_definitions(${h} defs)
    set(chosen "")
    foreach(g IN LISTS groups)
      if(group_key_${g} STREQUAL key)
        _qumo_definitions_conflict("${group_defs_${g}}" "${defs}" conflict)
        if(NOT conflict)
          set(chosen ${g})
          break()
        endif()
      endif()
    endforeach()
    if(chosen STREQUAL "")
      math(EXPR n "${n} + 1")
      set(chosen ${n})
      list(APPEND groups ${chosen})
      set(group_key_${chosen} ${key})
      set(group_defs_${chosen} "")
      set(group_holders_${chosen} "")
    endif()
    list(APPEND group_holders_${chosen} ${h})
    list(APPEND group_defs_${chosen} ${defs})
    list(REMOVE_DUPLICATES group_defs_${chosen})
  endforeach()
  foreach(g IN LISTS groups)
    get_property(names GLOBAL PROPERTY QUMO_TEST_PROGRAMS)
    _qumo_test_program_name("${group_holders_${g}}" "${names}" name)
    set_property(GLOBAL APPEND PROPERTY QUMO_TEST_PROGRAMS ${name})
    _qumo_test_program(${name} "${group_holders_${g}}" "${group_defs_${g}}")
    foreach(h IN LISTS group_holders_${g})
      set_target_properties(${h} PROPERTIES QUMO_TEST_PROGRAM ${name}
                            QUMO_TEST_PROGRAM_FILE $<TARGET_FILE:${name}>)
      foreach(p IN LISTS _QUMO_TEST_PROGRAM_PROPERTIES COMPILE_DEFINITIONS SOURCES)
        get_property(v TARGET ${h} PROPERTY ${p})
        set_property(TARGET ${h} PROPERTY QUMO_TEST_WAS_${p} "${v}")
      endforeach()
    endforeach()
  endforeach()
endfunction()

# Called last: what other folders' deferred calls added to a test since
# its folder ended (dependencies, libraries, include directories,
# definitions) reaches its program too.
function(qumo_test_programs_check)
  get_property(holders GLOBAL PROPERTY QUMO_TEST_HOLDERS)
  foreach(h IN LISTS holders)
    get_target_property(program ${h} QUMO_TEST_PROGRAM)
    get_target_property(deps ${h} MANUALLY_ADDED_DEPENDENCIES)
    if(deps)
      add_dependencies(${program} ${deps})
    endif()
    foreach(p IN LISTS _QUMO_TEST_PROGRAM_PROPERTIES COMPILE_DEFINITIONS SOURCES)
      get_property(was TARGET ${h} PROPERTY QUMO_TEST_WAS_${p})
      get_property(now TARGET ${h} PROPERTY ${p})
      if("${now}" STREQUAL "${was}")
        continue()
      endif()
      set(added ${now})
      list(REMOVE_ITEM added ${was})
      if(p STREQUAL "SOURCES" OR NOT added)
        message(FATAL_ERROR "The test ${h} was given ${p} ${added} after its folder ended: "
                            "give it where the test is declared.")
      endif()
      if(p STREQUAL "COMPILE_DEFINITIONS")
        get_target_property(defs ${program} COMPILE_DEFINITIONS)
        _qumo_definitions_conflict("${defs}" "${added}" conflict)
        if(conflict)
          message(FATAL_ERROR "The test ${h} was given definitions ${added} after its folder "
                              "ended that contradict its program's ${defs}.")
        endif()
      endif()
      set_property(TARGET ${program} APPEND PROPERTY ${p} ${added})
      set_property(TARGET ${h} PROPERTY QUMO_TEST_WAS_${p} "${now}")
    endforeach()
  endforeach()
endfunction()

# A program's name: the tests' common prefix and "tests", numbered where
# two programs would share it.
function(_qumo_test_program_name holders taken out)
  list(GET holders 0 first)
  string(REGEX REPLACE "_[^_]*$" "" prefix "${first}")
  foreach(h IN LISTS holders)
    while(NOT prefix STREQUAL "" AND NOT h MATCHES "^${prefix}_")
      if(prefix MATCHES "_")
        string(REGEX REPLACE "_[^_]*$" "" prefix "${prefix}")
      else()
        set(prefix "")
      endif()
    endwhile()
  endforeach()
  if(prefix STREQUAL "")
    set(prefix qumo)
  endif()
  set(name ${prefix}_tests)
  set(i 2)
  while(name IN_LIST taken OR TARGET ${name})
    set(name ${prefix}_tests${i})
    math(EXPR i "${i} + 1")
  endwhile()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# The test support headers a test file includes: headers found in a test
# folder, beside the file or on its include path. Support headers of
# different folders may define the same helpers (str(), a fixture), so only
# files that include the same ones are compiled together; product headers
# are made to be included together.
function(_qumo_test_support_headers file include_dirs out)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(here "${file}" DIRECTORY)
  set(found "")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    foreach(d IN ITEMS "${here}" LISTS include_dirs)
      if(d MATCHES "/test(/|$)" AND EXISTS "${d}/${header}")
        get_filename_component(path "${d}/${header}" REALPATH)
        list(APPEND found "${path}")
        break()
      endif()
    endforeach()
  endforeach()
  list(SORT found)
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(_qumo_test_program name holders defs)
  list(GET holders 0 first)
  set(work_dir ${CMAKE_CURRENT_BINARY_DIR})
  set(unit_dir ${CMAKE_BINARY_DIR}/test-units/${name})
  get_target_property(include_dirs ${first} INCLUDE_DIRECTORIES)
  if(NOT include_dirs)
    set(include_dirs "")
  endif()
  set(units "")
  set(plain "")
  set(map "")
  set(kinds "")
  foreach(h IN LISTS holders)
    get_target_property(dir ${h} SOURCE_DIR)
    get_target_property(srcs ${h} SOURCES)
    get_target_property(alone ${h} QUMO_TEST_ALONE)
    set(files "")
    foreach(s IN LISTS srcs)
      get_filename_component(s "${s}" ABSOLUTE BASE_DIR "${dir}")
      list(APPEND files "${s}")
      get_source_file_property(generated "${s}" GENERATED)
      if(s MATCHES "Test\\.cpp$" AND NOT generated AND NOT alone)
        _qumo_test_support_headers("${s}" "${include_dirs}" support)
        string(MD5 kind "${support}")
        if(NOT kind IN_LIST kinds)
          list(APPEND kinds ${kind})
          set(kind_files_${kind} "")
        endif()
        list(APPEND kind_files_${kind} "${s}")
      elseif(s MATCHES "\\.(cpp|cc|cxx|c)$")
        list(APPEND plain "${s}")
      endif()
    endforeach()
    list(JOIN files "," files_text)
    string(APPEND map "${h}=${files_text}\n")
  endforeach()
  set(unit_n 0)
  foreach(kind IN LISTS kinds)
    set(batch "")
    foreach(f IN LISTS kind_files_${kind})
      list(APPEND batch "${f}")
      list(LENGTH batch count)
      if(count EQUAL QUMO_TEST_UNIT_FILES)
        _qumo_test_unit(${unit_dir}/unit${unit_n}.cpp "${batch}")
        list(APPEND units ${unit_dir}/unit${unit_n}.cpp)
        math(EXPR unit_n "${unit_n} + 1")
        set(batch "")
      endif()
    endforeach()
    if(batch)
      _qumo_test_unit(${unit_dir}/unit${unit_n}.cpp "${batch}")
      list(APPEND units ${unit_dir}/unit${unit_n}.cpp)
      math(EXPR unit_n "${unit_n} + 1")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES plain)

  add_executable(${name} ${units} ${plain})
  foreach(p IN LISTS _QUMO_TEST_PROGRAM_PROPERTIES)
    get_target_property(v ${first} ${p})
    if(NOT v STREQUAL "v-NOTFOUND")
      set_property(TARGET ${name} PROPERTY ${p} "${v}")
    endif()
  endforeach()
  set_property(TARGET ${name} PROPERTY COMPILE_DEFINITIONS "${defs}")
  _qumo_test_pch(${name})

  set(map_file ${unit_dir}/tests.txt)
  file(WRITE ${map_file} "${map}")
  set(suites ${unit_dir}/suites.cmake)
  set(list_cmd ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${name}> -DPROGRAM=${name}
    -DMAP=${map_file} -DOUT=${suites} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK_DIR=${work_dir}
    -P ${QUMO_TEST_SUITES_SCRIPT})
  add_custom_command(TARGET ${name} POST_BUILD COMMAND ${list_cmd} VERBATIM)
  string(REPLACE ";" " " list_cmd_text "${list_cmd}")
  file(GENERATE OUTPUT ${unit_dir}/include.cmake CONTENT
"if(EXISTS \"$<TARGET_FILE:${name}>\")
  if(NOT EXISTS \"${suites}\" OR NOT \"${suites}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\"
     OR NOT \"${suites}\" IS_NEWER_THAN \"${QUMO_TESTS_ALONE_FILE}\"
     OR NOT \"${suites}\" IS_NEWER_THAN \"${QUMO_TEST_COSTS_FILE}\")
    execute_process(COMMAND ${list_cmd_text})
  endif()
  include(\"${suites}\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${unit_dir}/include.cmake)
endfunction()

function(_qumo_test_unit out files)
  # A file's quoted includes are looked for beside it first, as before.
  set(quote_dirs "")
  foreach(f IN LISTS files)
    get_filename_component(d "${f}" DIRECTORY)
    list(APPEND quote_dirs "${d}")
  endforeach()
  list(REMOVE_DUPLICATES quote_dirs)
  list(TRANSFORM quote_dirs PREPEND "-iquote")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The #line directives make GCC take each file for a header, where it
    # warns of classes built on the file's own anonymous types.
    list(APPEND quote_dirs -Wno-subobject-linkage)
  endif()
  set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS "${quote_dirs}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${QUMO_TEST_UNIT_SCRIPT} ${out} ${files}
    DEPENDS ${QUMO_TEST_UNIT_SCRIPT} ${files}
    COMMENT "Joining test files into ${out}"
    VERBATIM)
endfunction()
