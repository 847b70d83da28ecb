# The transaction tests, the test provider library (an object-layer session
# library on the framework, loaded through the session registry) and the
# behaviour tests through it, included by the framework's CMakeLists.txt.
qumo_test(tirsa_framework_FrameworkTransactionTest
          SOURCES ${FW_DIR}/test/FrameworkTransactionTest.cpp LIBS ${fw_test_libs})
target_include_directories(tirsa_framework_FrameworkTransactionTest PRIVATE
                           ${FW_DIR}/test)
target_compile_definitions(tirsa_framework_FrameworkTransactionTest PRIVATE
                           FW_TEST_DIR="${FW_DIR}/test")
