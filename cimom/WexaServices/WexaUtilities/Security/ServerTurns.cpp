#include "ServerTurns.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

const size_t ServerTurns::MaxWaiters;
const size_t ServerTurns::MaxSources;

namespace {

const std::chrono::seconds Window(1);

std::string text(const WXNString& s)
{
    return s.length() == 0 ? std::string() : std::string(s.data(), s.length());
}

// An address as its family (4 or 6; 0 for none) and its bytes, an
// IPv4-mapped one as the IPv4 address it stands for; the zone names only
// the interface it came in on.
struct Parsed {
    int family = 0;
    unsigned char bytes[16] = {};
    std::string peer;
};

Parsed parse(const WXNString& address)
{
    Parsed p;
    p.peer = text(address);
    const std::string bare = p.peer.substr(0, p.peer.find('%'));
    if (::inet_pton(AF_INET, bare.c_str(), p.bytes) == 1) {
        p.family = 4;
    } else if (::inet_pton(AF_INET6, bare.c_str(), p.bytes) == 1) {
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        p.family = 6;
        if (std::memcmp(p.bytes, mapped, sizeof mapped) == 0) {
            std::memmove(p.bytes, p.bytes + 12, 4);
            p.family = 4;
        }
    }
    return p;
}

// Hosts of one network take their turns as one, and the networks of one
// holder share its turns: an IPv4 network is commonly a /24 of a /16, an
// IPv6 site a /48 of a provider's /32.
unsigned prefixBits(int family, bool holder)
{
    if (family == 4)
        return holder ? 16 : 24;
    return holder ? 32 : 48;
}

// The family, the prefix's length and its bits; any other text by a hash
// of it, in a family of its own.
SourceRanks::Key keyOf(const Parsed& p, bool holder)
{
    if (p.family == 0)
        return std::hash<std::string>()(p.peer) & 0x00ffffffffffffffull;
    const unsigned bits = prefixBits(p.family, holder);
    uint64_t prefix = 0;
    for (unsigned i = 0; i < bits / 8; ++i)
        prefix = prefix << 8 | p.bytes[i];
    return static_cast<uint64_t>(p.family) << 56 | static_cast<uint64_t>(bits) << 48 | prefix;
}

std::string textOf(Parsed p, bool holder)
{
    if (p.family == 0)
        return p.peer;
    const unsigned bits = prefixBits(p.family, holder);
    std::memset(p.bytes + bits / 8, 0, sizeof p.bytes - bits / 8);
    char shown[INET6_ADDRSTRLEN];
    if (::inet_ntop(p.family == 4 ? AF_INET : AF_INET6, p.bytes, shown, sizeof shown) == nullptr)
        return p.peer;
    return std::string(shown) + "/" + std::to_string(bits);
}

}  // namespace

ServerTurns::Sources ServerTurns::sourcesOf(const WXNString& address)
{
    const Parsed p = parse(address);
    Sources sources;
    sources.holder = keyOf(p, true);
    sources.network = keyOf(p, false);
    return sources;
}

std::string ServerTurns::networkOf(const WXNString& address)
{
    return textOf(parse(address), false);
}

std::string ServerTurns::holderOf(const WXNString& address)
{
    return textOf(parse(address), true);
}

ServerTurns::Ask::Ask(const WXNString& address) : _sources(sourcesOf(address)) {}

ServerTurns::ServerTurns(size_t bound, std::chrono::milliseconds longestWait, std::function<void()> changed)
    : _bound(std::max<size_t>(bound, 1)), _longestWait(longestWait), _changed(std::move(changed))
{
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

bool ServerTurns::before(const Sources& sources, uint64_t arrival, const Waiter& other, TimePoint now) const
{
    const bool oneHolder = sources.holder == other.sources.holder;
    const SourceRanks& ranks = oneHolder ? _networks : _holders;
    const TimePoint mine = ranks.rank(oneHolder ? sources.network : sources.holder, now);
    const TimePoint theirs = ranks.rank(oneHolder ? other.sources.network : other.sources.holder, now);
    if (mine != theirs)
        return mine < theirs;
    return arrival < other.arrival;
}

bool ServerTurns::waiterBefore(const Ask& ask, TimePoint now) const
{
    const Waiter* self = ask._waiting ? &*ask._place : nullptr;
    for (const Waiter& w : _waiters)
        if (&w != self && !w.bumped && !before(ask._sources, ask._arrival, w, now))
            return true;
    return false;
}

bool ServerTurns::queue(Ask& ask, TimePoint now)
{
    Waiter* sameHolder = nullptr;
    Waiter* last = nullptr;
    size_t waiting = 0;
    for (Waiter& w : _waiters) {
        if (w.bumped)
            continue;
        ++waiting;
        if (w.sources.holder == ask._sources.holder)
            sameHolder = &w;
        if (last == nullptr || before(last->sources, last->arrival, w, now))
            last = &w;
    }
    // One of a holder at a time: a holder cannot fill the line.
    Waiter* out = sameHolder != nullptr ? sameHolder : waiting >= MaxWaiters ? last : nullptr;
    if (out != nullptr && !before(ask._sources, ask._arrival, *out, now))
        return false;
    if (!_holders.hold(ask._sources.holder, now))
        return false;
    if (!_networks.hold(ask._sources.network, now)) {
        _holders.letGo(ask._sources.holder);
        return false;
    }
    if (out != nullptr) {
        out->bumped = true;
        _changed();
    }
    Waiter w;
    w.sources = ask._sources;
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
    _holders.letGo(ask._sources.holder);
    _networks.letGo(ask._sources.network);
    // Another may have its turn now.
    _changed();
}

ServerTurns::Answer ServerTurns::ask(Ask& ask, TimePoint now, TimePoint& wake)
{
    if (ask._arrival == 0) {
        ask._arrival = ++_arrivals;
        _holders.seen(ask._sources.holder, now);
        _networks.seen(ask._sources.network, now);
    }
    if (ask._waiting && ask._place->bumped) {
        leave(ask);
        return Answer::Busy;
    }
    if (placeFree(now) && !waiterBefore(ask, now)) {
        leave(ask);
        _holders.tookTurn(ask._sources.holder, now);
        _networks.tookTurn(ask._sources.network, now);
        ++_underWay;
        return Answer::In;
    }
    if (!ask._waiting) {
        if (_longestWait.count() <= 0 || !queue(ask, now))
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
