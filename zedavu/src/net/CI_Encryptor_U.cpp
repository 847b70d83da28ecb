// CI_Encryptor_U and CI_TypedEncryptor_U: stored texts of setting values.
#include "CI_Encryptor_U.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "CI_BlackString_U.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CI_TypedEncryptor_U.h"
#include "CI_fmt.h"

namespace {

char const MARK = '#';

// atoi's reading of the length field, kept to the range of a length.
size_t lengthField(CI_String const& digits)
{
    errno = 0;
    long v = std::strtol(digits.data(), nullptr, 10);
    if (v < 0 || errno == ERANGE || v > INT_MAX)
        return 0;
    return static_cast<size_t>(v);
}

}  // namespace

CI_Encryptor_U::CI_Encryptor_U(CI_String const& salt, uint32_t n) : nstars(n), crypto(nullptr)
{
    if (!salt.isNull())
        setCrypto(salt);
}

CI_Encryptor_U::~CI_Encryptor_U()
{
    delete crypto;
}

CI_String CI_Encryptor_U::type_to_string(Type t)
{
    return CI_String(t == ENCRYPTED ? "ENCRYPTED" : "STRING");
}

bool CI_Encryptor_U::string_to_type(CI_String const& name, Type& t)
{
    if (name == "STRING") {
        t = STRING;
        return false;
    }
    if (name == "ENCRYPTED") {
        t = ENCRYPTED;
        return false;
    }
    return true;
}

CI_String CI_Encryptor_U::toHexString(CI_String const& s)
{
    return CI_fmt(s, CI_FMT_HEXDUMP | CI_FMT_LOWER);
}

CI_String CI_Encryptor_U::fromHexString(CI_String const& s)
{
    return CI_Lex::hex(s, 0);
}

CI_String CI_Encryptor_U::stripType(CI_String const& stored, Type& t, size_t& length)
{
    size_t n = stored.length();
    if (n > 4 && stored.unsafeAt(0) == MARK) {
        size_t second = stored.first(MARK, 1);
        size_t third = second == CI_String::NPOS ? CI_String::NPOS : stored.first(MARK, second + 1);
        Type found = STRING;
        if (second != CI_String::NPOS && second >= 2 && third != CI_String::NPOS &&
            !string_to_type(stored(second + 1, third - second - 1), found)) {
            t = found;
            length = lengthField(stored(1, second - 1));
            return fromHexString(third + 1 < n ? stored(third + 1) : CI_String());
        }
    }
    t = STRING;
    length = n;
    return stored;
}

void CI_Encryptor_U::setCrypto(CI_String const& salt)
{
    if (crypto != nullptr)
        CI_ExError(CI_ECRYPTCONFEXISTS).throwThis();
    crypto = new CI_CryptoPtr_U(salt, CI_String::none);
}

CI_String CI_Encryptor_U::encrypt(CI_String const& clear)
{
    if (crypto == nullptr)
        CI_ExError(CI_ENOCRYPTCONF).throwThis();
    CI_RedString_U red(clear);
    CI_BlackString_U black(red, *crypto);
    return black.asString();
}

CI_RedString_U CI_Encryptor_U::decrypt(CI_String const& stored)
{
    if (crypto == nullptr)
        CI_ExError(CI_ENOCRYPTCONF).throwThis();
    try {
        CI_RedString_U clear = CI_BlackString_U(stored).decrypt(*crypto);
        if (clear == CI_BlackString_U::invalidString)
            CI_ExError(CI_EDECRYPT).throwThis();
        return clear;
    } catch (CI_Exception& e) {
        e.chain(CI_EDECRYPT);
        e.throwThis();
        throw;  // throwThis never returns
    }
}

CI_String CI_Encryptor_U::storable(CI_String const& value, Type t)
{
    CI_String payload = t == ENCRYPTED ? encrypt(value) : value;
    CI_String out("#");
    out += CI_fmt(static_cast<long long>(value.length()));
    out += MARK;
    out += type_to_string(t);
    out += MARK;
    out += toHexString(payload);
    return out;
}

CI_String CI_Encryptor_U::visible(CI_String const& stored) const
{
    Type t = STRING;
    size_t length = 0;
    CI_String payload = stripType(stored, t, length);
    if (t != ENCRYPTED)
        return payload;
    // A recorded length beyond what the payload can hold is not believed.
    size_t count = nstars != 0 ? nstars : (length < payload.length() ? length : payload.length());
    CI_String mask;
    mask.setLength(count);
    if (count > 0)
        mask.fill(0, count, '*');
    return mask;
}

CI_RedString_U CI_Encryptor_U::cleartext(CI_String const& stored)
{
    Type t = STRING;
    size_t length = 0;
    CI_String payload = stripType(stored, t, length);
    if (t == ENCRYPTED)
        return decrypt(payload);
    return CI_RedString_U(payload);
}

// ---------------------------------------------------------------------------

CI_TypedEncryptor_U::CI_TypedEncryptor_U(CI_String const& salt, uint32_t nstars)
    : CI_Encryptor_U(salt, nstars)
{
}

CI_Encryptor_U::Type CI_TypedEncryptor_U::getType(CI_String const& name) const
{
    Type t = STRING;
    if (!types.get(name, t))
        return STRING;
    return t;
}

dv_err_t CI_TypedEncryptor_U::setType(CI_String const& name, Type type)
{
    if (getType(name) == ENCRYPTED && type != ENCRYPTED)
        return CI_ECRYPTDEMOTE;
    types.add(name, type);
    return 0;
}

CI_String CI_TypedEncryptor_U::storable(CI_String const& name, CI_String const& value, Type type)
{
    types.add(name, type);
    return CI_Encryptor_U::storable(value, type);
}

CI_String CI_TypedEncryptor_U::storable(CI_String const& name, CI_String const& value)
{
    return CI_Encryptor_U::storable(value, getType(name));
}
