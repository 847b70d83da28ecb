// CI_TypedEncryptor_U: a CI_Encryptor_U that remembers, per value name,
// whether the value is stored encrypted. A name not recorded is a STRING;
// setType never demotes an ENCRYPTED name.
// Thread-safety: none, as CI_Encryptor_U.
#ifndef CI_TYPEDENCRYPTOR_U_H
#define CI_TYPEDENCRYPTOR_U_H

#include "CI_Encryptor_U.h"
#include "CI_HashTable_U.h"

class CI_TypedEncryptor_U : private CI_Encryptor_U {
public:
    using CI_Encryptor_U::ENCRYPTED;
    using CI_Encryptor_U::STRING;
    using CI_Encryptor_U::Type;

    explicit CI_TypedEncryptor_U(CI_String const& salt = CI_String::none, uint32_t nstars = 0);

    Type getType(CI_String const& name) const;
    // 0, or CI_ECRYPTDEMOTE (nothing changed) for an ENCRYPTED name.
    dv_err_t setType(CI_String const& name, Type type);
    // Records type for name, then stores value with it.
    CI_String storable(CI_String const& name, CI_String const& value, Type type);
    // Stores value with the name's recorded type.
    CI_String storable(CI_String const& name, CI_String const& value);

    using CI_Encryptor_U::cleartext;
    using CI_Encryptor_U::setAsterixes;
    using CI_Encryptor_U::setCrypto;
    using CI_Encryptor_U::visible;

private:
    CI_HashTable_U<CI_String, CI_Encryptor_U::Type> types;
};

#endif
