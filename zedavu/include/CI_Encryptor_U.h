// CI_Encryptor_U: the text form in which a setting's value is stored, plain
// or encrypted, and its display form.
//
// The stored text is "#", the clear length in decimal, "#", the type name,
// "#", then the payload in lower-case hexadecimal: the value's bytes for
// STRING, its encrypted stored form (CI_BlackString_U) for ENCRYPTED. Any
// other text is a plain STRING value. The key is that of the application
// identifier given as the salt (setCrypto), under the site master key.
// The encryptor owns the crypto pointer it makes.
// Thread-safety: none; one encryptor is used by one thread at a time.
#ifndef CI_ENCRYPTOR_U_H
#define CI_ENCRYPTOR_U_H

#include <cstddef>
#include <cstdint>

#include "CI_RedString_U.h"
#include "CI_String.h"

class CI_CryptoPtr_U;

class CI_Encryptor_U {
public:
    enum Type { STRING = 0, ENCRYPTED = 1 };

    // A salt that is not empty sets the crypto pointer at once.
    explicit CI_Encryptor_U(CI_String const& salt = CI_String::none, uint32_t nstars = 0);
    CI_Encryptor_U(CI_Encryptor_U const&) = delete;
    CI_Encryptor_U& operator=(CI_Encryptor_U const&) = delete;
    ~CI_Encryptor_U();

    static CI_String type_to_string(Type t);
    // false, with t set, for "STRING" or "ENCRYPTED"; true otherwise.
    static bool string_to_type(CI_String const& name, Type& t);
    static CI_String toHexString(CI_String const& s);
    // CI_Lex::hex's error for an odd length or a non-hexadecimal digit.
    static CI_String fromHexString(CI_String const& s);
    // The payload of a stored text, with its type and recorded length; a
    // text not in the stored form is returned as a STRING of its length.
    static CI_String stripType(CI_String const& stored, Type& t, size_t& length);

    // CI_ExError CI_ECRYPTCONFEXISTS when a pointer is already set.
    void setCrypto(CI_String const& salt);
    // Asterisks of a masked value; 0: one per clear byte.
    void setAsterixes(uint32_t n) { nstars = n; }

    // The stored form of a clear text (CI_ENOCRYPTCONF before setCrypto).
    CI_String encrypt(CI_String const& clear);
    // The clear text of a stored form; CI_EDECRYPT chained onto any failure.
    CI_RedString_U decrypt(CI_String const& stored);
    CI_String storable(CI_String const& value, Type t);
    // The clear value of a STRING, asterisks for an ENCRYPTED value.
    CI_String visible(CI_String const& stored) const;
    CI_RedString_U cleartext(CI_String const& stored);

private:
    uint32_t nstars;
    CI_CryptoPtr_U* crypto;
};

#endif
