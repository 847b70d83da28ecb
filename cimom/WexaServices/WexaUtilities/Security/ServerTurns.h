// ServerTurns: the server's bound of unfamiliar login checks, and its
// turns among the sources that ask (LoginThrottle.h). An attempt is let in
// only while the failures of the last second and the attempts let in and
// under way are fewer than the bound.
//
// The bound is shared over sources in turns, at three levels: an address's
// host (an IPv4 address, an IPv6 address's /64), the host's network (its
// /24, its /48) and the holder of the network (its /16, its /32), whose
// networks share one turn, so that a spray from one holder takes one turn
// however many networks it spreads over. Each time a place is free it goes
// to the waiting attempt whose sources rank first: at the widest level at
// which two attempts' sources differ, the one whose source's rank is the
// earlier (SourceRanks.h), then the first to come. A source ranks by its
// last turn, a newcomer by the moment it was first seen, and one whose
// check failed by Deferral after that failure at the earliest: so a host,
// network or holder whose checks keep failing ranks behind every one whose
// checks have not failed within Deferral, however many of them a spray
// cycles over within that time (6,000 holders at a bound of 10), the
// sources that failed among themselves by the moment they failed. Newcomers
// age as the rest do: no spray of new sources keeps one that waits from
// its turn, nor one that failed for longer than Deferral. A newcomer seen
// after sources of a spray that have had no check yet comes after them,
// as one of them: the spray's sources rank behind it once each has had
// one.
//
// An attempt that the bound keeps out waits for its turn, at most the
// longest wait, one of a network at a time (a newcomer whose sources rank
// first takes the place of the one waiting) and at most as many of a
// holder as places can free at once (the bound, at most half the line),
// so that places freed together go to a holder's networks in their order
// and no holder fills the line, among at most MaxWaiters (a newcomer whose
// turn comes before that of the one whose turn comes last, of its holder
// when that one has all it may, takes its place); any other is refused,
// busy. The ranks are held for MaxSources sources at each level, at most
// 3 x SourceRanks::Bytes (6.75 MiB) in all.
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
    // How long a failed check puts its sources back.
    static constexpr std::chrono::minutes Deferral{10};

    // The levels of an address's sources, the widest first.
    enum Level { Holder, Network, Host, Levels };
    // The sources an address takes its turns as, by level.
    struct Sources {
        SourceRanks::Key at[Levels];
    };
    // An IPv4 (or IPv4-mapped) address by its /16, /24 and itself, an IPv6
    // one by its /32, /48 and /64 (a zone left out); any other text is one
    // source at each level.
    static Sources sourcesOf(const WXNString& address);
    // As text: "192.0.0.0/16", "192.0.2.0/24", "192.0.2.7/32";
    // "2001:db8::/32", "2001:db8:aa::/48", "2001:db8:aa:1::/64"; any
    // other the text.
    static std::string sourceOf(const WXNString& address, Level level);

    // One attempt's part in the turns, from its first ask to its answer.
    class Ask {
    public:
        explicit Ask(const Sources& sources);
        const Sources& sources() const { return _sources; }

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
    // A failure of an attempt that had its turn also puts its sources back.
    void failed(const Sources& sources, TimePoint now);
    // An attempt let in has its outcome.
    void ended();
    // The attempts waiting for a turn now.
    size_t waiting() const;
    // The sources whose ranks are held at the level.
    size_t sources(Level level) const { return _ranks[level].size(); }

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
    // The waiters of one holder at most: the places that can free at once,
    // so that those go to its sources in their order.
    const size_t _perHolder;
    const std::chrono::milliseconds _longestWait;
    const std::function<void()> _changed;
    // The failures of the last second, at most the bound of them.
    std::deque<TimePoint> _failures;
    size_t _underWay = 0;
    SourceRanks _ranks[Levels];
    std::list<Waiter> _waiters;
    uint64_t _arrivals = 0;
};

#endif
