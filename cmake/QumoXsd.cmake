# qumo_xsd_cxx_tree(<out_var> SCHEMA <file.xsd> OUTPUT_DIR <dir> [OPTIONS ...])
# Generates the tree-mapping bindings of one schema at build time:
# <dir>/<name>.hxx and <dir>/<name>.cxx, where <name> is the schema's base
# name, in C++11 mode (std::unique_ptr). OPTIONS go to xsdcxx unchanged
# (namespace map, naming, serialization). Appends the .cxx to <out_var>;
# editing the schema regenerates both files. Nothing generated is checked in.
find_program(QUMO_XSDCXX NAMES xsdcxx)
if(NOT QUMO_XSDCXX)
  message(FATAL_ERROR "xsdcxx not found (scripts/install-deps installs it)")
endif()

function(qumo_xsd_cxx_tree out_var)
  cmake_parse_arguments(A "" "SCHEMA;OUTPUT_DIR" "OPTIONS" ${ARGN})
  if(NOT A_SCHEMA OR NOT A_OUTPUT_DIR)
    message(FATAL_ERROR "qumo_xsd_cxx_tree: SCHEMA and OUTPUT_DIR are required")
  endif()
  get_filename_component(schema ${A_SCHEMA} ABSOLUTE)
  get_filename_component(name ${schema} NAME_WE)
  set(hxx ${A_OUTPUT_DIR}/${name}.hxx)
  set(cxx ${A_OUTPUT_DIR}/${name}.cxx)
  add_custom_command(OUTPUT ${hxx} ${cxx}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_OUTPUT_DIR}
    COMMAND ${QUMO_XSDCXX} cxx-tree --std c++11 --hxx-suffix .hxx --cxx-suffix .cxx
            --output-dir ${A_OUTPUT_DIR} ${A_OPTIONS} ${schema}
    DEPENDS ${schema}
    COMMENT "Generating the bindings of ${name}.xsd"
    VERBATIM)
  # The generated code is the tool's, not ours: keep its warnings out of
  # the build log (the runtime headers are system headers already).
  set_source_files_properties(${cxx} PROPERTIES COMPILE_OPTIONS "-Wno-unused-parameter")
  set(${out_var} ${${out_var}} ${cxx} PARENT_SCOPE)
endfunction()
