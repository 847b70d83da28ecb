# The two-half class bindings shared by the framework providers: one
# generator, one table per provider, and the ClassBinding helpers.
set(QUMO_CLASS_BINDINGS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUMO_CLASS_BINDINGS_GENERATOR ${QUMO_CLASS_BINDINGS_DIR}/generate_bindings.py)
set(QUMO_CLASS_BINDINGS_SCRIPTS ${QUMO_CLASS_BINDINGS_GENERATOR}
    ${QUMO_CLASS_BINDINGS_DIR}/family_bindings.py ${QUMO_CLASS_BINDINGS_DIR}/binding_views.py)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(NOT TARGET class_bindings)
  add_library(class_bindings STATIC ${QUMO_CLASS_BINDINGS_DIR}/ClassBinding.cpp)
  set_target_properties(class_bindings PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(class_bindings PUBLIC ${QUMO_CLASS_BINDINGS_DIR})
  target_link_libraries(class_bindings PUBLIC QUMOProviderFramework WexaUtilities)
endif()

# qumo_class_bindings(<var> TABLE <table> SOURCE_DIR <dir> OUTPUT_DIR <dir>
#                     FRAGMENT_DIRS <dir>... COMMENT <text>)
# Generates <Class>.h/.cpp for every class of the table, and the stub user
# half My<Class>.cpp of each class whose hand-filled half is absent from
# SOURCE_DIR. Sets <var> to the generated sources and <var>_FRAGMENTS to the
# member fragments (My<Class>.inc) the headers take in.
function(qumo_class_bindings var)
  cmake_parse_arguments(A "" "TABLE;SOURCE_DIR;OUTPUT_DIR;COMMENT" "FRAGMENT_DIRS" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${A_TABLE}
               ${QUMO_CLASS_BINDINGS_SCRIPTS})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${QUMO_CLASS_BINDINGS_GENERATOR} --list ${A_TABLE}
                  OUTPUT_VARIABLE classes RESULT_VARIABLE list_rc)
  if(NOT list_rc EQUAL 0)
    message(FATAL_ERROR "generate_bindings.py --list ${A_TABLE} failed")
  endif()
  string(REPLACE "\n" ";" classes "${classes}")
  list(FILTER classes EXCLUDE REGEX "^$")
  set(generated)
  foreach(cls ${classes})
    list(APPEND generated ${A_OUTPUT_DIR}/${cls}.h ${A_OUTPUT_DIR}/${cls}.cpp)
    if(NOT EXISTS ${A_SOURCE_DIR}/My${cls}.cpp)
      list(APPEND generated ${A_OUTPUT_DIR}/My${cls}.cpp)
    endif()
  endforeach()
  # A class's header takes in the provider's declarations (My<Class>.inc)
  # when there is one; the generator is told which exist, so a new or
  # removed one changes its command and the headers are written again.
  set(fragment_globs)
  foreach(dir ${A_FRAGMENT_DIRS})
    list(APPEND fragment_globs ${dir}/*.inc)
  endforeach()
  file(GLOB fragments CONFIGURE_DEPENDS ${fragment_globs})
  # The hand-filled halves present decide which stubs are written.
  file(GLOB hand_halves CONFIGURE_DEPENDS ${A_SOURCE_DIR}/My*.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${Python3_EXECUTABLE} ${QUMO_CLASS_BINDINGS_GENERATOR} ${A_TABLE} ${A_SOURCE_DIR}
            ${A_OUTPUT_DIR} ${fragments}
    DEPENDS ${A_TABLE} ${QUMO_CLASS_BINDINGS_SCRIPTS} ${fragments}
    COMMENT "${A_COMMENT}"
    VERBATIM)
  list(FILTER generated INCLUDE REGEX "\\.cpp$")
  set(${var} ${generated} PARENT_SCOPE)
  set(${var}_FRAGMENTS ${fragments} PARENT_SCOPE)
endfunction()
