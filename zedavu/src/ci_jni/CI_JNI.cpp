// Native methods of com/dorvik/zedavu/CI_JNI: Java code of the platform
// decodes, validates and fetches credentials through the class library.
// Every failure is raised in Java as java.lang.Exception with the text of a
// class-library error, and the method returns null or false.
//
// Plain passwords exist here only in red strings, which wipe themselves;
// nothing of a password is logged.
#if __has_include(<jni.h>)

#include <jni.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "CI_Authority.h"
#include "CI_BlackString_U.h"
#include "CI_ClientAuth.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Exception.h"
#include "CI_JavaErrors.h"
#include "CI_RedString_U.h"
#include "CI_ServerAuth.h"
#include "dv_si_security.h"

namespace {

const char kClientAuthClass[] = "com/dorvik/zedavu/CI_ClientAuth";
const char kClientAuthInit[] = "(Ljava/lang/String;[B)V";

void ThrowNewException(JNIEnv* env, CI_Exception ex)
{
    env->ExceptionClear();
    jclass cls = env->FindClass("java/lang/Exception");
    if (cls == nullptr) {
        env->ExceptionClear();
        ex.log(CI_Exception_::QUIET_Level);
        return;
    }
    env->ThrowNew(cls, ex.asString(78).data());
    env->DeleteLocalRef(cls);
}

void raise(JNIEnv* env, dv_err_t code, const CI_String& a1 = CI_String::none,
           const CI_String& a2 = CI_String::none)
{
    ThrowNewException(env, CI_Exception(CI_ExError(code, a1, a2)));
}

// The characters of Java strings, released in reverse order at the end.
class StringChars {
public:
    explicit StringChars(JNIEnv* env) : _env(env) {}
    StringChars(const StringChars&) = delete;
    StringChars& operator=(const StringChars&) = delete;
    ~StringChars() { release(); }

    // Null when the string is null or its characters cannot be had.
    const char* get(jstring s)
    {
        if (s == nullptr)
            return nullptr;
        const char* chars = _env->GetStringUTFChars(s, nullptr);
        if (chars != nullptr)
            _held.push_back({s, chars});
        return chars;
    }
    void release()
    {
        while (!_held.empty()) {
            _env->ReleaseStringUTFChars(_held.back().s, _held.back().chars);
            _held.pop_back();
        }
    }

private:
    struct Held {
        jstring s;
        const char* chars;
    };
    JNIEnv* _env;
    std::vector<Held> _held;
};

// The elements of a byte array, released with mode 0.
class ArrayBytes {
public:
    ArrayBytes(JNIEnv* env, jbyteArray a) : _env(env), _array(a), _bytes(nullptr), _length(0)
    {
        if (a == nullptr)
            return;
        _length = env->GetArrayLength(a);
        _bytes = env->GetByteArrayElements(a, nullptr);
    }
    ArrayBytes(const ArrayBytes&) = delete;
    ArrayBytes& operator=(const ArrayBytes&) = delete;
    ~ArrayBytes() { release(); }

    bool ok() const { return _bytes != nullptr; }
    const char* data() const { return reinterpret_cast<const char*>(_bytes); }
    size_t length() const { return static_cast<size_t>(_length); }
    void release()
    {
        if (_bytes != nullptr)
            _env->ReleaseByteArrayElements(_array, _bytes, 0);
        _bytes = nullptr;
    }

private:
    JNIEnv* _env;
    jbyteArray _array;
    jbyte* _bytes;
    jsize _length;
};

} // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_dorvik_zedavu_CI_1JNI_DecodePassword(JNIEnv* env, jclass,
                                                                        jbyteArray passWord,
                                                                        jstring appID)
{
    if (passWord == nullptr) {
        raise(env, JAVA_EINVAL, CI_String("Invalid password passed for decoding"));
        return nullptr;
    }
    if (appID == nullptr) {
        raise(env, JAVA_EINVAL, CI_String("Invalid Application ID passed"));
        return nullptr;
    }
    StringChars strings(env);
    const char* app = strings.get(appID);
    if (app == nullptr) {
        raise(env, JAVA_EGETSTRING);
        return nullptr;
    }
    ArrayBytes password(env, passWord);
    if (!password.ok()) {
        strings.release();
        raise(env, JAVA_EGETSTRING);
        return nullptr;
    }
    CI_RedString_U plain;
    try {
        CI_BlackString_U black(password.data(), password.length());
        CI_CryptoPtr_U context(CI_String::none, CI_String::none);
        context.update(CI_String(app));
        plain = black.asRedString(context);
    } catch (CI_Exception& e) {
        strings.release();
        password.release();
        ThrowNewException(env, e);
        return nullptr;
    }
    jstring result = env->NewStringUTF(plain.data());
    strings.release();
    password.release();
    if (result == nullptr) {
        raise(env, JAVA_ECNSTSTR, CI_String("Password of the user"));
        return nullptr;
    }
    return result;
}

JNIEXPORT jboolean JNICALL Java_com_dorvik_zedavu_CI_1JNI_Validate_1Credential(
    JNIEnv* env, jclass, jstring domain, jstring userName, jbyteArray passWord,
    jstring clientHost, jstring clientUser, jstring clientPid, jstring clientDescr,
    jstring clientIPAddr)
{
    StringChars strings(env);
    const char* target = strings.get(domain);
    const char* user = target != nullptr ? strings.get(userName) : nullptr;
    ArrayBytes password(env, user != nullptr ? passWord : nullptr);
    const char* fields[5] = {};
    jstring texts[5] = {clientHost, clientUser, clientPid, clientDescr, clientIPAddr};
    bool complete = password.ok();
    for (int i = 0; complete && i < 5; ++i)
        complete = (fields[i] = strings.get(texts[i])) != nullptr;
    if (!complete) {
        password.release();
        strings.release();
        raise(env, JAVA_EGETSTRING);
        return JNI_FALSE;
    }

    CI_Authority* authority = nullptr;
    CI_ServerAuth* credentials = nullptr;
    try {
        authority = CI_Authority::std();
        // Only a numeric IPv4 address: no name of the caller's is resolved.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        if (inet_pton(AF_INET, fields[4], &address.sin_addr) != 1)
            CI_ExError(CI_EBADIP, CI_String(fields[4])).throwThis();
        credentials = new CI_ServerAuth(
            CI_String(target), CI_String(user), CI_BlackString_U(password.data(), password.length()),
            CI_String(fields[0]), CI_String(fields[1]), CI_String(fields[2]), CI_String(fields[3]),
            reinterpret_cast<const sockaddr*>(&address));
    } catch (CI_Exception& e) {
        password.release();
        strings.release();
        ThrowNewException(env, e);
        return JNI_FALSE;
    }
    password.release();
    strings.release();

    dv_err_t rc;
    try {
        rc = authority->Validate_Credentials(*credentials);
    } catch (CI_Exception& e) {
        delete credentials;
        ThrowNewException(env, e);
        return JNI_FALSE;
    }
    delete credentials;
    if (rc == 0)
        return JNI_TRUE;
    raise(env, rc);
    return JNI_FALSE;
}

JNIEXPORT jobject JNICALL
Java_com_dorvik_zedavu_CI_1JNI_GetCredential__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring host, jstring domain, jstring user)
{
    if (user == nullptr) {
        raise(env, JAVA_EINVAL, CI_String("UserName is invalid"));
        return nullptr;
    }
    jclass clientAuth = env->FindClass(kClientAuthClass);
    if (clientAuth == nullptr) {
        raise(env, JAVA_ECLASSNOTFND, CI_String(kClientAuthClass));
        return nullptr;
    }
    jmethodID init = env->GetMethodID(clientAuth, "<init>", kClientAuthInit);
    if (init == nullptr) {
        env->DeleteLocalRef(clientAuth);
        ThrowNewException(env, CI_Exception(CI_ExError(JAVA_ENOMETHOD, CI_String(kClientAuthClass),
                                                       CI_String("Constructor"),
                                                       CI_String(kClientAuthInit))));
        return nullptr;
    }
    CI_Authority* authority = nullptr;
    try {
        authority = CI_Authority::std();
    } catch (CI_Exception& e) {
        env->DeleteLocalRef(clientAuth);
        ThrowNewException(env, e);
        return nullptr;
    }

    CI_String mxUser;
    CI_BlackString_U mxPassword;
    {
        StringChars strings(env);
        const char* localHost = strings.get(host);
        const char* name = localHost != nullptr ? strings.get(user) : nullptr;
        const char* target = "";
        if (name != nullptr && domain != nullptr)
            target = strings.get(domain);
        if (name == nullptr || target == nullptr) {
            strings.release();
            env->DeleteLocalRef(clientAuth);
            raise(env, JAVA_EGETSTRING);
            return nullptr;
        }
        dv_err_t rc;
        try {
            CI_ClientAuth request(localHost, target, name, 1);
            strings.release();
            rc = authority->Get_Credentials(request);
            if (rc == 0) {
                mxUser = request.getMXuser();
                mxPassword = request.getMXpassword();
            }
        } catch (CI_Exception& e) {
            env->DeleteLocalRef(clientAuth);
            ThrowNewException(env, e);
            return nullptr;
        }
        if (rc != 0) {
            env->DeleteLocalRef(clientAuth);
            raise(env, rc);
            return nullptr;
        }
    }

    jstring juser = env->NewStringUTF(mxUser.data());
    if (juser == nullptr) {
        env->DeleteLocalRef(clientAuth);
        raise(env, JAVA_ECNSTSTR, mxUser);
        return nullptr;
    }
    auto length = static_cast<jsize>(mxPassword.length());
    jbyteArray jpassword = env->NewByteArray(length);
    if (jpassword == nullptr) {
        env->DeleteLocalRef(juser);
        env->DeleteLocalRef(clientAuth);
        raise(env, JAVA_ECNSTSTR, CI_String("Password of the user"));
        return nullptr;
    }
    env->SetByteArrayRegion(jpassword, 0, length, reinterpret_cast<const jbyte*>(mxPassword.data()));
    jobject result = env->NewObject(clientAuth, init, juser, jpassword);
    env->DeleteLocalRef(jpassword);
    env->DeleteLocalRef(juser);
    env->DeleteLocalRef(clientAuth);
    if (result == nullptr) {
        raise(env, JAVA_ECANTCREAT, CI_String(kClientAuthClass),
              CI_String("java/lang/String,java/lang/StringV"));
        return nullptr;
    }
    return result;
}

JNIEXPORT jobject JNICALL
Java_com_dorvik_zedavu_CI_1JNI_GetCredential__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass cls, jstring host, jstring domain)
{
    // The process's own user; a name that cannot be read is refused rather
    // than replaced.
    long max = sysconf(_SC_LOGIN_NAME_MAX);
    std::vector<char> name(static_cast<size_t>(max > 0 ? max : 256) + 1, '\0');
    if (dv_si_whoami(name.data(), name.size()) != 0 || name[0] == '\0') {
        raise(env, JAVA_EINVAL, CI_String("UserName is invalid"));
        return nullptr;
    }
    jstring user = env->NewStringUTF(name.data());
    if (user == nullptr)
        return nullptr;
    jobject result =
        Java_com_dorvik_zedavu_CI_1JNI_GetCredential__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
            env, cls, host, domain, user);
    env->DeleteLocalRef(user);
    return result;
}

} // extern "C"

#endif
