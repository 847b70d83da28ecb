# The object layer's generated model classes: one generator, the description
# files under model/, and the function that writes the classes into the
# build tree.
set(QUMO_MODEL_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generate_model.py)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# qumo_model_classes(<var> MODEL <file>... OUTPUT_DIR <dir> COMMENT <text>
#                    [IMPORT <file>... MODULE <Module>])
# Writes <Class>.h and src/<Class>.cpp for every described class, with the
# qualifier definitions and the name table, into OUTPUT_DIR. Sets <var> to
# the generated sources. A library of its own on top of the object layer's
# classes names their description with IMPORT and itself with MODULE: only
# its own classes, qualifier definitions and names are written. The classes are listed when CMake configures, so a
# class added to or removed from the description reconfigures; the files are
# written again when the description or the generator changes.
function(qumo_model_classes var)
  cmake_parse_arguments(A "" "OUTPUT_DIR;COMMENT;MODULE" "MODEL;IMPORT" ${ARGN})
  set(options)
  foreach(imported ${A_IMPORT})
    list(APPEND options --import ${imported})
  endforeach()
  if(A_MODULE)
    list(APPEND options --module ${A_MODULE})
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${A_MODEL}
               ${QUMO_MODEL_GENERATOR})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${QUMO_MODEL_GENERATOR} --list ${options} ${A_MODEL}
                  OUTPUT_VARIABLE files RESULT_VARIABLE list_rc)
  if(NOT list_rc EQUAL 0)
    message(FATAL_ERROR "generate_model.py --list failed")
  endif()
  string(REPLACE "\n" ";" files "${files}")
  list(FILTER files EXCLUDE REGEX "^$")
  list(TRANSFORM files PREPEND ${A_OUTPUT_DIR}/)
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${Python3_EXECUTABLE} ${QUMO_MODEL_GENERATOR} ${options} ${A_OUTPUT_DIR} ${A_MODEL}
    DEPENDS ${A_MODEL} ${A_IMPORT} ${QUMO_MODEL_GENERATOR}
    COMMENT "${A_COMMENT}"
    VERBATIM)
  list(FILTER files INCLUDE REGEX "\\.cpp$")
  set(${var} ${files} PARENT_SCOPE)
endfunction()
