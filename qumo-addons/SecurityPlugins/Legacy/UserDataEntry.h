// UserDataEntry: one local account in memory: user name, role, and the
// stored credential (a salted crypt(3) SHA-512 hash, or the Base64
// "name:password" digest of older files until its next successful login).
// A plain value; the user manager's lock guards the table that holds it.
#ifndef QUMO_LEGACY_USERDATAENTRY_H
#define QUMO_LEGACY_USERDATAENTRY_H

#include "WXNString.h"

struct UserDataEntry {
    UserDataEntry() {}
    UserDataEntry(const WXNString& name, const WXNString& digest, const WXNString& role)
        : Name(name), Role(role), Digest(digest)
    {
    }

    WXNString Name;
    WXNString Role;
    WXNString Digest;
};

#endif
