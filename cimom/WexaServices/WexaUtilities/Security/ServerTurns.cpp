#include "ServerTurns.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <utility>

const size_t ServerTurns::MaxWaiters;
const size_t ServerTurns::MaxSources;

namespace {

const std::chrono::seconds Window(1);

std::string text(const WXNString& s)
{
    return s.length() == 0 ? std::string() : std::string(s.data(), s.length());
}

}  // namespace

ServerTurns::Ask::Ask(const WXNString& address) : _source(sourceOf(address)) {}

ServerTurns::ServerTurns(size_t bound, std::chrono::milliseconds longestWait, std::function<void()> changed)
    : _bound(std::max<size_t>(bound, 1)), _longestWait(longestWait), _changed(std::move(changed))
{
}

std::string ServerTurns::sourceOf(const WXNString& address)
{
    // Hosts of one network take their turns as one: an IPv4 network is
    // commonly a /24, an IPv6 site a /48.
    const std::string peer = text(address);
    const std::string bare = peer.substr(0, peer.find('%'));
    unsigned char bytes[16];
    char shown[INET6_ADDRSTRLEN];
    if (::inet_pton(AF_INET, bare.c_str(), bytes) == 1) {
        bytes[3] = 0;
        return ::inet_ntop(AF_INET, bytes, shown, sizeof shown) != nullptr ? std::string(shown) + "/24" : peer;
    }
    if (::inet_pton(AF_INET6, bare.c_str(), bytes) != 1)
        return peer;
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, mapped, sizeof mapped) == 0) {
        bytes[15] = 0;
        return ::inet_ntop(AF_INET, bytes + 12, shown, sizeof shown) != nullptr ? std::string(shown) + "/24" : peer;
    }
    std::memset(bytes + 6, 0, 10);
    return ::inet_ntop(AF_INET6, bytes, shown, sizeof shown) != nullptr ? std::string(shown) + "/48" : peer;
}

bool ServerTurns::placeFree(TimePoint now)
{
    while (!_failures.empty() && now - _failures.front() >= Window)
        _failures.pop_front();
    return _failures.size() + _underWay < _bound;
}

void ServerTurns::failed(TimePoint now)
{
    // Only whether the last second holds as many as the bound matters.
    _failures.push_back(now);
    while (_failures.size() > _bound)
        _failures.pop_front();
}

void ServerTurns::ended()
{
    if (_underWay > 0)
        --_underWay;
}

bool ServerTurns::lastTurn(const std::string& source, TimePoint& at) const
{
    const auto found = _turns.find(source);
    if (found == _turns.end())
        return false;
    at = found->second.at;
    return true;
}

void ServerTurns::tookTurn(const std::string& source, TimePoint now)
{
    auto found = _turns.find(source);
    if (found != _turns.end()) {
        _turnAges.splice(_turnAges.end(), _turnAges, found->second.age);
    } else {
        if (_turns.size() >= MaxSources) {
            _turns.erase(_turnAges.front());
            _turnAges.pop_front();
        }
        found = _turns.emplace(source, Turn()).first;
        found->second.age = _turnAges.insert(_turnAges.end(), source);
    }
    found->second.at = now;
}

bool ServerTurns::before(const std::string& source, uint64_t arrival, const Waiter& other) const
{
    TimePoint mine;
    TimePoint theirs;
    const bool mineKnown = lastTurn(source, mine);
    const bool theirsKnown = lastTurn(other.source, theirs);
    if (mineKnown != theirsKnown)
        return !mineKnown;
    if (mineKnown && mine != theirs)
        return mine < theirs;
    return arrival < other.arrival;
}

bool ServerTurns::waiterBefore(const Ask& ask) const
{
    const Waiter* self = ask._waiting ? &*ask._place : nullptr;
    for (const Waiter& w : _waiters)
        if (&w != self && !w.bumped && !before(ask._source, ask._arrival, w))
            return true;
    return false;
}

bool ServerTurns::queue(Ask& ask)
{
    Waiter* last = nullptr;
    size_t waiting = 0;
    for (Waiter& w : _waiters) {
        if (w.bumped)
            continue;
        // One of a source at a time: a source cannot fill the line.
        if (w.source == ask._source)
            return false;
        ++waiting;
        if (last == nullptr || before(last->source, last->arrival, w))
            last = &w;
    }
    if (waiting >= MaxWaiters) {
        if (!before(ask._source, ask._arrival, *last))
            return false;
        last->bumped = true;
        _changed();
    }
    Waiter w;
    w.source = ask._source;
    w.arrival = ask._arrival;
    ask._place = _waiters.insert(_waiters.end(), w);
    ask._waiting = true;
    return true;
}

void ServerTurns::leave(Ask& ask)
{
    if (!ask._waiting)
        return;
    _waiters.erase(ask._place);
    ask._waiting = false;
    // Another may have its turn now.
    _changed();
}

ServerTurns::Answer ServerTurns::ask(Ask& ask, TimePoint now, TimePoint& wake)
{
    if (ask._arrival == 0)
        ask._arrival = ++_arrivals;
    if (ask._waiting && ask._place->bumped) {
        leave(ask);
        return Answer::Busy;
    }
    if (placeFree(now) && !waiterBefore(ask)) {
        leave(ask);
        tookTurn(ask._source, now);
        ++_underWay;
        return Answer::In;
    }
    if (!ask._waiting) {
        if (_longestWait.count() <= 0 || !queue(ask))
            return Answer::Busy;
        ask._deadline = now + _longestWait;
    } else if (now >= ask._deadline) {
        leave(ask);
        return Answer::Busy;
    }
    // A place frees as an attempt under way ends (told) or as the oldest
    // failure of the last second leaves it.
    wake = ask._deadline;
    if (!_failures.empty())
        wake = std::min(wake, _failures.front() + Window);
    return Answer::Wait;
}

size_t ServerTurns::waiting() const
{
    size_t waiting = 0;
    for (const Waiter& w : _waiters)
        waiting += w.bumped ? 0 : 1;
    return waiting;
}
