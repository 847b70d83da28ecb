# libFuzzer target for the token texts of the toolkit (native and SAML 2.0).
add_executable(fuzz_kesto_create_token ${CMAKE_CURRENT_LIST_DIR}/fuzz_kesto_create_token.cpp)
target_link_libraries(fuzz_kesto_create_token PRIVATE kespa_toolkit)
target_compile_options(fuzz_kesto_create_token PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_kesto_create_token PRIVATE -fsanitize=fuzzer)

# libFuzzer target for the certificate-to-role mapping file's reader.
add_executable(fuzz_kesto_mapping_file ${CMAKE_CURRENT_LIST_DIR}/fuzz_kesto_mapping_file.cpp)
target_link_libraries(fuzz_kesto_mapping_file PRIVATE kesto_security_core)
target_include_directories(fuzz_kesto_mapping_file PRIVATE
                           ${CMAKE_CURRENT_LIST_DIR}/../../../../cimom/WexaServices/WexaUtilities/fuzz)
target_compile_options(fuzz_kesto_mapping_file PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_kesto_mapping_file PRIVATE -fsanitize=fuzzer)
add_dependencies(fuzz_kesto_mapping_file TlsBridge)

# libFuzzer target for the certificate data of the certificate operations.
add_executable(fuzz_kesto_certificate_data ${CMAKE_CURRENT_LIST_DIR}/fuzz_kesto_certificate_data.cpp)
target_link_libraries(fuzz_kesto_certificate_data PRIVATE kespa_toolkit)
target_compile_options(fuzz_kesto_certificate_data PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_kesto_certificate_data PRIVATE -fsanitize=fuzzer)

# libFuzzer target for the filter values of the LDAP authority.
add_executable(fuzz_kesto_ldap_filter ${CMAKE_CURRENT_LIST_DIR}/fuzz_kesto_ldap_filter.cpp)
target_link_libraries(fuzz_kesto_ldap_filter PRIVATE kespa_toolkit)
target_compile_options(fuzz_kesto_ldap_filter PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_kesto_ldap_filter PRIVATE -fsanitize=fuzzer)
