// ServerTurns: the server's bound of unfamiliar login checks, and its
// turns among the sources that ask (LoginThrottle.h). An attempt is let in
// only while the failures of the last second and the attempts let in and
// under way are fewer than the bound.
//
// The bound is shared over sources in turns, a source being an IPv4
// address's /24 and an IPv6 address's /48 (sourceOf): the next place goes
// to the attempt whose source was let in longest ago (never, first), so
// that a spray from some networks takes no turn from another. An attempt
// that the bound keeps out waits for its turn, at most the longest wait
// and one of a source at a time, among at most MaxWaiters (a newcomer of a
// source let in longer ago takes the place of the one let in latest); any
// other is refused, busy. The sources' turns are remembered for
// MaxSources of them, the stalest dropped (then counting as never let in).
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
#include <unordered_map>

#include "WXNString.h"

class ServerTurns {
    struct Waiter;

public:
    typedef std::chrono::steady_clock::time_point TimePoint;

    static const size_t MaxWaiters = 32;
    static const size_t MaxSources = 10000;

    // One attempt's part in the turns, from its first ask to its answer.
    class Ask {
    public:
        explicit Ask(const WXNString& address);

    private:
        friend class ServerTurns;
        std::string _source;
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

    // The source an address takes its turns as: an IPv4 (or IPv4-mapped)
    // address's /24, an IPv6 address's /48, else the text itself.
    static std::string sourceOf(const WXNString& address);

private:
    // An attempt waiting for its turn; bumped: its place was taken by one
    // whose turn comes first.
    struct Waiter {
        std::string source;
        uint64_t arrival = 0;
        bool bumped = false;
    };
    struct Turn {
        TimePoint at;
        std::list<std::string>::iterator age;
    };

    bool placeFree(TimePoint now);
    // When the source was last let in; false for never.
    bool lastTurn(const std::string& source, TimePoint& at) const;
    void tookTurn(const std::string& source, TimePoint now);
    // Whether the turn of (source, arrival) comes before that of other.
    bool before(const std::string& source, uint64_t arrival, const Waiter& other) const;
    // Whether a waiter other than the attempt's own has its turn first.
    bool waiterBefore(const Ask& ask) const;
    // A place among the waiters; false when it finds none.
    bool queue(Ask& ask);

    const size_t _bound;
    const std::chrono::milliseconds _longestWait;
    const std::function<void()> _changed;
    // The failures of the last second, at most the bound of them.
    std::deque<TimePoint> _failures;
    size_t _underWay = 0;
    // The sources' last turns, and the sources by them, stalest first.
    std::unordered_map<std::string, Turn> _turns;
    std::list<std::string> _turnAges;
    std::list<Waiter> _waiters;
    uint64_t _arrivals = 0;
};

#endif
