# The Java bridge tests: classes of their own compiled with the JDK's javac
# into one archive, the class library to bind the natives from, and the
# authority program of the authority tests.
find_package(Java COMPONENTS Development QUIET)
if(TARGET zedavu_JavaBridgeTest AND Java_JAVAC_EXECUTABLE)
  include(UseJava)
  set(java_dir ${CMAKE_CURRENT_SOURCE_DIR}/java)
  add_jar(zedavu_test_bridge_jar
    SOURCES ${java_dir}/zvtest/Sample.java
            ${java_dir}/com/dorvik/zedavu/CI_JNI.java
            ${java_dir}/com/dorvik/zedavu/CI_ClientAuth.java
    OUTPUT_NAME bridge
    OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(javac_real ${Java_JAVAC_EXECUTABLE} REALPATH)
  get_filename_component(jdk_bin ${javac_real} DIRECTORY)
  get_filename_component(jdk_home ${jdk_bin} DIRECTORY)
  add_dependencies(zedavu_JavaBridgeTest zedavu_test_bridge_jar zedavu_test_authority)
  target_compile_definitions(zedavu_JavaBridgeTest PRIVATE
    TEST_BRIDGE_JAR="${CMAKE_CURRENT_BINARY_DIR}/bridge.jar"
    TEST_JDK_HOME="${jdk_home}"
    TEST_AUTHORITY_PROGRAM="$<TARGET_FILE:zedavu_test_authority>"
    TEST_ZEDAVU_LIBRARY="$<TARGET_FILE:dv_zedavu>")
endif()
