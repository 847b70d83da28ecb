# The native session, its class cache, intrinsic operations, instances and
# subscriptions over a native provider of the test, through the plug-in
# itself (the session registry opens it again by name).
qumo_test(tirsaprov_NativeSessionTest
          SOURCES ${TP_DIR}/test/NativeSessionTest.cpp ${TP_DIR}/test/NativeSessionSupport.cpp
          LIBS TirsaProvider)
target_include_directories(tirsaprov_NativeSessionTest PRIVATE ${TP_DIR}/test
  ${PROJECT_SOURCE_DIR}/cimom/WexaServices/Cimom/WexaProviderPluginManager/test)
target_compile_definitions(tirsaprov_NativeSessionTest PRIVATE
                           TP_PLUGIN_FILE="$<TARGET_FILE:TirsaProvider>")
