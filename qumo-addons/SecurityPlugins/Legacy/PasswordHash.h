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
};

#endif
