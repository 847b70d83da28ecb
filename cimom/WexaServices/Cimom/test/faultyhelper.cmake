# The program with a deliberate fault that the harness tests start.
qumo_program(qumo_faulty_helper SOURCES ${CIMOM_DIR}/test/qumo_faulty_helper.cpp)
target_compile_options(qumo_faulty_helper PRIVATE ${QUMO_TEST_COMPILE_OPTIONS})
add_dependencies(cimom_QumoServerEndTest qumo_faulty_helper)
