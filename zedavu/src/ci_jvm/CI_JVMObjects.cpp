// Wrappers of Java strings, classes and objects over global references.
#if __has_include(<jni.h>)

#include "CI_JVMObjects.h"

#include "CI_Exception.h"
#include "CI_JVM.h"
#include "CI_fmt.h"
#include "ci_jvm_internal.h"

#include <cstdarg>

using ci_jvm_internal::globalOf;
using ci_jvm_internal::report;
using ci_jvm_internal::shareGlobal;


// ---- CI_JVM_String --------------------------------------------------------

CI_JVM_String::CI_JVM_String(const CI_String& str) : _jstr(nullptr)
{
    CI_JVM* jvm = CI_JVM::getJVM();
    JNIEnv* env = jvm->getJNIEnv();
    jstring local = env->NewStringUTF(str.data());
    if (local == nullptr)
        report(jvm, CI_ExError(JAVA_ECNSTSTR, str), "JNI_NewStringUTF");
    _jstr = static_cast<jstring>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (_jstr == nullptr)
        report(jvm, CI_ExError(JAVA_ECNSTSTR, str), "NewGlobalRef");
}

CI_JVM_String::CI_JVM_String(CI_JVM_Object& obj) : _jstr(nullptr)
{
    CI_JVM* jvm = CI_JVM::getJVM();
    if (jvm->isInstanceOf(obj.data(), CI_String("java/lang/String")))
        _jstr = static_cast<jstring>(jvm->getJNIEnv()->NewGlobalRef(obj.data()));
    if (_jstr == nullptr)
        report(jvm, CI_ExError(JAVA_ECNSTSTRJ), "NewGlobalRef");
}

CI_JVM_String::CI_JVM_String(jstring local) : _jstr(nullptr)
{
    CI_JVM* jvm = CI_JVM::getJVM();
    if (local == nullptr)
        report(jvm, CI_ExError(JAVA_ECNSTSTRJ), "NewGlobalRef");
    _jstr = static_cast<jstring>(globalOf(jvm, local));
}

CI_JVM_String::~CI_JVM_String()
{
    CI_JVM::releaseGlobal(_jstr);
}

// ---- CI_JVM_Class ---------------------------------------------------------

CI_JVM_Class::CI_JVM_Class() : _jcls(nullptr), _className(CI_String::none) {}

CI_JVM_Class::CI_JVM_Class(const CI_String& className) : _jcls(nullptr), _className(className)
{
    CI_JVM* jvm = CI_JVM::getJVM();
    _jcls = static_cast<jclass>(globalOf(jvm, jvm->findClass(className)));
}

CI_JVM_Class::CI_JVM_Class(const jobject& obj, CI_String className)
    : _jcls(nullptr), _className(className)
{
    if (obj == nullptr)
        CI_ExError(JAVA_EOBJNULL).throwThis();
    CI_JVM* jvm = CI_JVM::getJVM();
    _jcls = static_cast<jclass>(globalOf(jvm, jvm->getJNIEnv()->GetObjectClass(obj)));
}

CI_JVM_Class::CI_JVM_Class(const CI_JVM_Class& src) : _jcls(nullptr), _className(src._className)
{
    if (src._jcls != nullptr)
        _jcls = static_cast<jclass>(shareGlobal(src._jcls));
}

CI_JVM_Class& CI_JVM_Class::operator=(const CI_JVM_Class& src)
{
    if (this == &src)
        return *this;
    release();
    _jcls = static_cast<jclass>(shareGlobal(src._jcls));
    _className = src._className;
    return *this;
}

void CI_JVM_Class::release()
{
    CI_JVM::releaseGlobal(_jcls);
    _jcls = nullptr;
}

CI_JVM_Class::~CI_JVM_Class()
{
    release();
    _className = CI_String();
}

CI_String CI_JVM_Class::getClassName(dv_bool_t silent)
{
    CI_JVM* jvm = CI_JVM::getJVM();
    JNIEnv* env = jvm->getJNIEnv();
    if (_className.isNone() && _jcls != nullptr && !env->ExceptionCheck()) {
        CI_JVM_Class clsClass(CI_String("java/lang/Class"));
        jmethodID mid = env->GetMethodID(clsClass.data(), "getName", "()Ljava/lang/String;");
        if (mid != nullptr) {
            auto name = static_cast<jstring>(env->CallObjectMethod(_jcls, mid));
            if (name != nullptr && !env->ExceptionCheck())
                _className = ci_jvm_internal::takeString(env, name);
            else if (name != nullptr)
                env->DeleteLocalRef(name);
        }
    }
    if (_className.isNone()) {
        if (silent) {
            env->ExceptionClear();
            _className = CI_String("-");
        }
        if (dv_si_jvm_isException(&jvm->getJVMHandle()))
            report(jvm, CI_ExError(JAVA_EGETCLSNMEXC), "getClassName");
    }
    return _className;
}

CI_String CI_JVM_Class::getFullMethodName(jmethodID mid) const
{
    CI_JVM* jvm = CI_JVM::getJVM();
    if (mid == nullptr)
        report(jvm, CI_ExError(JAVA_ENULLMID, CI_String("getFullMethodName")),
               "getFullMethodName");
    JNIEnv* env = jvm->getJNIEnv();
    auto self = const_cast<CI_JVM_Class*>(this);
    CI_String idText = CI_fmt(static_cast<const void*>(mid), 0x20);
    // A name that cannot be had is logged, not thrown.
    auto logFailure = [&](const char* step) {
        CI_ExError ex(JAVA_EINVOKEFAIL, CI_String(step));
        jvm->javaException(ex, CI_String("getFullMethodName"));
        ex.chain(JAVA_EMETHFULLNAMEFAIL, self->getClassName(1), idText);
        ex.log(CI_Exception_::QUIET_Level);
    };
    CI_String result = CI_String::none;
    try {
        jobject reflected = env->ToReflectedMethod(_jcls, mid, JNI_FALSE);
        if (reflected == nullptr) {
            logFailure("ToReflectedMethod");
            return CI_String::none;
        }
        CI_JVM_Class methodClass(CI_String("java/lang/reflect/Method"));
        jmethodID text = env->GetMethodID(methodClass.data(), "toString", "()Ljava/lang/String;");
        if (text == nullptr) {
            env->ExceptionClear();
            text = env->GetMethodID(methodClass.data(), "asString", "()Ljava/lang/String;");
        }
        if (text != nullptr) {
            auto s = static_cast<jstring>(env->CallObjectMethod(reflected, text));
            if (s != nullptr)
                result = ci_jvm_internal::takeString(env, s);
        } else {
            logFailure("GetMethodID");
        }
        env->DeleteLocalRef(reflected);
    } catch (CI_Exception& e) {
        e.chain(JAVA_EMETHFULLNAMEFAIL, self->getClassName(1), idText);
        throw;
    }
    return result;
}

// ---- CI_JVM_Object --------------------------------------------------------

void CI_JVM_Object::takeGlobal(CI_JVM* jvm, jobject local)
{
    _jobj = globalOf(jvm, local);
}

CI_JVM_Object::CI_JVM_Object(const CI_String& ClassName, const char* signature, ...)
    : _jobj(nullptr), _jcls(ClassName)
{
    CI_JVM* jvm = CI_JVM::getJVM();
    JNIEnv* env = jvm->getJNIEnv();
    jmethodID mid = env->GetMethodID(_jcls.data(), "<init>", signature);
    if (mid == nullptr)
        report(jvm, CI_ExError(JAVA_ECREATNOMETHOD, ClassName, CI_String("<init>"),
                               CI_String(signature)),
               "GetMethodID");
    va_list ap;
    va_start(ap, signature);
    jobject local = env->NewObjectV(_jcls.data(), mid, ap);
    va_end(ap);
    if (local == nullptr)
        report(jvm, CI_ExError(JAVA_ECANTCREAT, ClassName, CI_String(signature)), "constructor");
    takeGlobal(jvm, local);
}

CI_JVM_Object::CI_JVM_Object(jclass cls, jmethodID mid, ...) : _jobj(nullptr), _jcls()
{
    CI_JVM* jvm = CI_JVM::getJVM();
    va_list ap;
    va_start(ap, mid);
    jobject local = jvm->getJNIEnv()->CallStaticObjectMethodV(cls, mid, ap);
    va_end(ap);
    if (local == nullptr)
        report(jvm, CI_ExError(JAVA_ECANTCREATST), "CallStaticObjectMethodV");
    takeGlobal(jvm, local);
    try {
        _jcls = CI_JVM_Class(_jobj, CI_String::none);
    } catch (...) {
        release();
        throw;
    }
}

CI_JVM_Object::CI_JVM_Object(const CI_String& ClassName, const CI_String& MethodName,
                             const char* signature, ...)
    : _jobj(nullptr), _jcls()
{
    CI_JVM* jvm = CI_JVM::getJVM();
    jmethodID mid = jvm->getStaticMethod(ClassName, MethodName, CI_String(signature));
    jobject local;
    {
        CI_JVM_Class cls(ClassName);
        va_list ap;
        va_start(ap, signature);
        local = jvm->getJNIEnv()->CallStaticObjectMethodV(cls.data(), mid, ap);
        va_end(ap);
    }
    if (local == nullptr)
        report(jvm, CI_ExError(JAVA_ECANTCREATM, ClassName, MethodName, CI_String(signature)),
               "CallStaticObjectMethodV");
    takeGlobal(jvm, local);
    try {
        _jcls = CI_JVM_Class(_jobj, CI_String::none);
    } catch (...) {
        release();
        throw;
    }
}

CI_JVM_Object::CI_JVM_Object(jobject jobj, const CI_String& ClassName) : _jobj(nullptr), _jcls()
{
    if (jobj == nullptr)
        CI_ExError(JAVA_EOBJNULL).throwThis();
    _jobj = shareGlobal(jobj);
    try {
        _jcls = CI_JVM_Class(_jobj, ClassName);
    } catch (...) {
        release();
        throw;
    }
}

CI_JVM_Object::CI_JVM_Object(const CI_JVM_Object& src) : _jobj(nullptr), _jcls(src._jcls)
{
    if (src._jobj != nullptr)
        _jobj = shareGlobal(src._jobj);
}

CI_JVM_Object& CI_JVM_Object::operator=(const CI_JVM_Object& src)
{
    if (this == &src)
        return *this;
    release();
    if (src._jobj != nullptr)
        _jobj = shareGlobal(src._jobj);
    _jcls = src._jcls;
    return *this;
}

void CI_JVM_Object::release()
{
    CI_JVM::releaseGlobal(_jobj);
    _jobj = nullptr;
}

CI_JVM_Object::~CI_JVM_Object()
{
    release();
}

CI_String CI_JVM_Object::whatClassName(dv_bool_t silent)
{
    // Java is asked for the name only with no exception pending; the one
    // being reported is set aside meanwhile.
    JNIEnv* env = CI_JVM::getJVM()->getJNIEnv();
    jthrowable pending = env->ExceptionOccurred();
    if (pending != nullptr)
        env->ExceptionClear();
    CI_String name;
    try {
        name = _jcls.getClassName(silent);
    } catch (...) {
        if (pending != nullptr)
            env->DeleteLocalRef(pending);
        throw;
    }
    if (pending != nullptr) {
        env->Throw(pending);
        env->DeleteLocalRef(pending);
    }
    return name;
}

jmethodID CI_JVM_Object::getMethodInternal(CI_JVM* jvm, const char* etext,
                                           const CI_String& methodName, const char* signature)
{
    jmethodID mid = jvm->getJNIEnv()->GetMethodID(_jcls.data(), methodName.data(), signature);
    if (mid == nullptr)
        report(jvm, CI_ExError(JAVA_ENOMETHOD, whatClassName(1), methodName, CI_String(signature)),
               etext);
    return mid;
}

void CI_JVM_Object::invokeVoidMethod(const CI_String& methodName, const char* signature, ...)
{
    CI_JVM* jvm = CI_JVM::getJVM();
    jmethodID mid = getMethodInternal(jvm, "invokeVoidMethod", methodName, signature);
    va_list ap;
    va_start(ap, signature);
    jvm->getJNIEnv()->CallVoidMethodV(_jobj, mid, ap);
    va_end(ap);
    if (dv_si_jvm_isException(&jvm->getJVMHandle()))
        report(jvm, CI_ExError(JAVA_EINVOKEEXC, whatClassName(1), methodName, CI_String(signature)),
               "invokeVoidMethod");
}

#endif
