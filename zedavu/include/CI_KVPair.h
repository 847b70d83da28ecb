// Elements of the hash containers: CI_KVPair (a key with its value, the
// element of a hash table) and CI_ElemWrap (the element of a hash set).
// Equality and hash look at the key (the wrapped element) alone, through the
// key type's CI_hash and CI_keyEq. Plain values, copied in and out.
#ifndef CI_KVPAIR_H
#define CI_KVPAIR_H

#include "CI_Hash.h"
#include "dv_si_types.h"

template <class K, class V>
class CI_KVPair {
public:
    CI_KVPair() : _key(), _value() {}
    explicit CI_KVPair(K const& k) : _key(k), _value() {}
    CI_KVPair(K const& k, V const& v) : _key(k), _value(v) {}

    dv_bool_t operator==(CI_KVPair const& o) const { return CI_keyEq(_key, o._key); }
    unsigned int hash() const { return CI_hash(_key); }
    // Equality with a bare key, for lookups that need not build a pair.
    dv_bool_t keyIs(K const& k) const { return CI_keyEq(_key, k); }

    K _key;
    V _value;
};

template <class T>
class CI_ElemWrap {
public:
    CI_ElemWrap() : _elem() {}
    explicit CI_ElemWrap(T const& e) : _elem(e) {}

    dv_bool_t operator==(CI_ElemWrap const& o) const { return CI_keyEq(_elem, o._elem); }
    unsigned int hash() const { return CI_hash(_elem); }
    dv_bool_t keyIs(T const& e) const { return CI_keyEq(_elem, e); }

    T _elem;
};

#endif
