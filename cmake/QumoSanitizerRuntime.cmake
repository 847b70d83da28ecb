# clang links its sanitizer runtime statically into programs only, so a
# sanitized shared library would leave the runtime's hooks undefined and
# could not link with -Wl,--no-undefined. In a clang sanitizer build every
# program and library links the runtime's shared library instead: one copy
# serves the process, and a library's link resolves the hooks like any
# other symbol. gcc links its shared runtime already.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  return()
endif()

if(QUMO_SANITIZE MATCHES "address")
  set(_qumo_san_runtime asan)
elseif(QUMO_SANITIZE MATCHES "thread")
  set(_qumo_san_runtime tsan)
elseif(QUMO_SANITIZE MATCHES "memory")
  set(_qumo_san_runtime msan)
else()
  set(_qumo_san_runtime ubsan_standalone)
endif()
set(_qumo_san_name libclang_rt.${_qumo_san_runtime}-${CMAKE_SYSTEM_PROCESSOR}.so)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_qumo_san_name}
                OUTPUT_VARIABLE QUMO_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${QUMO_SANITIZER_RUNTIME}" OR NOT EXISTS "${QUMO_SANITIZER_RUNTIME}")
  message(FATAL_ERROR "QUMO_SANITIZE needs clang's shared runtime ${_qumo_san_name}")
endif()
get_filename_component(QUMO_SANITIZER_RUNTIME_DIR ${QUMO_SANITIZER_RUNTIME} DIRECTORY)
add_link_options(-shared-libsan)
# Programs find the runtime where clang keeps it.
list(APPEND CMAKE_BUILD_RPATH ${QUMO_SANITIZER_RUNTIME_DIR})

# Every program of a ThreadSanitizer build starts the runtime before any
# library's constructor (see tsan_preinit.c).
if(QUMO_SANITIZE MATCHES "thread")
  add_library(qumo_tsan_preinit OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer/tsan_preinit.c)
  link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:qumo_tsan_preinit>")
endif()

# clang's libFuzzer link puts the C++ library ahead of the shared runtime,
# which must load first; the fuzz targets take libFuzzer's archive as an
# ordinary input instead. Called once every target exists.
function(qumo_fuzz_targets_share_runtime)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER}
                          -print-file-name=libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a
                  OUTPUT_VARIABLE fuzzer OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(opts ${t} LINK_OPTIONS)
      if(opts AND "-fsanitize=fuzzer" IN_LIST opts)
        list(TRANSFORM opts REPLACE "^-fsanitize=fuzzer$" "-fsanitize=fuzzer-no-link")
        set_target_properties(${t} PROPERTIES LINK_OPTIONS "${opts}")
        set_property(TARGET ${t} APPEND PROPERTY LINK_LIBRARIES ${fuzzer})
      endif()
    endforeach()
  endwhile()
endfunction()
