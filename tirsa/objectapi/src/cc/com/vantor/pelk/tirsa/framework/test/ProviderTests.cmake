# The transaction tests, the test provider library (an object-layer session
# library on the framework, loaded through the session registry) and the
# behaviour tests through it, included by the framework's CMakeLists.txt.
qumo_test(tirsa_framework_FrameworkTransactionTest
          SOURCES ${FW_DIR}/test/FrameworkTransactionTest.cpp LIBS ${fw_test_libs})
target_include_directories(tirsa_framework_FrameworkTransactionTest PRIVATE
                           ${FW_DIR}/test)
target_compile_definitions(tirsa_framework_FrameworkTransactionTest PRIVATE
                           FW_TEST_DIR="${FW_DIR}/test")

# The test provider: a real provider session library, also served in process
# by the bridge provider's tests.
qumo_plugin(TirsaFrameworkTestProvider
            SOURCES ${FW_DIR}/test/provider/FrameworkTestProvider.cpp
            LIBS VantorTirsa4framework VantorTirsa4Api)
# ReadRemote describes what it reads as the item provider does.
target_include_directories(TirsaFrameworkTestProvider PRIVATE ${FW_DIR}/../oopp/test/provider)
if(QUMO_FUZZ)
  target_compile_options(TirsaFrameworkTestProvider PRIVATE -fno-sanitize=fuzzer-no-link)
endif()

qumo_test(tirsa_framework_FrameworkProviderTest
          SOURCES ${FW_DIR}/test/FrameworkProviderTest.cpp LIBS ${fw_test_libs})
target_include_directories(tirsa_framework_FrameworkProviderTest PRIVATE
                           ${FW_DIR}/test ${FW_DIR}/test/provider)
add_dependencies(tirsa_framework_FrameworkProviderTest TirsaFrameworkTestProvider)
