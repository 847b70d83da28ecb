#include "WexaProviderClassList.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "WexaProviderInfo.h"

WexaProviderClassList::WexaProviderClassList(const WXNString& nameSpace)
    : _nameSpace(WXNString::toUpperCase(nameSpace)),
      _providerClassList(hashKeyWXNString, 200),
      _index(16),
      _indexUsed(0)
{
}

WexaProviderClassList::~WexaProviderClassList() {}

namespace {

// ASCII upper case of every byte, so folding costs one load.
const std::array<unsigned char, 256> foldTable = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c);
    return table;
}();

}  // namespace

// Eight bytes at a time with bit 0x20 of every byte cleared: names equal
// without regard to letter case hash alike (a few other bytes collide too,
// which the comparison sorts out).
size_t WexaProviderClassList::FoldedHash::operator()(const WXNString& name) const
{
    const uint64_t caseBits = ~0x2020202020202020ULL;
    const uint64_t multiplier = 0x9E3779B97F4A7C15ULL;
    const char* chars = name.data();
    size_t n = name.length();
    uint64_t h = n;
    uint64_t word;
    for (; n >= 8; n -= 8, chars += 8) {
        std::memcpy(&word, chars, 8);
        h = (h ^ (word & caseBits)) * multiplier;
        h ^= h >> 32;
    }
    if (n > 0) {
        word = 0;
        std::memcpy(&word, chars, n);
        h = (h ^ (word & caseBits)) * multiplier;
        h ^= h >> 32;
    }
    return size_t(h);
}

// Names are mostly asked for in the letter case they were registered in.
bool WexaProviderClassList::FoldedEqual::operator()(const WXNString& a, const WXNString& b) const
{
    size_t n = a.length();
    if (n != b.length())
        return false;
    if (n == 0 || std::memcmp(a.data(), b.data(), n) == 0)
        return true;
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.data());
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.data());
    for (size_t i = 0; i < n; ++i)
        if (foldTable[x[i]] != foldTable[y[i]])
            return false;
    return true;
}

void WexaProviderClassList::addClass(WXNString& className,
                                     const WXNSmrPtr<WexaProviderList>& node)
{
    // The index keeps the spelling given, the one lookups mostly use.
    if ((_indexUsed + 1) * 2 > _index.size())
        _growIndex();
    size_t hash = FoldedHash()(className);
    Slot* slot = _findSlot(className, hash);
    if (!slot->used) {
        slot->used = true;
        slot->hash = hash;
        slot->name = className;
        ++_indexUsed;
    }
    slot->entry.node = node;
    slot->entry.providers = node.IsNull() ? WexaProviderList::ProviderList() : node->getProviderList();
    className.toUpper();
    _providerClassList.insert(className, node);
}

WXNSmrPtr<WexaProviderList> WexaProviderClassList::findProviderList(
    const WXNString& className) const
{
    const Entry* entry = findEntry(className);
    return entry == nullptr ? WXNSmrPtr<WexaProviderList>() : entry->node;
}

const WexaProviderClassList::Entry* WexaProviderClassList::findEntry(
    const WXNString& className) const
{
    Slot* slot = _findSlot(className, FoldedHash()(className));
    return slot->used ? &slot->entry : nullptr;
}

// The slot holding the name, else the free slot where it belongs; the
// table always has free slots.
WexaProviderClassList::Slot* WexaProviderClassList::_findSlot(const WXNString& className,
                                                              size_t hash) const
{
    const FoldedEqual sameName;
    size_t mask = _index.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = _index[i];
        if (!slot.used || (slot.hash == hash && sameName(slot.name, className)))
            return const_cast<Slot*>(&slot);
    }
}

void WexaProviderClassList::_growIndex()
{
    std::vector<Slot> old(_index.size() * 2);
    old.swap(_index);
    for (const Slot& slot : old) {
        if (!slot.used)
            continue;
        *_findSlot(slot.name, slot.hash) = slot;
    }
}

void WexaProviderClassList::releaseNodes()
{
    WXNValMapIterator<WXNString, WXNSmrPtr<WexaProviderList> > it(_providerClassList);
    while (it())
        it.value()->_unlink();
}
