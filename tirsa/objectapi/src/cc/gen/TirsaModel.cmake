# The object layer's generated model classes: one generator, the description
# files under model/, and the function that writes the classes into the
# build tree.
set(QUMO_MODEL_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generate_model.py)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# qumo_model_classes(<var> MODEL <file>... OUTPUT_DIR <dir> COMMENT <text>)
# Writes <Class>.h and src/<Class>.cpp for every described class, with the
# qualifier definitions and the name table, into OUTPUT_DIR. Sets <var> to
# the generated sources. The classes are listed when CMake configures, so a
# class added to or removed from the description reconfigures; the files are
# written again when the description or the generator changes.
function(qumo_model_classes var)
  cmake_parse_arguments(A "" "OUTPUT_DIR;COMMENT" "MODEL" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${A_MODEL}
               ${QUMO_MODEL_GENERATOR})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${QUMO_MODEL_GENERATOR} --list ${A_MODEL}
                  OUTPUT_VARIABLE files RESULT_VARIABLE list_rc)
  if(NOT list_rc EQUAL 0)
    message(FATAL_ERROR "generate_model.py --list failed")
  endif()
  string(REPLACE "\n" ";" files "${files}")
  list(FILTER files EXCLUDE REGEX "^$")
  list(TRANSFORM files PREPEND ${A_OUTPUT_DIR}/)
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${Python3_EXECUTABLE} ${QUMO_MODEL_GENERATOR} ${A_OUTPUT_DIR} ${A_MODEL}
    DEPENDS ${A_MODEL} ${QUMO_MODEL_GENERATOR}
    COMMENT "${A_COMMENT}"
    VERBATIM)
  list(FILTER files INCLUDE REGEX "\\.cpp$")
  set(${var} ${files} PARENT_SCOPE)
endfunction()
