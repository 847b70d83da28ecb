// CI_BlackString_U: the stored, enciphered form of a protected string.
//
// Its bytes are those of the stored form, readable through CI_String;
// nothing here deciphers them. initialize_ starts the secure-string service
// by reading the site master key file.
// Thread-safety: as CI_String; initialize_ runs once at class-library start.
#ifndef CI_BLACKSTRING_U_H
#define CI_BLACKSTRING_U_H

#include "CI_String.h"

class CI_BlackString_U : public CI_String {
public:
    CI_BlackString_U() noexcept {}
    // Takes bytes that are already in the stored form.
    explicit CI_BlackString_U(CI_String const& stored) noexcept : CI_String(stored) {}

    size_t length() const noexcept { return CI_String::length(); }
    // The stored bytes as they are.
    CI_String asString() const noexcept { return CI_String(*this); }

    // Finds and checks the site master key file; 0, or 22 (EINVAL) for a
    // short file or one of a later format version.
    static dv_err_t initialize_();
};

#endif
