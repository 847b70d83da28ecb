/* A library that can be loaded in place of libjvm.so but has no
 * JNI_CreateJavaVM. */
int dvtestfakejvm_marker(void)
{
    return 42;
}
