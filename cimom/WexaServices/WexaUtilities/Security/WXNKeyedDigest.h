// WXNKeyedDigest: an HMAC-SHA-256 of a list of texts under a key of 32
// random bytes drawn when the object is made (or one the maker gives), so
// that a secret such as a password can be recognised again by its digest
// without being kept. Each
// text is preceded by its length, so no two different lists give the same
// input. An object whose key could not be drawn computes nothing, rather
// than digests under a guessable key.
//
// Thread-safe: the key, and the keyed state each digest starts from, never
// change after construction; each thread digests in a copy of that state
// of its own, made on its first digest with the object.
#ifndef WXN_KEYED_DIGEST_H
#define WXN_KEYED_DIGEST_H

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "WXNString.h"

struct evp_mac_ctx_st;

class WXNKeyedDigest {
public:
    typedef std::array<unsigned char, 32> Value;
    typedef std::initializer_list<std::reference_wrapper<const WXNString> > Fields;

    WXNKeyedDigest();
    // Under the given key: digests that must be recognised by another
    // process of the installation.
    explicit WXNKeyedDigest(const Value& key);
    ~WXNKeyedDigest();
    WXNKeyedDigest(const WXNKeyedDigest&) = delete;
    WXNKeyedDigest& operator=(const WXNKeyedDigest&) = delete;

    // Whether a key was drawn.
    bool usable() const { return _usable; }
    // The digest of fields, in order; false, out unspecified, when the
    // object has no key or the digest failed.
    bool compute(Fields fields, Value& out) const;

private:
    void keyed();

    unsigned char _key[32];
    bool _usable;
    // Keyed once: a digest copies it instead of looking the algorithms up
    // and keying them again. Null: each digest does all of that itself.
    evp_mac_ctx_st* _keyed;
    // Names this object's copies in each thread; never reused.
    uint64_t _identity;
};

#endif
