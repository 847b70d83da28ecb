#include "ServerTurns.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

const size_t ServerTurns::MaxWaiters;
const size_t ServerTurns::MaxSources;
constexpr std::chrono::minutes ServerTurns::Deferral;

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
// IPv6 site a /48 of a provider's /32, whose hosts are each given a /64.
unsigned prefixBits(int family, ServerTurns::Level level)
{
    static const unsigned bits[2][ServerTurns::Levels] = {{16, 24, 32}, {32, 48, 64}};
    return bits[family == 4 ? 0 : 1][level];
}

// The prefix's bits, in its family; any other text by a hash of it, in a
// family of its own.
SourceRanks::Key keyOf(const Parsed& p, ServerTurns::Level level)
{
    SourceRanks::Key key;
    key.family = static_cast<uint8_t>(p.family);
    if (p.family == 0) {
        key.bits = std::hash<std::string>()(p.peer);
        return key;
    }
    const unsigned bits = prefixBits(p.family, level);
    for (unsigned i = 0; i < bits / 8; ++i)
        key.bits = key.bits << 8 | p.bytes[i];
    return key;
}

std::string textOf(Parsed p, ServerTurns::Level level)
{
    if (p.family == 0)
        return p.peer;
    const unsigned bits = prefixBits(p.family, level);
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
    for (int level = 0; level < Levels; ++level)
        sources.at[level] = keyOf(p, static_cast<Level>(level));
    return sources;
}

std::string ServerTurns::sourceOf(const WXNString& address, Level level)
{
    return textOf(parse(address), level);
}

ServerTurns::Ask::Ask(const Sources& sources) : _sources(sources) {}

ServerTurns::ServerTurns(size_t bound, std::chrono::milliseconds longestWait, std::function<void()> changed)
    : _bound(std::max<size_t>(bound, 1)), _perHolder(std::min(_bound, MaxWaiters / 2)), _longestWait(longestWait),
      _changed(std::move(changed))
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

void ServerTurns::failed(const Sources& sources, TimePoint now)
{
    failed(now);
    for (int level = 0; level < Levels; ++level)
        _ranks[level].putBack(sources.at[level], now + Deferral, now);
}

void ServerTurns::ended()
{
    if (_underWay > 0)
        --_underWay;
}

bool ServerTurns::before(const Sources& sources, uint64_t arrival, const Waiter& other, TimePoint now) const
{
    // Within the sources they share, the widest that differ.
    for (int level = 0; level < Levels; ++level) {
        const SourceRanks::Key& mine = sources.at[level];
        const SourceRanks::Key& theirs = other.sources.at[level];
        if (mine == theirs)
            continue;
        const TimePoint mineRank = _ranks[level].rank(mine, now);
        const TimePoint theirRank = _ranks[level].rank(theirs, now);
        if (mineRank != theirRank)
            return mineRank < theirRank;
        break;
    }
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
    const SourceRanks::Key& holder = ask._sources.at[Holder];
    size_t waiting = 0;
    size_t ofHolder = 0;
    Waiter* out = nullptr;
    for (Waiter& w : _waiters) {
        if (w.bumped)
            continue;
        ++waiting;
        if (w.sources.at[Holder] != holder)
            continue;
        ++ofHolder;
        if (w.sources.at[Network] == ask._sources.at[Network])
            out = &w;
    }
    // A network waits once, and a holder cannot fill the line: the one of
    // them (of all) whose turn comes last gives up its place.
    const bool holderFull = ofHolder >= _perHolder;
    if (out == nullptr && (holderFull || waiting >= MaxWaiters))
        for (Waiter& w : _waiters)
            if (!w.bumped && (!holderFull || w.sources.at[Holder] == holder) &&
                (out == nullptr || before(out->sources, out->arrival, w, now)))
                out = &w;
    if (out != nullptr && !before(ask._sources, ask._arrival, *out, now))
        return false;
    for (int level = 0; level < Levels; ++level)
        if (!_ranks[level].hold(ask._sources.at[level], now)) {
            while (level-- > 0)
                _ranks[level].letGo(ask._sources.at[level]);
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
    for (int level = 0; level < Levels; ++level)
        _ranks[level].letGo(ask._sources.at[level]);
    // Another may have its turn now.
    _changed();
}

ServerTurns::Answer ServerTurns::ask(Ask& ask, TimePoint now, TimePoint& wake)
{
    if (ask._arrival == 0) {
        ask._arrival = ++_arrivals;
        for (int level = 0; level < Levels; ++level)
            _ranks[level].seen(ask._sources.at[level], now);
    }
    if (ask._waiting && ask._place->bumped) {
        leave(ask);
        return Answer::Busy;
    }
    if (placeFree(now) && !waiterBefore(ask, now)) {
        leave(ask);
        for (int level = 0; level < Levels; ++level)
            _ranks[level].tookTurn(ask._sources.at[level], now);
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
