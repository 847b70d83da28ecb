// PasswordHash: the stored form of a local account's password: a salted
// SHA-512 crypt(3) hash ("$6$salt$hash") with a fresh random salt from the
// operating system. Stateless and thread-safe (crypt_r with a private work
// area, wiped after use).
#ifndef QUMO_LEGACY_PASSWORDHASH_H
#define QUMO_LEGACY_PASSWORDHASH_H

#include "WXNString.h"

class PasswordHash {
public:
    // A new hash of the password; an empty string when none could be made.
    static WXNString make(const WXNString& password);
    // Whether the text is a hash this class makes and checks (not an older
    // Base64 digest).
    static bool isHash(const WXNString& stored);
    // Whether the password hashes to stored; compared in constant time.
    static bool verify(const WXNString& password, const WXNString& stored);
    // Whole-text equality in time independent of where the texts differ.
    static bool sameText(const WXNString& a, const WXNString& b);
    // The generation of an account whose stored form is stored: 32 hex
    // digits of a SHA-256 of it under a label of its own, which change with
    // every hash made (each has a salt of its own) and tell nothing of the
    // password; empty for an empty stored form.
    static WXNString generation(const WXNString& stored);
};

#endif
