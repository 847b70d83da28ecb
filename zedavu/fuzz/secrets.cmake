# libFuzzer targets for the readers of secrets and of the authority programs'
# input: the authority protocol, stored secret texts and the site key file.
foreach(t fuzz_authority_protocol fuzz_stored_secret fuzz_site_key)
  add_executable(${t} ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp)
  target_link_libraries(${t} PRIVATE dv_zedavu)
  target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../src)
  target_compile_options(${t} PRIVATE -fsanitize=fuzzer)
  target_link_options(${t} PRIVATE -fsanitize=fuzzer)
endforeach()
