// The server's bound and its turns on a clock of the test's own, in steps
// of a millisecond, against sprays of wrong passwords as the login
// throttle meets them: 2,000 attempts a second against the shipped bound
// of 10, each let in failing at once, each kept waiting asking again when
// told or at its wake, as a worker does. Meanwhile a rightful user tries
// ten times, 3.1 s apart, each time from a network of its own in a /16 (a
// /32) that no spray uses, as a client that tries again after a refusal's Retry-After
// of 1 s for at most 20 s: every one of its tries is checked within 5 s,
// whatever the spray.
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

struct Spray {
    const char* name;
    // The address of the spray's attempt k.
    std::function<std::string(size_t)> address;
    // The address of the user's try i.
    std::function<std::string(size_t)> user;
    // When the user first tries, in seconds from the spray's start.
    double firstTry;
};

const size_t Bound = 10;
const size_t PerSecond = 2000;
const size_t Tries = 10;
const milliseconds LongestWait(2000);
const seconds RetryAfter(1);
const seconds Patience(20);

// For each of the user's tries, the seconds from its first attempt to the
// one let in; -1 when it gave up.
std::vector<double> triesDuring(const Spray& spray)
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
    const auto answered = [&](ServerTurns::Answer answer, int user, TimePoint now) {
        if (user < 0) {
            if (answer == ServerTurns::Answer::In) {
                turns.failed(now);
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
        std::unique_ptr<ServerTurns::Ask> ask(new ServerTurns::Ask(address.c_str()));
        TimePoint wake;
        const ServerTurns::Answer answer = turns.ask(*ask, now, wake);
        if (answer == ServerTurns::Answer::Wait)
            waiting.push_back(Waiting{std::move(ask), wake, user});
        answered(answer, user, now);
    };

    size_t sprayed = 0;
    for (long ms = 0;; ++ms) {
        const TimePoint now = start + milliseconds(ms);
        bool left = false;
        for (const Try& t : tries)
            left = left || !t.done;
        if (!left)
            break;
        for (const size_t due = PerSecond * static_cast<size_t>(ms + 1) / 1000; sprayed < due; ++sprayed)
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
                answered(answer, w->user, now);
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

TEST(WxnServerTurns, ARightPasswordFromANewNetworkIsCheckedWithinSecondsWhateverTheSpray)
{
    const Spray sprays[] = {
        {"a /24 of its own per attempt, in turn over four /16s",
         [](size_t k) {
             return "10." + std::to_string(k % 4) + "." + std::to_string(k / 4 % 256) + "." +
                    std::to_string(1 + k / 1024 % 250);
         },
         [](size_t i) { return "172." + std::to_string(16 + i) + ".0.1"; }, 2},
        {"160 fixed /24s",
         [](size_t k) { return "10.1." + std::to_string(k % 160) + "." + std::to_string(1 + k / 160 % 250); },
         [](size_t i) { return "172." + std::to_string(16 + i) + ".0.1"; }, 2},
        {"a /48 of its own per attempt, of one /32",
         [](size_t k) { return ipv6(0x20010db8, static_cast<unsigned>(k % 65536), 1); },
         [](size_t i) { return ipv6(0x2001dc00 + static_cast<unsigned>(i), 0, 1); }, 2},
        {"a /32 of its own per attempt, past what the tables hold",
         [](size_t k) { return ipv6(0x20010000 + static_cast<unsigned>(k), 0, 1); },
         [](size_t i) { return "172." + std::to_string(16 + i) + ".0.1"; },
         static_cast<double>(ServerTurns::MaxSources) / PerSecond + 2},
    };
    for (const Spray& spray : sprays) {
        const std::vector<double> took = triesDuring(spray);
        std::cout << spray.name << ": the user's tries checked after" << shown(took) << std::endl;
        for (size_t i = 0; i < took.size(); ++i) {
            EXPECT_GE(took[i], 0) << spray.name << ": try " << i << "; the tries:" << shown(took);
            EXPECT_LE(took[i], 5) << spray.name << ": try " << i << "; the tries:" << shown(took);
        }
    }
}

// An address's network and holder: IPv4 (an IPv4-mapped one too) by its
// /24 and /16, IPv6 by its /48 and /32 with the zone left out; any other
// text is one source of its own.
TEST(WxnServerTurns, AnAddressTakesItsTurnsAsItsNetworkUnderItsHolder)
{
    const struct {
        const char* address;
        const char* network;
        const char* holder;
    } cases[] = {
        {"192.0.2.77", "192.0.2.0/24", "192.0.0.0/16"},
        {"192.0.2.1", "192.0.2.0/24", "192.0.0.0/16"},
        {"192.0.3.1", "192.0.3.0/24", "192.0.0.0/16"},
        {"192.1.3.1", "192.1.3.0/24", "192.1.0.0/16"},
        {"::ffff:192.0.2.9", "192.0.2.0/24", "192.0.0.0/16"},
        {"2001:db8:aa:1::5", "2001:db8:aa::/48", "2001:db8::/32"},
        {"2001:db8:aa:ffff:1:2:3:4%eth0", "2001:db8:aa::/48", "2001:db8::/32"},
        {"2001:db8:ab::1", "2001:db8:ab::/48", "2001:db8::/32"},
        {"2001:db9:ab::1", "2001:db9:ab::/48", "2001:db9::/32"},
        {"fe80::1%lo", "fe80::/48", "fe80::/32"},
        {"not-an-address", "not-an-address", "not-an-address"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.network, ServerTurns::networkOf(c.address)) << c.address;
        EXPECT_EQ(c.holder, ServerTurns::holderOf(c.address)) << c.address;
        for (const auto& other : cases) {
            const ServerTurns::Sources mine = ServerTurns::sourcesOf(c.address);
            const ServerTurns::Sources theirs = ServerTurns::sourcesOf(other.address);
            EXPECT_EQ(std::string(c.network) == other.network, mine.network == theirs.network)
                << c.address << " and " << other.address;
            EXPECT_EQ(std::string(c.holder) == other.holder, mine.holder == theirs.holder)
                << c.address << " and " << other.address;
        }
    }
}

}  // namespace
