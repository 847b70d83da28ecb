// CI_JavaArgs: argument texts as the JNI values of a static method's call.
#if __has_include(<jni.h>)

#include "CI_JavaArgs.h"

#include "CI_Exception.h"
#include "CI_JVMObjects.h"
#include "CI_JavaErrors.h"
#include "CI_fmt.h"

#include <cstdio>
#include <cstring>

namespace {

const char kStringType[] = "Ljava/lang/String;";

bool isPrimitive(char c)
{
    return c != '\0' && std::strchr("BCDFIJSZ", c) != nullptr;
}

[[noreturn]] void refuse(CI_ExError ex)
{
    ex.chain(JVM_EBADARGS);
    ex.throwThis();
}

// The C conversions read leading blanks, a sign and digits and ignore what
// follows; a text without a number is refused.
long long readSigned(const CI_String& arg)
{
    long long v = 0;
    if (std::sscanf(arg.data(), "%lld", &v) != 1)
        refuse(CI_ExError(JAVA_EINVAL, arg));
    return v;
}

unsigned long long readUnsigned(const CI_String& arg)
{
    unsigned long long v = 0;
    if (std::sscanf(arg.data(), "%llu", &v) != 1)
        refuse(CI_ExError(JAVA_EINVAL, arg));
    return v;
}

double readDouble(const CI_String& arg)
{
    double v = 0;
    if (std::sscanf(arg.data(), "%lf", &v) != 1)
        refuse(CI_ExError(JAVA_EINVAL, arg));
    return v;
}

} // namespace

CI_JavaArgs::CI_JavaArgs(const CI_String& signature, size_t nArgs, const CI_String* args)
    : _jvals(nullptr), _signature(signature), _strings(nullptr), _numStrings(0)
{
    CI_String objectType(kStringType);
    try {
        size_t count = parseForCount(objectType);
        if (nArgs != count)
            refuse(CI_ExError(JVM_EWRONGNARGS, CI_fmt(static_cast<unsigned long>(count)),
                              CI_fmt(static_cast<unsigned long>(nArgs))));
        _jvals = new jvalue[count > 0 ? count : 1]();
        _strings = new CI_JVM_String*[count > 0 ? count : 1]();
        size_t pos = 1;
        for (size_t i = 0; pos < _signature.length() && i < count; ++i)
            setJvalue(_jvals[i], args[i], pos, objectType);
    } catch (...) {
        release();
        throw;
    }
}

CI_JavaArgs::~CI_JavaArgs()
{
    release();
}

void CI_JavaArgs::release()
{
    for (size_t i = 0; i < _numStrings; ++i)
        delete _strings[i];
    _numStrings = 0;
    delete[] _strings;
    _strings = nullptr;
    delete[] _jvals;
    _jvals = nullptr;
    _signature = CI_String();
}

size_t CI_JavaArgs::parseForCount(const CI_String& objectType)
{
    if (_signature.isNull() || _signature.unsafeAt(0) != '(')
        refuse(CI_ExError(JVM_EBADSIGPAREN, _signature));
    size_t count = 0;
    size_t pos = 1;
    const size_t n = _signature.length();
    while (pos < n) {
        char c = _signature.unsafeAt(pos);
        if (c == ')')
            return count;
        if (isPrimitive(c)) {
            ++count;
            ++pos;
        } else if (n - pos >= objectType.length() &&
                   std::memcmp(_signature.data() + pos, objectType.data(),
                               objectType.length()) == 0) {
            ++count;
            pos += objectType.length();
        } else {
            refuse(CI_ExError(JVM_EBADOBJTYPE, CI_fmt(c, 0x2020), _signature));
        }
    }
    refuse(CI_ExError(JVM_EBADSIGPAREN, _signature));
}

void CI_JavaArgs::setJvalue(jvalue& value, const CI_String& arg, size_t& pos,
                            const CI_String& objectType)
{
    switch (_signature.unsafeAt(pos)) {
    case 'B': {
        long long v = readSigned(arg);
        if (v < -128 || v > 127)
            refuse(CI_ExError(JVM_EBADBYTE, CI_fmt(v)));
        value.b = static_cast<jbyte>(v);
        break;
    }
    case 'C': {
        unsigned long long v = readUnsigned(arg);
        if (v > 0xFFFF)
            refuse(CI_ExError(JVM_EBADCHAR, CI_fmt(v)));
        value.c = static_cast<jchar>(v);
        break;
    }
    case 'S': {
        long long v = readSigned(arg);
        if (v < -32768 || v > 32767)
            refuse(CI_ExError(JVM_EBADSHORT, CI_fmt(v)));
        value.s = static_cast<jshort>(v);
        break;
    }
    case 'I': {
        long long v = readSigned(arg);
        if (v < -2147483648LL || v > 2147483647LL)
            refuse(CI_ExError(JVM_EBADINT, CI_fmt(v)));
        value.i = static_cast<jint>(v);
        break;
    }
    case 'J':
        value.j = static_cast<jlong>(readSigned(arg));
        break;
    case 'F':
        value.f = static_cast<jfloat>(readDouble(arg));
        break;
    case 'D':
        value.d = readDouble(arg);
        break;
    case 'Z':
        if (arg == "TRUE")
            value.z = JNI_TRUE;
        else if (arg == "FALSE")
            value.z = JNI_FALSE;
        else
            refuse(CI_ExError(JVM_EBADBOOL, arg));
        break;
    default: {
        auto* s = new CI_JVM_String(arg);
        _strings[_numStrings++] = s;
        value.l = s->data();
        pos += objectType.length();
        return;
    }
    }
    ++pos;
}

#endif
