// CI_JVM: Java exceptions as class-library errors, and the way back.
#if __has_include(<jni.h>)

#include "CI_JVM.h"

#include "CI_Exception.h"
#include "CI_JVMObjects.h"
#include "ci_jvm_internal.h"

namespace {

// Local references of one conversion, deleted when it ends.
class Locals {
public:
    explicit Locals(JNIEnv* env) : _env(env) {}
    Locals(const Locals&) = delete;
    Locals& operator=(const Locals&) = delete;
    ~Locals()
    {
        for (int i = 0; i < _n; ++i)
            _env->DeleteLocalRef(_refs[i]);
    }
    template <class T>
    T keep(T ref)
    {
        if (ref != nullptr && _n < kMax)
            _refs[_n++] = ref;
        return ref;
    }
    void drop(jobject ref)
    {
        for (int i = 0; i < _n; ++i) {
            if (_refs[i] == ref) {
                _env->DeleteLocalRef(ref);
                _refs[i] = _refs[--_n];
                return;
            }
        }
    }

private:
    static constexpr int kMax = 8;
    JNIEnv* _env;
    jobject _refs[kMax] = {};
    int _n = 0;
};

CI_String tableText(dv_err_t code)
{
    const char* text = nullptr;
    if (dv_si_get_error_info(code, nullptr, nullptr, &text, nullptr) && text != nullptr)
        return CI_String(text);
    return CI_String();
}

} // namespace

namespace ci_jvm_internal {

void report(const CI_JVM* jvm, CI_ExError ex, const char* context)
{
    jvm->javaException(ex, CI_String(context));
    ex.throwThis();
}

jobject globalOf(const CI_JVM* jvm, jobject local)
{
    JNIEnv* env = jvm->getJNIEnv();
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    if (global == nullptr)
        report(jvm, CI_ExError(JVM_ENULLGLOBAL), "NewGlobalRef");
    return global;
}

jobject shareGlobal(jobject src)
{
    CI_JVM* jvm = CI_JVM::getJVM();
    jobject global = src != nullptr ? jvm->getJNIEnv()->NewGlobalRef(src) : nullptr;
    if (global == nullptr)
        report(jvm, CI_ExError(JVM_ENULLGLOBAL), "NewGlobalRef");
    return global;
}

CI_String takeString(JNIEnv* env, jstring s)
{
    if (s == nullptr)
        return CI_String::none;
    CI_String out;
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (chars != nullptr) {
        out = CI_String(chars);
        env->ReleaseStringUTFChars(s, chars);
    } else {
        out = CI_String::none;
    }
    env->DeleteLocalRef(s);
    return out;
}

} // namespace ci_jvm_internal

void CI_JVM::javaException(CI_Exception& ex, const CI_String& text) const
{
    if (_isInExceptionHandler)
        return;
    _isInExceptionHandler = 1;
    try {
        _javaException(ex, text);
    } catch (...) {
    }
    _isInExceptionHandler = 0;
}

void CI_JVM::_javaException(CI_Exception& ex, const CI_String& text) const
{
    JNIEnv* env = _jvm.env;
    dv_jvm_t* vm = const_cast<dv_jvm_t*>(&_jvm);
    if (env == nullptr)
        return;
    Locals refs(env);
    jthrowable exc = refs.keep(env->ExceptionOccurred());
    if (exc == nullptr)
        return;
    env->ExceptionClear();
    // A step that leaves a Java exception, or yields nothing, ends the
    // conversion; the new exception is shown and cleared.
    auto failed = [vm](const void* got, const char* step) {
        return dv_si_jvm_showException(vm, step) != 0 || got == nullptr;
    };

    jclass clsOut = refs.keep(env->FindClass("java/io/StringWriter"));
    if (failed(clsOut, "javaException FindClass(_jvm.env, \"java/io/StringWriter\")"))
        return;
    jmethodID mid = env->GetMethodID(clsOut, "<init>", "()V");
    if (failed(mid, "javaException GetMethodID(clsOut, \"<init>\", \"()V\")"))
        return;
    jobject jobjStringWriter = refs.keep(env->NewObject(clsOut, mid));
    if (failed(jobjStringWriter, "javaException NewObject(clsOut, mid)"))
        return;
    jclass clsPout = refs.keep(env->FindClass("java/io/PrintWriter"));
    if (failed(clsPout, "javaException FindClass(_jvm.env, \"java/io/PrintWriter\")"))
        return;
    mid = env->GetMethodID(clsPout, "<init>", "(Ljava/io/Writer;)V");
    if (failed(mid, "javaException GetMethodID(clsPout, \"<init>\", \"(Ljava/io/Writer;)V\")"))
        return;
    jobject Pout = refs.keep(env->NewObject(clsPout, mid, jobjStringWriter));
    if (failed(Pout, "javaException NewObject(clsPout, mid, jobjStringWriter)"))
        return;
    refs.drop(clsPout);
    jclass clsThrowable = refs.keep(env->FindClass("java/lang/Throwable"));
    if (failed(clsThrowable, "javaException FindClass(_jvm.env, \"java/lang/Throwable\")"))
        return;
    mid = env->GetMethodID(clsThrowable, "printStackTrace", "(Ljava/io/PrintWriter;)V");
    if (failed(mid, "javaException GetMethodID(clsThrowable, \"<init>\", "
                    "\"(Ljava/io/PrintWriter;)V\")"))
        return;
    env->CallVoidMethod(exc, mid, Pout);
    if (failed(mid, "javaException CallVoidMethod(exc, mid, Pout)"))
        return;
    refs.drop(Pout);
    mid = env->GetMethodID(clsOut, "toString", "()Ljava/lang/String;");
    if (failed(mid, "javaException GetMethodID(clsOut, \"toString\", \"()Ljava/lang/String;\")"))
        return;
    refs.drop(clsOut);
    auto trace = static_cast<jstring>(env->CallObjectMethod(jobjStringWriter, mid));
    if (dv_si_jvm_showException(vm, "javaException CallObjectMethod(jobjStringWriter, mid)") != 0)
        return;
    refs.drop(jobjStringWriter);
    CI_String traceText;
    if (trace != nullptr) {
        refs.keep(trace);
        const char* str = env->GetStringUTFChars(trace, nullptr);
        if (failed(str, "javaException GetStringUTFChars(trace, 0)"))
            return;
        traceText = CI_String(str);
        env->ReleaseStringUTFChars(trace, str);
        if (failed(str, "javaException ReleaseStringUTFChars(trace, str)"))
            return;
        refs.drop(trace);
    }
    if (traceText.isNull())
        traceText = tableText(JAVA_ENOTRACE);

    mid = env->GetMethodID(clsThrowable, "getMessage", "()Ljava/lang/String;");
    if (failed(mid, "javaException GetMethodID(clsThrowable, \"getMessage\", "
                    "\"()Ljava/lang/String;\")"))
        return;
    auto jReason = static_cast<jstring>(env->CallObjectMethod(exc, mid));
    if (dv_si_jvm_showException(vm, "javaException CallObjectMethod(exc, mid)") != 0)
        return;
    refs.drop(clsThrowable);
    CI_String reason;
    if (jReason != nullptr) {
        refs.keep(jReason);
        const char* str2 = env->GetStringUTFChars(jReason, nullptr);
        if (failed(str2, "javaException GetStringUTFChars(jReason, 0)"))
            return;
        reason = CI_String(str2);
        env->ReleaseStringUTFChars(jReason, str2);
        if (failed(str2, "javaException ReleaseStringUTFChars(jReason, str2)"))
            return;
    }
    if (reason.isNull())
        reason = tableText(JAVA_ENOREASON);
    ex.chain(JAVA_EXCEPTION, text, reason, traceText);
}

void CI_JVM::_javaExceptionNEW(CI_Exception& ex, const CI_String& text) const
{
    JNIEnv* env = _jvm.env;
    dv_jvm_t* vm = const_cast<dv_jvm_t*>(&_jvm);
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr)
        return;
    env->ExceptionClear();
    CI_JVM_Object exc(thrown, CI_String::none);
    env->DeleteLocalRef(thrown);
    auto failed = [vm](const void* got, const char* step) {
        return dv_si_jvm_showException(vm, step) != 0 || got == nullptr;
    };

    CI_JVM_Class clsOut(CI_String("java/io/StringWriter"));
    jmethodID mid = env->GetMethodID(clsOut.data(), "<init>", "()V");
    if (failed(mid, "javaException GetMethodID(clsOut, \"<init>\", \"()V\")"))
        return;
    jobject made = env->NewObject(clsOut.data(), mid);
    if (failed(made, "javaException NewObject(clsOut.data(), mid)"))
        return;
    CI_JVM_Object jobjStringWriter(made, CI_String("java/io/StringWriter"));
    env->DeleteLocalRef(made);
    CI_String traceText;
    {
        CI_JVM_Class clsPout(CI_String("java/io/PrintWriter"));
        mid = env->GetMethodID(clsPout.data(), "<init>", "(Ljava/io/Writer;)V");
        if (failed(mid, "javaException GetMethodID(clsPout.data(), \"<init>\", "
                        "\"(Ljava/io/Writer;)V\")"))
            return;
        made = env->NewObject(clsPout.data(), mid, jobjStringWriter.data());
        if (failed(made, "javaException NewObject(clsPout.data(), mid, "
                         "jobjStringWriter.data())"))
            return;
        CI_JVM_Object Pout(made, CI_String("java/io/PrintWriter"));
        env->DeleteLocalRef(made);
        CI_JVM_Class clsThrowable(CI_String("java/lang/Throwable"));
        mid = env->GetMethodID(clsThrowable.data(), "printStackTrace", "(Ljava/io/PrintWriter;)V");
        if (failed(mid, "javaException GetMethodID(clsThrowable.data(), \"<init>\", "
                        "\"(Ljava/io/PrintWriter;)V\")"))
            return;
        env->CallVoidMethod(exc.data(), mid, Pout.data());
        if (failed(mid, "javaException CallVoidMethod(exc, mid, Pout.data())"))
            return;
    }
    mid = env->GetMethodID(clsOut.data(), "toString", "()Ljava/lang/String;");
    if (failed(mid, "javaException GetMethodID(clsOut.data(), \"toString\", "
                    "\"()Ljava/lang/String;\")"))
        return;
    auto got = static_cast<jstring>(env->CallObjectMethod(jobjStringWriter.data(), mid));
    if (dv_si_jvm_showException(vm, "javaException CallObjectMethod(jobjStringWriter.data(), "
                                    "mid)") != 0)
        return;
    if (got != nullptr) {
        CI_JVM_String trace(got);
        const char* str = env->GetStringUTFChars(trace.data(), nullptr);
        if (failed(str, "javaException GetStringUTFChars(trace.data(), 0)"))
            return;
        traceText = CI_String(str);
        env->ReleaseStringUTFChars(trace.data(), str);
        if (failed(str, "javaException ReleaseStringUTFChars(trace.data(), str)"))
            return;
    }
    if (traceText.isNull())
        traceText = tableText(JAVA_ENOTRACE);

    CI_JVM_Class clsThrowable(CI_String("java/lang/Throwable"));
    mid = env->GetMethodID(clsThrowable.data(), "getMessage", "()Ljava/lang/String;");
    if (failed(mid, "javaException GetMethodID(clsThrowable.data(), \"getMessage\", "
                    "\"()Ljava/lang/String;\")"))
        return;
    got = static_cast<jstring>(env->CallObjectMethod(exc.data(), mid));
    if (dv_si_jvm_showException(vm, "javaException CallObjectMethod(exc, mid)") != 0)
        return;
    CI_String reason;
    if (got != nullptr) {
        CI_JVM_String jreason(got);
        const char* str2 = env->GetStringUTFChars(jreason.data(), nullptr);
        if (failed(str2, "javaException GetStringUTFChars(jreason.data(), 0)"))
            return;
        reason = CI_String(str2);
        env->ReleaseStringUTFChars(jreason.data(), str2);
        if (failed(str2, "javaException ReleaseStringUTFChars(jreason.data(), str2)"))
            return;
    }
    if (reason.isNull())
        reason = tableText(JAVA_ENOREASON);
    ex.chain(JAVA_EXCEPTION, text, reason, traceText);
}

void CI_JVM::throwInJava(const CI_Exception& ex, const CI_String& exceptionClass)
{
    CI_String message = ex.asString(78);
    CI_JVM_String jmessage(message);
    CI_JVM_Class cls(exceptionClass);
    {
        // Only a check that the class takes a message.
        CI_JVM_Object check(exceptionClass, "(Ljava/lang/String;)V", jmessage.data());
    }
    JNIEnv* env = getJNIEnv();
    if (env->ThrowNew(cls.data(), message.data()) != 0) {
        CI_ExFatal failure(CI_LOCATION, JAVA_ETIJ, message);
        _javaExceptionNEW(failure, CI_String("throwInJava"));
        failure.throwThis();
    }
}

#endif
