// OpenSet: a set of small, trivially copied keys in one array (open
// addressing, linear probing), for the per-call deduplication of an
// answer's members, where a node per member would be an allocation per
// member. A key equal to the empty key given at construction is never a
// member. Grows to keep at most half of its slots taken; owns nothing the
// keys point to. Not synchronised.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_API_OPENSET_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_API_OPENSET_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace com::vantor::pelk::tirsa::xmlreader::api {

// Spreads a word's bits over the whole word (pointers are aligned, so
// their low bits say little).
inline std::size_t mixBits(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
}

template <class Key, class Hash>
class OpenSet {
public:
    explicit OpenSet(const Key& empty) : empty(empty) {}

    // False when key was a member already (or is the empty key).
    bool insert(const Key& key)
    {
        if (key == empty)
            return false;
        if ((used + 1) * 2 > slots.size())
            grow(slots.empty() ? 16 : slots.size() * 2);
        Key& slot = slots[find(key)];
        if (!(slot == empty))
            return false;
        slot = key;
        ++used;
        return true;
    }

    bool contains(const Key& key) const
    {
        return !(key == empty) && !slots.empty() && !(slots[find(key)] == empty);
    }

    // Room for count members without growing.
    void reserve(std::size_t count)
    {
        std::size_t size = slots.empty() ? 16 : slots.size();
        while (count * 2 > size)
            size *= 2;
        if (size > slots.size())
            grow(size);
    }

private:
    // The key's slot, or the empty one where it would go.
    std::size_t find(const Key& key) const
    {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = Hash()(key) & mask;; at = (at + 1) & mask)
            if (slots[at] == key || slots[at] == empty)
                return at;
    }

    void grow(std::size_t size)
    {
        std::vector<Key> old(size, empty);
        old.swap(slots);
        for (const Key& key : old)
            if (!(key == empty))
                slots[find(key)] = key;
    }

    Key empty;
    std::vector<Key> slots;
    std::size_t used = 0;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader::api

#endif
