// WXNKeyedDigest: an HMAC-SHA-256 of a list of texts under a key of 32
// random bytes drawn when the object is made, so that a secret such as a
// password can be recognised again by its digest without being kept. Each
// text is preceded by its length, so no two different lists give the same
// input. An object whose key could not be drawn computes nothing, rather
// than digests under a guessable key.
//
// Thread-safe: the key never changes after construction.
#ifndef WXN_KEYED_DIGEST_H
#define WXN_KEYED_DIGEST_H

#include <array>
#include <functional>
#include <initializer_list>

#include "WXNString.h"

class WXNKeyedDigest {
public:
    typedef std::array<unsigned char, 32> Value;
    typedef std::initializer_list<std::reference_wrapper<const WXNString> > Fields;

    WXNKeyedDigest();
    WXNKeyedDigest(const WXNKeyedDigest&) = delete;
    WXNKeyedDigest& operator=(const WXNKeyedDigest&) = delete;

    // Whether a key was drawn.
    bool usable() const { return _usable; }
    // The digest of fields, in order; false, out unspecified, when the
    // object has no key or the digest failed.
    bool compute(Fields fields, Value& out) const;

private:
    unsigned char _key[32];
    bool _usable;
};

#endif
