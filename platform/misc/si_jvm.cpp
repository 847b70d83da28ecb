// Embedded Java VM: loading libjvm, creating the VM and calling static
// String[] methods through JNI 1.2.
#if __has_include(<jni.h>)

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_jvm.h"
#include "dv_si_module.h"
#include "dv_si_stacktrace.h"

namespace {

using CreateJavaVM = jint (*)(JavaVM **, void **, void *);

const char kMainSignature[] = "([Ljava/lang/String;)V";
// Longest JDK path the stack traces can take, terminator included.
constexpr size_t kJdkPathSize = 4097;

const char *jdk_home()
{
    const char *home = getenv("DV_JDK_HOME");
    return home != nullptr && home[0] != '\0' ? home : nullptr;
}

// A process with a VM gets Java stack traces when the JDK has jstack.
void note_jdk_for_traces()
{
    const char *home = jdk_home();
    if (home == nullptr || strlen(home) >= kJdkPathSize)
        return;
    std::string jstack = std::string(home) + "/bin/jstack";
    if (access(jstack.c_str(), F_OK) == 0)
        si_stacktrace_set_jdk(home);
}

// The loader's search path first; a JDK keeps libjvm outside it, so then
// the JDK named by DV_JDK_HOME. The result is the loader's error when both
// fail.
dv_err_t load_vm_library(dv_jvm_t *jvmdata)
{
    char *etext = nullptr;
    dv_lhandle_t handle = nullptr;
    dv_err_t err = dv_si_library_nload("jvm", &etext, &handle);
    free(etext);
    if (err == 0) {
        jvmdata->libhandle = handle;
        return 0;
    }
    const char *home = jdk_home();
    if (home != nullptr) {
        std::string path = std::string(home) + "/lib/server/libjvm.so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (handle != nullptr) {
            jvmdata->libhandle = handle;
            return 0;
        }
    }
    jvmdata->libhandle = nullptr;
    return err;
}

}  // namespace

extern "C" {

dv_err_t dv_si_jvm_create(dv_jvm_t *jvmdata, JavaVMInitArgs *vmargs)
{
    if (jvmdata == nullptr || vmargs == nullptr)
        return EINVAL;
    note_jdk_for_traces();
    if (jvmdata->libhandle == nullptr) {
        dv_err_t err = load_vm_library(jvmdata);
        if (err != 0)
            return err;
    }
    vmargs->version = JNI_VERSION_1_2;
    vmargs->ignoreUnrecognized = JNI_TRUE;

    auto create = reinterpret_cast<CreateJavaVM>(
        dv_si_lib_entry(jvmdata->libhandle, "JNI_CreateJavaVM"));
    if (create == nullptr)
        return JVMI_ENOCREATE;
    JavaVM *vm = nullptr;
    JNIEnv *env = nullptr;
    if (create(&vm, reinterpret_cast<void **>(&env), vmargs) != JNI_OK)
        return JVMI_ECREATE;
    jvmdata->jvm = vm;
    jvmdata->env = env;
    return 0;
}

void dv_si_jvm_destroy(dv_jvm_t *jvmdata)
{
    if (jvmdata == nullptr || jvmdata->jvm == nullptr)
        return;
    jvmdata->jvm->DestroyJavaVM();
    jvmdata->jvm = nullptr;
    jvmdata->env = nullptr;
}

dv_bool_t dv_si_jvm_enabled(dv_jvm_t *jvmdata)
{
    if (jvmdata == nullptr)
        return 0;
    if (jvmdata->libhandle != nullptr)
        return 1;
    return load_vm_library(jvmdata) == 0;
}

dv_err_t dv_si_jvm_invokeMain(dv_jvm_t *jvmdata, const char *className, jobjectArray args)
{
    return dv_si_jvm_invokeStaticVoid(jvmdata, className, "main", args);
}

dv_err_t dv_si_jvm_invokeStaticVoid(dv_jvm_t *jvmdata, const char *className,
                                    const char *rtn, jobjectArray args)
{
    if (jvmdata == nullptr || jvmdata->env == nullptr || className == nullptr ||
        rtn == nullptr)
        return EINVAL;
    JNIEnv *env = jvmdata->env;
    jclass cls = env->FindClass(className);
    if (cls == nullptr)
        return JVMI_ECLASSNFND;
    jmethodID method = env->GetStaticMethodID(cls, rtn, kMainSignature);
    if (method == nullptr) {
        env->DeleteLocalRef(cls);
        return JVMI_EMETHODNFND;
    }
    env->CallStaticVoidMethod(cls, method, args);
    env->DeleteLocalRef(cls);
    return env->ExceptionCheck() ? JVMI_EXCEPTION : 0;
}

dv_bool_t dv_si_jvm_isException(dv_jvm_t *jvmdata)
{
    if (jvmdata == nullptr || jvmdata->env == nullptr)
        return 0;
    return jvmdata->env->ExceptionCheck() ? 1 : 0;
}

dv_err_t dv_si_jvm_showException(dv_jvm_t *jvmdata, const char *text)
{
    if (jvmdata == nullptr || jvmdata->env == nullptr)
        return 0;
    JNIEnv *env = jvmdata->env;
    jthrowable exc = env->ExceptionOccurred();
    if (exc == nullptr)
        return 0;
    if (text != nullptr) {
        fprintf(stderr, "%s\n", text);
        fflush(stderr);
    }
    env->ExceptionDescribe();
    env->DeleteLocalRef(exc);
    return JVMI_EXCEPTION;
}

jobjectArray si_JVMNewStringArray(dv_jvm_t *jvmdata, const char **cpp, int count)
{
    if (jvmdata == nullptr || jvmdata->env == nullptr || count < 0 ||
        (count > 0 && cpp == nullptr))
        return nullptr;
    JNIEnv *env = jvmdata->env;
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr)
        return nullptr;
    jobjectArray array = env->NewObjectArray(count, stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        jstring s = cpp[i] != nullptr ? env->NewStringUTF(cpp[i]) : nullptr;
        if (s == nullptr) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
        env->SetObjectArrayElement(array, i, s);
        env->DeleteLocalRef(s);
        if (env->ExceptionCheck()) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
    }
    return array;
}

}  // extern "C"

#endif  // __has_include(<jni.h>)
