// CI_JVM: calls of Java methods of every return type, and main.
#if __has_include(<jni.h>)

#include "CI_JVM.h"

#include "CI_Exception.h"
#include "CI_JVMObjects.h"
#include "CI_JavaArgs.h"
#include "ci_jvm_internal.h"

#include <cstdarg>

using ci_jvm_internal::report;

namespace {

// The context texts of one return type's families.
struct Contexts {
    dv_err_t missing;        // error of a static method not found
    bool missingNamesAll;    // with class, method and signature (else the class)
    const char* lookupV;     // method not found, by name with variable arguments
    const char* lookupA;     // method not found, by name with an argument set
    const char* callV;       // exception after a by-name call with variable arguments
    const char* callA;       // exception after a by-name call with an argument set
    const char* callIds;     // exception after a call by identifiers
    const char* nonvirtual;  // exception after a non-virtual call
    const char* virtualCall; // exception after a virtual call
};

// Families (a) and (b): the class and the static method found by name.
template <class F>
auto byName(CI_JVM* jvm, const CI_String& className, const CI_String& methodName,
            const char* signature, const Contexts& c, bool withSet, F call)
{
    jvm->create();
    JNIEnv* env = jvm->getJNIEnv();
    CI_JVM_Class cls(className);
    jmethodID mid = env->GetStaticMethodID(cls.data(), methodName.data(), signature);
    if (mid == nullptr) {
        CI_ExError ex = c.missingNamesAll
                            ? CI_ExError(c.missing, className, methodName, CI_String(signature))
                            : CI_ExError(c.missing, className);
        report(jvm, ex, withSet ? c.lookupA : c.lookupV);
    }
    auto result = call(env, cls.data(), mid);
    if (dv_si_jvm_isException(&jvm->getJVMHandle()))
        report(jvm, CI_ExError(JAVA_EINVOKEEXC, className, methodName, CI_String(signature)),
               withSet ? c.callA : c.callV);
    return result;
}

// Family (c): a static method by identifiers.
template <class F>
auto byIds(CI_JVM* jvm, const Contexts& c, F call)
{
    jvm->create();
    JNIEnv* env = jvm->getJNIEnv();
    auto result = call(env);
    if (dv_si_jvm_isException(&jvm->getJVMHandle()))
        report(jvm, CI_ExError(JAVA_EINVOKEEXC1), c.callIds);
    return result;
}

// Families (d) and (e): the error names the method, found through the
// object's class while the Java exception is set aside.
template <class F>
auto onObject(CI_JVM* jvm, jobject obj, jmethodID mid, const char* context, F call)
{
    jvm->create();
    JNIEnv* env = jvm->getJNIEnv();
    auto result = call(env);
    if (dv_si_jvm_isException(&jvm->getJVMHandle())) {
        jthrowable pending = env->ExceptionOccurred();
        env->ExceptionClear();
        CI_String name;
        try {
            CI_JVM_Class cls(obj, CI_String::none);
            name = cls.getFullMethodName(mid);
        } catch (...) {
            env->DeleteLocalRef(pending);
            throw;
        }
        env->Throw(pending);
        env->DeleteLocalRef(pending);
        report(jvm, CI_ExError(JAVA_EMIDEXC, name), context);
    }
    return result;
}

dv_bool_t asBool(jboolean b)
{
    return b ? 1 : 0;
}

template <class T>
T asIs(T v)
{
    return v;
}

// va_end on every path of the function that ran va_start.
#define CI_JVM_VA_RETURN_(LAST, CONV, EXPR)                                          \
    va_list ap;                                                                      \
    va_start(ap, LAST);                                                              \
    try {                                                                            \
        auto r_ = EXPR;                                                              \
        va_end(ap);                                                                  \
        return CONV(r_);                                                             \
    } catch (...) {                                                                  \
        va_end(ap);                                                                  \
        throw;                                                                       \
    }

#define CI_JVM_CONTEXTS_(NAME)                                                       \
    {JAVA_ENOSTATICMETHOD, true, "JNI_GetStaticMethodID", "GetStaticMethodID",       \
     "CallStatic" #NAME "MethodV", "CallStatic" #NAME "MethodA",                     \
     "CallStatic" #NAME "MethodV", "CallNonvirtual" #NAME "Method",                  \
     "Call" #NAME "Method"}

const Contexts kVoid = {JAVA_ECLASSNOTFND, false, "InvokeVoidMethod", "InvokeVoidMethod",
                        "InvokeVoidMethod", "InvokeVoidMethod", "InvokeVoidMethod",
                        "invokeNonvirutalVoidMethod", "invokeVoidMethod"};

} // namespace

// The typed members return the JNI call's value; the void ones a dummy.
#define CI_JVM_CALLS_(NAME, RT, CONV, CALLRET)                                           \
    namespace {                                                                          \
    const Contexts k##NAME = CI_JVM_CONTEXTS_(NAME);                                     \
    }                                                                                    \
    RT CI_JVM::invoke##NAME##Method(const CI_String& className,                          \
                                    const CI_String& methodName, const char* signature,  \
                                    ...)                                                 \
    {                                                                                    \
        CI_JVM_OWNER_CHECK();                                                            \
        CI_JVM_VA_RETURN_(signature, CONV,                                               \
                          byName(this, className, methodName, signature, k##NAME, false, \
                                 [&](JNIEnv* e, jclass c, jmethodID m) {                 \
                                     return CALLRET(e->CallStatic##NAME##MethodV(c, m, ap)); \
                                 }))                                                     \
    }                                                                                    \
    RT CI_JVM::invoke##NAME##Method(const CI_String& className,                          \
                                    const CI_String& methodName, const char* signature,  \
                                    CI_JavaArgs& args)                                   \
    {                                                                                    \
        CI_JVM_OWNER_CHECK();                                                            \
        return CONV(byName(this, className, methodName, signature, k##NAME, true,        \
                           [&](JNIEnv* e, jclass c, jmethodID m) {                       \
                               return CALLRET(                                           \
                                   e->CallStatic##NAME##MethodA(c, m, args.data()));     \
                           }));                                                          \
    }                                                                                    \
    RT CI_JVM::invoke##NAME##Method(jclass cls, jmethodID mid, ...)                      \
    {                                                                                    \
        CI_JVM_OWNER_CHECK();                                                            \
        CI_JVM_VA_RETURN_(mid, CONV, byIds(this, k##NAME, [&](JNIEnv* e) {               \
            return CALLRET(e->CallStatic##NAME##MethodV(cls, mid, ap));                  \
        }))                                                                              \
    }                                                                                    \
    RT CI_JVM::invokeNonvirtual##NAME##Method(jobject obj, jclass clz, jmethodID mid, ...) \
    {                                                                                    \
        CI_JVM_OWNER_CHECK();                                                            \
        CI_JVM_VA_RETURN_(mid, CONV,                                                     \
                          onObject(this, obj, mid, k##NAME.nonvirtual, [&](JNIEnv* e) {  \
                              return CALLRET(e->CallNonvirtual##NAME##MethodV(obj, clz,  \
                                                                              mid, ap)); \
                          }))                                                            \
    }                                                                                    \
    RT CI_JVM::invoke##NAME##Method(jobject obj, jmethodID mid, ...)                     \
    {                                                                                    \
        CI_JVM_OWNER_CHECK();                                                            \
        CI_JVM_VA_RETURN_(mid, CONV,                                                     \
                          onObject(this, obj, mid, k##NAME.virtualCall, [&](JNIEnv* e) { \
                              return CALLRET(e->Call##NAME##MethodV(obj, mid, ap));      \
                          }))                                                            \
    }

#define CI_JVM_VALUE_(x) (x)
#define CI_JVM_NONE_(x) ((void)(x))

CI_JVM_CALLS_(Double, jdouble, asIs, CI_JVM_VALUE_)
CI_JVM_CALLS_(Float, jfloat, asIs, CI_JVM_VALUE_)
CI_JVM_CALLS_(Long, jlong, asIs, CI_JVM_VALUE_)
CI_JVM_CALLS_(Int, jint, asIs, CI_JVM_VALUE_)
CI_JVM_CALLS_(Short, jshort, asIs, CI_JVM_VALUE_)
CI_JVM_CALLS_(Char, jchar, asIs, CI_JVM_VALUE_)
CI_JVM_CALLS_(Byte, jbyte, asIs, CI_JVM_VALUE_)
CI_JVM_CALLS_(Boolean, dv_bool_t, asBool, CI_JVM_VALUE_)

// The void members: another lookup error and other context texts.
void CI_JVM::invokeVoidMethod(const CI_String& className, const CI_String& methodName,
                              const char* signature, ...)
{
    CI_JVM_OWNER_CHECK();
    CI_JVM_VA_RETURN_(signature, CI_JVM_NONE_,
                      byName(this, className, methodName, signature, kVoid, false,
                             [&](JNIEnv* e, jclass c, jmethodID m) {
                                 e->CallStaticVoidMethodV(c, m, ap);
                                 return 0;
                             }))
}

void CI_JVM::invokeVoidMethod(const CI_String& className, const CI_String& methodName,
                              const char* signature, CI_JavaArgs& args)
{
    CI_JVM_OWNER_CHECK();
    (void)byName(this, className, methodName, signature, kVoid, true,
                 [&](JNIEnv* e, jclass c, jmethodID m) {
                     e->CallStaticVoidMethodA(c, m, args.data());
                     return 0;
                 });
}

void CI_JVM::invokeVoidMethod(jclass cls, jmethodID mid, ...)
{
    CI_JVM_OWNER_CHECK();
    CI_JVM_VA_RETURN_(mid, CI_JVM_NONE_, byIds(this, kVoid, [&](JNIEnv* e) {
        e->CallStaticVoidMethodV(cls, mid, ap);
        return 0;
    }))
}

void CI_JVM::invokeNonvirtualVoidMethod(jobject obj, jclass clz, jmethodID mid, ...)
{
    CI_JVM_OWNER_CHECK();
    CI_JVM_VA_RETURN_(mid, CI_JVM_NONE_, onObject(this, obj, mid, kVoid.nonvirtual, [&](JNIEnv* e) {
        e->CallNonvirtualVoidMethodV(obj, clz, mid, ap);
        return 0;
    }))
}

void CI_JVM::invokeVoidMethod(jobject obj, jmethodID mid, ...)
{
    CI_JVM_OWNER_CHECK();
    CI_JVM_VA_RETURN_(mid, CI_JVM_NONE_, onObject(this, obj, mid, kVoid.virtualCall, [&](JNIEnv* e) {
        e->CallVoidMethodV(obj, mid, ap);
        return 0;
    }))
}

jobject CI_JVM::invokeNonvirtualObjectMethod(jobject obj, jclass clz, jmethodID mid, ...)
{
    CI_JVM_OWNER_CHECK();
    CI_JVM_VA_RETURN_(mid, asIs, onObject(this, obj, mid, "CallNonvirtualObjectMethod",
                                          [&](JNIEnv* e) {
                                              return e->CallNonvirtualObjectMethodV(obj, clz,
                                                                                    mid, ap);
                                          }))
}

jobject CI_JVM::invokeObjectMethod(jobject obj, jmethodID mid, ...)
{
    CI_JVM_OWNER_CHECK();
    CI_JVM_VA_RETURN_(mid, asIs, onObject(this, obj, mid, "CallObjectMethod", [&](JNIEnv* e) {
        return e->CallObjectMethodV(obj, mid, ap);
    }))
}

void CI_JVM::invokeMain(CI_String clsName, const char** argv, int nargs)
{
    CI_JVM_OWNER_CHECK();
    initialize();
    jobjectArray array = si_JVMNewStringArray(&_jvm, argv, nargs);
    dv_err_t err = dv_si_jvm_invokeMain(&_jvm, clsName.data(), array);
    if (array != nullptr)
        _jvm.env->DeleteLocalRef(array);
    if (err != 0) {
        CI_String context = clsName + ".main";
        CI_ExError ex(err);
        ex.chain(JAVA_EINVOKEFAIL, context);
        javaException(ex, context);
        ex.throwThis();
    }
}

#endif
