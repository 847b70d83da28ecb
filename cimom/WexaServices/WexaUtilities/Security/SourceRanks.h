// SourceRanks: where each source of unfamiliar logins stands in the turns
// of the server's bound (ServerTurns.h), a source being a network named by
// a key of 8 bytes. A source's rank is the moment it last had a turn, or,
// before its first, the moment it was first seen: a newcomer comes after
// every source whose turn came before it did, and ages as they do from
// then on, so that no number of newcomers goes before one that waits.
//
// Bounded in bytes: at most Capacity sources, in a table reserved whole
// when the first is seen, Bytes in all (32 bytes a source, 4 of index).
// When it is full, the source seen least recently that no waiting attempt
// holds makes room: one that keeps asking keeps its rank, and one that
// comes back after it was dropped is a newcomer again. The index is hashed
// with a key drawn when the table is made, so that no sender can choose
// networks that all fall on one chain.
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
    typedef uint64_t Key;

    static const size_t Capacity = 65536;
    static const size_t Bytes = Capacity * 32 + Capacity * 4;

    SourceRanks();
    ~SourceRanks();
    SourceRanks(const SourceRanks&) = delete;
    SourceRanks& operator=(const SourceRanks&) = delete;

    // Notes that the source asks now: a newcomer ranks from now.
    void seen(Key source, TimePoint now);
    // Its rank; now for one not held.
    TimePoint rank(Key source, TimePoint now) const;
    void tookTurn(Key source, TimePoint now);
    // A waiting attempt holds its source until it lets go: not dropped.
    // False when it finds no room, every source being held.
    bool hold(Key source, TimePoint now);
    void letGo(Key source);
    size_t size() const { return _size; }

private:
    struct Entry;

    uint32_t bucketOf(Key source) const;
    uint32_t find(Key source) const;
    // The source's entry, made when it is not held; None when every entry
    // is held by a waiting attempt.
    uint32_t entry(Key source, TimePoint now);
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
