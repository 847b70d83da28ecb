#include "SourceRanks.h"

#include <random>

const size_t SourceRanks::Capacity;
const size_t SourceRanks::Bytes;

namespace {

const uint32_t None = 0xffffffffu;

}  // namespace

struct SourceRanks::Entry {
    TimePoint::rep rank;
    uint64_t bits;
    // Its neighbours in the seen order, and the next on its bucket's chain.
    uint32_t older;
    uint32_t newer;
    uint32_t next;
    // The waiting attempts that hold it: one a worker thread at most.
    uint32_t holds : 24;
    uint32_t family : 8;

    Key key() const
    {
        Key k;
        k.bits = bits;
        k.family = static_cast<uint8_t>(family);
        return k;
    }
};

SourceRanks::SourceRanks() : _stalest(None), _freshest(None)
{
    static_assert(sizeof(Entry) * Capacity + sizeof(uint32_t) * Capacity == Bytes, "the bound said in the header");
    static_assert((Capacity & (Capacity - 1)) == 0 && Capacity < None, "a power of two that indices can name");
    std::random_device random;
    for (uint64_t& k : _hashKeys)
        k = (static_cast<uint64_t>(random()) << 32) ^ random();
}

SourceRanks::~SourceRanks() = default;

uint32_t SourceRanks::bucketOf(const Key& source) const
{
    uint64_t h = (source.bits ^ _hashKeys[0]) * (_hashKeys[1] | 1);
    h ^= h >> 29;
    h += source.family;
    h *= _hashKeys[2] | 1;
    h ^= h >> 32;
    return static_cast<uint32_t>(h & (Capacity - 1));
}

uint32_t SourceRanks::find(const Key& source) const
{
    if (!_buckets)
        return None;
    for (uint32_t at = _buckets[bucketOf(source)]; at != None; at = _entries[at].next)
        if (_entries[at].key() == source)
            return at;
    return None;
}

void SourceRanks::unlink(uint32_t at)
{
    Entry& e = _entries[at];
    (e.older == None ? _stalest : _entries[e.older].newer) = e.newer;
    (e.newer == None ? _freshest : _entries[e.newer].older) = e.older;
}

void SourceRanks::linkFreshest(uint32_t at)
{
    Entry& e = _entries[at];
    e.older = _freshest;
    e.newer = None;
    (_freshest == None ? _stalest : _entries[_freshest].newer) = at;
    _freshest = at;
}

uint32_t SourceRanks::entry(const Key& source, TimePoint now)
{
    const uint32_t found = find(source);
    if (found != None)
        return found;
    if (!_entries) {
        _entries.reset(new Entry[Capacity]);
        _buckets.reset(new uint32_t[Capacity]);
        for (size_t i = 0; i < Capacity; ++i)
            _buckets[i] = None;
    }
    uint32_t at = None;
    if (_size < Capacity) {
        at = static_cast<uint32_t>(_size++);
    } else {
        // A held one counts as seen now; the line for turns is short, so
        // few are passed over.
        for (size_t passed = 0; passed < _size && at == None; ++passed) {
            const uint32_t stalest = _stalest;
            unlink(stalest);
            linkFreshest(stalest);
            if (_entries[stalest].holds == 0)
                at = stalest;
        }
        if (at == None)
            return None;
        unlink(at);
        uint32_t* link = &_buckets[bucketOf(_entries[at].key())];
        while (*link != at)
            link = &_entries[*link].next;
        *link = _entries[at].next;
    }
    Entry& e = _entries[at];
    e.bits = source.bits;
    e.family = source.family;
    e.rank = now.time_since_epoch().count();
    e.holds = 0;
    uint32_t& bucket = _buckets[bucketOf(source)];
    e.next = bucket;
    bucket = at;
    linkFreshest(at);
    return at;
}

void SourceRanks::seen(const Key& source, TimePoint now)
{
    const uint32_t at = entry(source, now);
    if (at == None)
        return;
    unlink(at);
    linkFreshest(at);
}

SourceRanks::TimePoint SourceRanks::rank(const Key& source, TimePoint now) const
{
    const uint32_t at = find(source);
    return at == None ? now : TimePoint(TimePoint::duration(_entries[at].rank));
}

void SourceRanks::rankNoSooner(const Key& source, TimePoint moment, TimePoint now)
{
    const uint32_t at = entry(source, now);
    if (at != None && _entries[at].rank < moment.time_since_epoch().count())
        _entries[at].rank = moment.time_since_epoch().count();
}

void SourceRanks::tookTurn(const Key& source, TimePoint now)
{
    rankNoSooner(source, now, now);
}

void SourceRanks::putBack(const Key& source, TimePoint until, TimePoint now)
{
    rankNoSooner(source, until, now);
}

bool SourceRanks::hold(const Key& source, TimePoint now)
{
    const uint32_t at = entry(source, now);
    if (at == None)
        return false;
    ++_entries[at].holds;
    return true;
}

void SourceRanks::letGo(const Key& source)
{
    const uint32_t at = find(source);
    if (at != None && _entries[at].holds > 0)
        --_entries[at].holds;
}
