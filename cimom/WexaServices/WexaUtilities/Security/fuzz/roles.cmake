# libFuzzer target of the roles files through the security helper;
# configured by scripts/build-fuzz. Seeds in roles_seeds/ (with the shipped
# config/*Roles.xml), which the roles tests also run.
add_executable(fuzz_roles_files ${CMAKE_CURRENT_LIST_DIR}/fuzz_roles_files.cpp)
target_link_libraries(fuzz_roles_files PRIVATE WexaUtilities)
target_compile_definitions(fuzz_roles_files PRIVATE QUMO_SHIPPED_CONFIG="${CMAKE_SOURCE_DIR}/config")
target_compile_options(fuzz_roles_files PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_roles_files PRIVATE -fsanitize=fuzzer)
