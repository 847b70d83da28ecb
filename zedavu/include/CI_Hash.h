// Element traits and hash functions of the class library's containers.
//
// A hash container calls only CI_hash (an unsigned int hash of a key) and
// CI_keyEq (true when two keys are equal) on its keys; a key type takes part
// by supplying these two as free functions (CI_String's are in CI_String.h).
// The pointer templates hash and compare the pointed-to objects through
// their own hash and operator==, so a pointer key is as good as its class.
//
// Kept apart from CI_Collectable.h so that CI_String can use the byte
// hashes without a cycle. Everything here is stateless and thread-safe.
#ifndef CI_HASH_H
#define CI_HASH_H

#include <stddef.h>
#include <stdint.h>

#include "dv_si_types.h"

// (low 32 bits × 65543 + width) folded with its own upper bits. Inline: they
// sit on the lookup path of every integer-keyed table.
inline unsigned int CI_hash(long const& k)
{
    uint32_t a = static_cast<uint32_t>(static_cast<unsigned long>(k)) * 65543u + 8u;
    return a ^ (a >> 11);
}
inline unsigned int CI_hash(unsigned int const& k)
{
    uint32_t a = static_cast<uint32_t>(k) * 65543u + 4u;
    return a ^ (a >> 11);
}
// Process ids key the statistics tables as 8-byte numbers.
inline unsigned int CI_hash(unsigned long long const& k)
{
    uint32_t a = static_cast<uint32_t>(k) * 65543u + 8u;
    return a ^ (a >> 11);
}

// Integer keys compare by value; declared here so that the container
// templates see them at their definition.
inline dv_bool_t CI_keyEq(unsigned long long const& a, unsigned long long const& b)
{
    return a == b ? 1 : 0;
}
inline dv_bool_t CI_keyEq(unsigned int const& a, unsigned int const& b)
{
    return a == b ? 1 : 0;
}

// For data whose start is 4-byte aligned; words are read in native order.
unsigned int CI_hashAlignedBytes(char const* s, unsigned long len);
// Bytes taken as signed characters, so bytes from 0x80 set the upper bits.
unsigned int CI_hashBytes(char const* s, unsigned int len);
// As CI_hashBytes, starting from 0 and running to the NUL.
unsigned int CI_hashCstring(char const* s);

template <class T>
inline unsigned int CI_hash(T* const& p)
{
    return static_cast<unsigned int>(p->hash());
}

template <class T>
inline dv_bool_t CI_keyEq(T* const& a, T* const& b)
{
    return (*a == *b) ? 1 : 0;
}

#endif
