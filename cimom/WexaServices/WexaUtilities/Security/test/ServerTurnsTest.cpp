// The server's bound and its turns on a clock of the test's own, in steps
// of a millisecond, against sprays of wrong passwords as the login
// throttle meets them: 2,000 attempts a second against the shipped bound
// of 10, each let in failing at once, each kept waiting asking again when
// told or at its wake, as a worker does. Meanwhile a rightful user tries
// ten times, 3.1 s apart, each time from a network of its own, in a /16
// (a /32) that no spray uses or in the very /16 a spray comes from, as a
// client that tries again after a refusal's Retry-After of 1 s for at most
// 20 s: once each source of the spray has had a check (a newcomer first
// seen behind sources that have had none is one of them), every one of its
// tries is checked within 5 s, whatever the spray, and the tables hold no
// more than their bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ServerTurns.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

typedef ServerTurns::TimePoint TimePoint;

std::string ipv6(unsigned first32, unsigned next16, unsigned last16)
{
    char text[64];
    std::snprintf(text, sizeof text, "%x:%x:%x::%x", first32 >> 16, first32 & 0xffff, next16, last16);
    return text;
}

const size_t PerSecond = 2000;

struct Spray {
    const char* name;
    // The address of the spray's attempt k.
    std::function<std::string(size_t)> address;
    // The address of the user's try i.
    std::function<std::string(size_t)> user;
    // When the user first tries, in seconds from the spray's start.
    double firstTry;
    // Its attempts a second.
    size_t perSecond = PerSecond;
};

// What the sources' tables held at the end.
struct Held {
    size_t at[ServerTurns::Levels];
};

const size_t Bound = 10;
const size_t Tries = 10;
const milliseconds LongestWait(2000);
const seconds RetryAfter(1);
const seconds Patience(20);

// For each of the user's tries, the seconds from its first attempt to the
// one let in; -1 when it gave up.
std::vector<double> triesDuring(const Spray& spray, Held& held)
{
    const TimePoint start = TimePoint() + std::chrono::hours(1);
    bool told = false;
    ServerTurns turns(Bound, LongestWait, [&told] { told = true; });
    struct Waiting {
        std::unique_ptr<ServerTurns::Ask> ask;
        TimePoint wake;
        // The user's try it is, or none.
        int user = -1;
    };
    std::list<Waiting> waiting;
    struct Try {
        TimePoint next;
        TimePoint first;
        bool started = false;
        bool done = false;
        double took = -1;
    };
    std::vector<Try> tries(Tries);
    // Every 3.1 s, so that the tries fall at every moment of the second in
    // which the bound's places free.
    for (size_t i = 0; i < Tries; ++i)
        tries[i].next = start + milliseconds(static_cast<long>(1000 * spray.firstTry) + 3100 * static_cast<long>(i));

    // What became of an attempt of the spray (user -1) or of a try.
    const auto answered = [&](ServerTurns::Answer answer, int user, const ServerTurns::Ask& ask, TimePoint now) {
        if (user < 0) {
            if (answer == ServerTurns::Answer::In) {
                turns.failed(ask.sources(), now);
                turns.ended();
            }
            return;
        }
        Try& t = tries[static_cast<size_t>(user)];
        if (answer == ServerTurns::Answer::In) {
            turns.ended();
            t.took = std::chrono::duration<double>(now - t.first).count();
            t.done = true;
        } else if (answer == ServerTurns::Answer::Busy) {
            t.next = now + RetryAfter;
            if (t.next - t.first > Patience)
                t.done = true;
        }
    };
    const auto arrive = [&](const std::string& address, int user, TimePoint now) {
        std::unique_ptr<ServerTurns::Ask> ask(new ServerTurns::Ask(ServerTurns::sourcesOf(address.c_str())));
        TimePoint wake;
        const ServerTurns::Answer answer = turns.ask(*ask, now, wake);
        answered(answer, user, *ask, now);
        if (answer == ServerTurns::Answer::Wait)
            waiting.push_back(Waiting{std::move(ask), wake, user});
    };

    size_t sprayed = 0;
    for (long ms = 0;; ++ms) {
        const TimePoint now = start + milliseconds(ms);
        bool left = false;
        for (const Try& t : tries)
            left = left || !t.done;
        if (!left)
            break;
        for (const size_t due = spray.perSecond * static_cast<size_t>(ms + 1) / 1000; sprayed < due; ++sprayed)
            arrive(spray.address(sprayed), -1, now);
        for (size_t i = 0; i < Tries; ++i) {
            Try& t = tries[i];
            if (t.done || now < t.next)
                continue;
            if (!t.started) {
                t.started = true;
                t.first = now;
            }
            t.next = TimePoint::max();
            arrive(spray.user(i), static_cast<int>(i), now);
        }
        // Those waiting ask again when told or at their wake, until nothing
        // more changes at this moment.
        for (bool again = true; again;) {
            again = false;
            const bool all = told;
            told = false;
            for (auto w = waiting.begin(); w != waiting.end();) {
                if (!all && now < w->wake) {
                    ++w;
                    continue;
                }
                TimePoint wake;
                const ServerTurns::Answer answer = turns.ask(*w->ask, now, wake);
                answered(answer, w->user, *w->ask, now);
                if (answer == ServerTurns::Answer::Wait) {
                    w->wake = wake;
                    ++w;
                } else {
                    w = waiting.erase(w);
                }
            }
            again = told;
        }
    }
    std::vector<double> took;
    for (const Try& t : tries)
        took.push_back(t.took);
    for (int level = 0; level < ServerTurns::Levels; ++level)
        held.at[level] = turns.sources(static_cast<ServerTurns::Level>(level));
    return took;
}

std::string shown(const std::vector<double>& took)
{
    std::string text;
    for (double t : took) {
        char one[32];
        std::snprintf(one, sizeof one, t < 0 ? " never" : " %.2f s", t);
        text += one;
    }
    return text;
}

std::string ipv4(size_t a, size_t b, size_t c, size_t d)
{
    return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}

TEST(WxnServerTurns, ARightPasswordFromANewNetworkIsCheckedWithinSecondsWhateverTheSpray)
{
    const auto newHolder = [](size_t i) { return ipv4(172, 16 + i, 0, 1); };
    const Spray sprays[] = {
        {"a /24 of its own per attempt, in turn over four /16s",
         [](size_t k) { return ipv4(10, k % 4, k / 4 % 256, 1 + k / 1024 % 250); }, newHolder, 2},
        {"160 fixed /24s", [](size_t k) { return ipv4(10, 1, k % 160, 1 + k / 160 % 250); }, newHolder, 2},
        {"a /48 of its own per attempt, of one /32",
         [](size_t k) { return ipv6(0x20010db8, static_cast<unsigned>(k % 65536), 1); },
         [](size_t i) { return ipv6(0x2001dc00 + static_cast<unsigned>(i), 0, 1); }, 2},
        {"a /32 of its own per attempt, past what the tables hold",
         [](size_t k) { return ipv6(0x20010000 + static_cast<unsigned>(k), 0, 1); }, newHolder,
         static_cast<double>(ServerTurns::MaxSources) / PerSecond + 2},
        // The user's own /16: its new /24 beside those that keep failing,
        // once each has had a check.
        {"150 fixed /24s of the user's own /16", [](size_t k) { return ipv4(10, 1, k % 150, 1 + k / 150 % 250); },
         [](size_t i) { return ipv4(10, 1, 200 + i, 1); }, 150.0 / Bound + 2},
        // Each holder every two seconds.
        {"2,000 /16s in turn, an address of its own in each per round",
         [](size_t k) {
             const size_t holder = k % 2000;
             return ipv4(11 + holder / 256, holder % 256, k / 2000 % 256, 1 + k / 512000 % 250);
         },
         newHolder, 2000.0 / Bound + 2, 1000},
    };
    for (const Spray& spray : sprays) {
        Held held;
        const std::vector<double> took = triesDuring(spray, held);
        std::cout << spray.name << ": the user's tries checked after" << shown(took) << "; sources held "
                  << held.at[ServerTurns::Holder] << " holders, " << held.at[ServerTurns::Network] << " networks, "
                  << held.at[ServerTurns::Host] << " hosts" << std::endl;
        for (size_t i = 0; i < took.size(); ++i) {
            EXPECT_GE(took[i], 0) << spray.name << ": try " << i << "; the tries:" << shown(took);
            EXPECT_LE(took[i], 5) << spray.name << ": try " << i << "; the tries:" << shown(took);
        }
        for (size_t level : held.at)
            EXPECT_LE(level, ServerTurns::MaxSources) << spray.name;
    }
}

// An address's host, network and holder: IPv4 (an IPv4-mapped one too) by
// itself, its /24 and its /16, IPv6 by its /64, /48 and /32 with the zone
// left out; any other text is one source of its own at each level.
TEST(WxnServerTurns, AnAddressTakesItsTurnsAsItsHostInItsNetworkUnderItsHolder)
{
    const struct {
        const char* address;
        const char* host;
        const char* network;
        const char* holder;
    } cases[] = {
        {"192.0.2.77", "192.0.2.77/32", "192.0.2.0/24", "192.0.0.0/16"},
        {"192.0.2.1", "192.0.2.1/32", "192.0.2.0/24", "192.0.0.0/16"},
        {"192.0.3.1", "192.0.3.1/32", "192.0.3.0/24", "192.0.0.0/16"},
        {"192.1.3.1", "192.1.3.1/32", "192.1.3.0/24", "192.1.0.0/16"},
        {"::ffff:192.0.2.9", "192.0.2.9/32", "192.0.2.0/24", "192.0.0.0/16"},
        {"::ffff:192.0.2.77", "192.0.2.77/32", "192.0.2.0/24", "192.0.0.0/16"},
        {"2001:db8:aa:1::5", "2001:db8:aa:1::/64", "2001:db8:aa::/48", "2001:db8::/32"},
        {"2001:db8:aa:1:ffff:1:2:3", "2001:db8:aa:1::/64", "2001:db8:aa::/48", "2001:db8::/32"},
        {"2001:db8:aa:ffff:1:2:3:4%eth0", "2001:db8:aa:ffff::/64", "2001:db8:aa::/48", "2001:db8::/32"},
        {"2001:db8:ab::1", "2001:db8:ab::/64", "2001:db8:ab::/48", "2001:db8::/32"},
        {"2001:db9:ab::1", "2001:db9:ab::/64", "2001:db9:ab::/48", "2001:db9::/32"},
        // The bits of an IPv4 address as an IPv6 host's are another source.
        {"0:0:c000:24d::1", "0:0:c000:24d::/64", "0:0:c000::/48", "::/32"},
        {"fe80::1%lo", "fe80::/64", "fe80::/48", "fe80::/32"},
        {"not-an-address", "not-an-address", "not-an-address", "not-an-address"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const char* const expected[ServerTurns::Levels] = {c.holder, c.network, c.host};
        for (int level = 0; level < ServerTurns::Levels; ++level) {
            const ServerTurns::Level l = static_cast<ServerTurns::Level>(level);
            EXPECT_EQ(expected[level], ServerTurns::sourceOf(c.address, l)) << c.address << " at level " << level;
            for (const auto& other : cases) {
                const char* const theirs[ServerTurns::Levels] = {other.holder, other.network, other.host};
                const SourceRanks::Key mine = ServerTurns::sourcesOf(c.address).at[level];
                EXPECT_EQ(std::string(expected[level]) == theirs[level],
                          mine == ServerTurns::sourcesOf(other.address).at[level])
                    << c.address << " and " << other.address << " at level " << level;
            }
        }
    }
}

}  // namespace
