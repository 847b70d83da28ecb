// SourceRanks: where each source of unfamiliar logins stands in the turns
// of the server's bound (ServerTurns.h), a source being a prefix of an
// address at one level (a host, its network or the network's holder),
// named by a key of its family and its bits. A source's rank is the moment
// from which its next turn is due: the moment it was first seen, that of
// its last turn, or the moment its owner put it back to (after a failed
// check), whichever is the latest; a turn never brings it forward. So a
// newcomer comes after every source whose turn came before it did, and
// ages as they do from then on, so that no number of newcomers goes before
// one that waits; and one put back comes after every source that was seen
// or had its turn before that moment.
//
// Bounded in bytes: at most Capacity sources, in a table reserved whole
// when the first is seen, Bytes in all (32 bytes a source, 4 of index).
// When it is full, the source seen least recently that no waiting attempt
// holds makes room: one that keeps asking keeps its rank, and one that
// comes back after it was dropped is a newcomer again, its failures
// forgotten. The index is hashed with a key drawn when the table is made,
// so that no sender can choose sources that all fall on one chain.
//
// Thread-safety: none of its own; its owner's lock.
#ifndef QUMO_SOURCE_RANKS_H
#define QUMO_SOURCE_RANKS_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

class SourceRanks {
public:
    typedef std::chrono::steady_clock::time_point TimePoint;

    // A prefix as its bits (an IPv6 host's /64 takes all 64) and its
    // family; any other text as a hash of it, in family 0.
    struct Key {
        uint64_t bits = 0;
        uint8_t family = 0;
        bool operator==(const Key& other) const { return bits == other.bits && family == other.family; }
        bool operator!=(const Key& other) const { return !(*this == other); }
    };

    static const size_t Capacity = 65536;
    static const size_t Bytes = Capacity * 32 + Capacity * 4;

    SourceRanks();
    ~SourceRanks();
    SourceRanks(const SourceRanks&) = delete;
    SourceRanks& operator=(const SourceRanks&) = delete;

    // Notes that the source asks now: a newcomer ranks from now.
    void seen(const Key& source, TimePoint now);
    // Its rank; now for one not held.
    TimePoint rank(const Key& source, TimePoint now) const;
    void tookTurn(const Key& source, TimePoint now);
    // Its next turn comes no sooner than until.
    void putBack(const Key& source, TimePoint until, TimePoint now);
    // A waiting attempt holds its source until it lets go: not dropped.
    // False when it finds no room, every source being held.
    bool hold(const Key& source, TimePoint now);
    void letGo(const Key& source);
    size_t size() const { return _size; }

private:
    struct Entry;

    uint32_t bucketOf(const Key& source) const;
    uint32_t find(const Key& source) const;
    // The source's entry, made when it is not held; None when every entry
    // is held by a waiting attempt.
    uint32_t entry(const Key& source, TimePoint now);
    // At least the moment given.
    void rankNoSooner(const Key& source, TimePoint moment, TimePoint now);
    void unlink(uint32_t at);
    void linkFreshest(uint32_t at);

    std::unique_ptr<Entry[]> _entries;
    std::unique_ptr<uint32_t[]> _buckets;
    size_t _size = 0;
    // The seen order: stalest to freshest.
    uint32_t _stalest;
    uint32_t _freshest;
    uint64_t _hashKeys[3];
};

#endif
