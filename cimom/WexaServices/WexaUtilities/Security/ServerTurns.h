// ServerTurns: the server's bound of unfamiliar login checks, and its
// turns among the sources that ask (LoginThrottle.h). An attempt is let in
// only while the failures of the last second and the attempts let in and
// under way are fewer than the bound.
//
// The bound is shared over sources in turns, at two levels: an address's
// network (an IPv4 address's /24, an IPv6 address's /48) and the holder of
// the network (its /16, its /32), whose networks share one turn, so that
// a spray from one holder takes one turn however many networks it spreads
// over. Each time a place is free it goes to the waiting attempt whose
// holder ranks first, among those of one holder to the one whose network
// ranks first, then the first to come. A source ranks by its last turn, a
// newcomer by the moment it was first seen (SourceRanks.h): newcomers age
// as the rest do, so that a spray of new networks never keeps one that
// waits from its turn.
//
// An attempt that the bound keeps out waits for its turn, at most the
// longest wait, one of a holder at a time (a newcomer of the holder whose
// network ranks first takes the place of the one waiting), among at most
// MaxWaiters (a newcomer whose turn comes before that of the one whose
// turn comes last takes its place); any other is refused, busy. The ranks
// are held for MaxSources holders and MaxSources networks, at most 2 x
// SourceRanks::Bytes (4.5 MiB) in all.
//
// Thread-safety: none of its own; the throttle calls it under its lock,
// and a waiting attempt asks again when told (changed) or at its wake.
#ifndef QUMO_SERVER_TURNS_H
#define QUMO_SERVER_TURNS_H

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <string>

#include "SourceRanks.h"
#include "WXNString.h"

class ServerTurns {
    struct Waiter;

public:
    typedef std::chrono::steady_clock::time_point TimePoint;

    static const size_t MaxWaiters = 32;
    static const size_t MaxSources = SourceRanks::Capacity;

    // The sources an address takes its turns as.
    struct Sources {
        SourceRanks::Key holder = 0;
        SourceRanks::Key network = 0;
    };
    // An IPv4 (or IPv4-mapped) address by its /16 and /24, an IPv6 one by
    // its /32 and /48 (a zone left out); any other text is one source.
    static Sources sourcesOf(const WXNString& address);
    // As text: "192.0.2.0/24", "2001:db8:aa::/48"; any other the text.
    static std::string networkOf(const WXNString& address);
    // "192.0.0.0/16", "2001:db8::/32"; any other the text.
    static std::string holderOf(const WXNString& address);

    // One attempt's part in the turns, from its first ask to its answer.
    class Ask {
    public:
        explicit Ask(const WXNString& address);

    private:
        friend class ServerTurns;
        Sources _sources;
        uint64_t _arrival = 0;
        bool _waiting = false;
        std::list<Waiter>::iterator _place;
        TimePoint _deadline;
    };

    enum class Answer {
        // Let in: under way until ended.
        In,
        // To ask again at wake, or sooner when told.
        Wait,
        // Refused for the bound alone.
        Busy
    };

    // bound: attempts a second, at least one; longestWait: the longest an
    // attempt waits for its turn (none: refused at once); changed: told
    // when a waiting attempt may have its turn now.
    ServerTurns(size_t bound, std::chrono::milliseconds longestWait, std::function<void()> changed);

    size_t bound() const { return _bound; }
    // wake is set for Wait.
    Answer ask(Ask& ask, TimePoint now, TimePoint& wake);
    // The attempt gives up its place in the line, if it has one.
    void leave(Ask& ask);
    // A failure of any standing counts toward the bound.
    void failed(TimePoint now);
    // An attempt let in has its outcome.
    void ended();
    // The attempts waiting for a turn now.
    size_t waiting() const;

private:
    // An attempt waiting for its turn; bumped: its place was taken by one
    // whose turn comes first.
    struct Waiter {
        Sources sources;
        uint64_t arrival = 0;
        bool bumped = false;
    };

    bool placeFree(TimePoint now);
    // Whether the turn of (sources, arrival) comes before that of other.
    bool before(const Sources& sources, uint64_t arrival, const Waiter& other, TimePoint now) const;
    // Whether a waiter other than the attempt's own has its turn first.
    bool waiterBefore(const Ask& ask, TimePoint now) const;
    // A place among the waiters; false when it finds none.
    bool queue(Ask& ask, TimePoint now);

    const size_t _bound;
    const std::chrono::milliseconds _longestWait;
    const std::function<void()> _changed;
    // The failures of the last second, at most the bound of them.
    std::deque<TimePoint> _failures;
    size_t _underWay = 0;
    SourceRanks _holders;
    SourceRanks _networks;
    std::list<Waiter> _waiters;
    uint64_t _arrivals = 0;
};

#endif
