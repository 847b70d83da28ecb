// CI_JVM: classes, field and method identifiers, fields of objects.
#if __has_include(<jni.h>)

#include "CI_JVM.h"

#include "CI_Exception.h"
#include "CI_JVMObjects.h"
#include "ci_jvm_internal.h"

#include <mutex>

using ci_jvm_internal::report;

jclass CI_JVM::findClass(const CI_String& name) const
{
    CI_JVM_OWNER_CHECK();
    jclass cls = _jvm.env->FindClass(name.data());
    if (cls == nullptr)
        report(this, CI_ExError(JAVA_ECLASSNOTFND, name), "JNI_FindClass");
    return cls;
}

jfieldID CI_JVM::getFieldIDinternal(jclass cls, const CI_String& fieldName,
                                    const CI_String& signature) const
{
    jfieldID id = _jvm.env->GetFieldID(cls, fieldName.data(), signature.data());
    if (id == nullptr)
        report(this, CI_ExError(JAVA_EFIELDNOTFND, fieldName, signature), "GetFieldID");
    return id;
}

jfieldID CI_JVM::getFieldID(jclass cls, const CI_String& fieldName,
                            const CI_String& signature) const
{
    CI_JVM_OWNER_CHECK();
    return getFieldIDinternal(cls, fieldName, signature);
}

jfieldID CI_JVM::getFieldID(const CI_String& className, const CI_String& fieldName,
                            const CI_String& sig) const
{
    CI_JVM_Class cls(className);
    return getFieldIDinternal(cls.data(), fieldName, sig);
}

jmethodID CI_JVM::getStaticMethod(const CI_String& className, const CI_String& methodName,
                                  const CI_String& sig) const
{
    CI_JVM_Class cls(className);
    jmethodID mid = _jvm.env->GetStaticMethodID(cls.data(), methodName.data(), sig.data());
    if (mid == nullptr)
        report(this, CI_ExError(JAVA_ENOMETHOD, className, methodName, sig), "getStaticMethod");
    return mid;
}

jmethodID CI_JVM::getMethod(const CI_String& className, const CI_String& methodName,
                            const CI_String& sig) const
{
    CI_JVM_Class cls(className);
    jmethodID mid = _jvm.env->GetMethodID(cls.data(), methodName.data(), sig.data());
    if (mid == nullptr)
        report(this, CI_ExError(JAVA_ENOMETHOD, className, methodName, sig), "getMethod");
    return mid;
}

#define CI_JVM_FIELD_GETTER_(NAME, RT, LETTER, CONV)                                      \
    RT CI_JVM::get##NAME##Field(jobject obj, const CI_String& className,                  \
                                const CI_String& fieldName) const                         \
    {                                                                                     \
        CI_JVM_Class cls(className);                                                      \
        jfieldID id = getFieldID(cls.data(), fieldName, CI_String(LETTER));               \
        return CONV(_jvm.env->Get##NAME##Field(obj, id));                                 \
    }

#define CI_JVM_AS_IS_(v) (v)
#define CI_JVM_AS_BOOL_(v) ((v) ? 1 : 0)

CI_JVM_FIELD_GETTER_(Boolean, dv_bool_t, "Z", CI_JVM_AS_BOOL_)
CI_JVM_FIELD_GETTER_(Byte, jbyte, "B", CI_JVM_AS_IS_)
CI_JVM_FIELD_GETTER_(Char, jchar, "C", CI_JVM_AS_IS_)
CI_JVM_FIELD_GETTER_(Short, jshort, "S", CI_JVM_AS_IS_)
CI_JVM_FIELD_GETTER_(Int, jint, "I", CI_JVM_AS_IS_)
CI_JVM_FIELD_GETTER_(Long, jlong, "J", CI_JVM_AS_IS_)
CI_JVM_FIELD_GETTER_(Float, jfloat, "F", CI_JVM_AS_IS_)
CI_JVM_FIELD_GETTER_(Double, jdouble, "D", CI_JVM_AS_IS_)

jobject CI_JVM::getObjectField(jobject obj, const CI_String& className, const CI_String& fieldName,
                               const CI_String& sig) const
{
    CI_JVM_Class cls(className);
    jfieldID id = getFieldID(cls.data(), fieldName, sig);
    return _jvm.env->GetObjectField(obj, id);
}

namespace {

// java/lang/String, looked up once for every thread of the process.
std::once_flag stringClassOnce;
jclass stringClass = nullptr;

} // namespace

CI_String& CI_JVM::getString(CI_String& result, jobject obj, jfieldID fieldID) const
{
    std::call_once(stringClassOnce, [this] {
        jclass local = findClass(CI_String("java/lang/String"));
        stringClass = static_cast<jclass>(_jvm.env->NewGlobalRef(local));
        _jvm.env->DeleteLocalRef(local);
        if (stringClass == nullptr)
            report(this, CI_ExError(JVM_ENULLGLOBAL), "NewGlobalRef");
    });
    JNIEnv* env = _jvm.env;
    jobject value = env->GetObjectField(obj, fieldID);
    CI_JVM_Object wrapped = [&] {
        try {
            CI_JVM_Object w(value, CI_String::none);
            env->DeleteLocalRef(value);
            return w;
        } catch (...) {
            if (value != nullptr)
                env->DeleteLocalRef(value);
            throw;
        }
    }();
    if (!isInstanceOf(wrapped.data(), stringClass))
        CI_ExWarning(JAVA_ENOTINSTANCE, CI_String("getString"), CI_String("java/lang/String"))
            .throwThis();
    auto str = static_cast<jstring>(wrapped.data());
    const char* chars = env->GetStringUTFChars(str, nullptr);
    if (chars == nullptr)
        CI_ExError(JAVA_EGETSTRING).throwThis();
    result = CI_String(chars);
    env->ReleaseStringUTFChars(str, chars);
    return result;
}

dv_bool_t CI_JVM::isInstanceOf(jobject obj, jclass cls) const
{
    return _jvm.env->IsInstanceOf(obj, cls) ? 1 : 0;
}

dv_bool_t CI_JVM::isInstanceOf(jobject obj, const CI_String& className) const
{
    jclass cls = findClass(className);
    dv_bool_t is = _jvm.env->IsInstanceOf(obj, cls) ? 1 : 0;
    _jvm.env->DeleteLocalRef(cls);
    return is;
}

#endif
