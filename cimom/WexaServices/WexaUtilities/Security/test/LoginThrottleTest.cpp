// The login throttle on a clock and a sleep of the test's own: no delay
// for the first five failures, then a doubling one up to its ceiling;
// failures counted per account (any case) and per address (an IPv6 one by
// its /64, a zone left out), forgotten after a minute; past the free
// failures one attempt under way per account over every unfamiliar
// address and per address over every account, others refused unchecked
// with the seconds to wait; a familiar address (one the account logged in
// from) and a device token each held to a budget of its own alone, so
// that neither guessers elsewhere nor on the same address keep the user
// out; the server's bound on unfamiliar failures a second, shared in turns
// over hosts, networks and their holders (ServerTurnsTest.cpp), those
// whose checks failed after those whose checks have not, its refusals
// marked busy; attempts kept out only by those under way waiting for
// them; only a wrong password's answer delayed; LoginAttempt's
// security-log lines, refusals summed; and the tables' bounds, where what
// finds no room is never given a free check.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LoginThrottle.h"
#include "QumoConfigManager.h"
#include "SecurityTestLog.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

sectest::RecordingLog* securityLog()
{
    return sectest::recordedSecurityLog();
}

class WxnLoginThrottle : public ::testing::Test {
protected:
    WxnLoginThrottle()
        : _main(std::this_thread::get_id()),
          _throttle(
              [this] {
                  // Called under the throttle's lock at each look at an
                  // attempt: an attempt of another thread that has looked
                  // is refused, admitted or waiting.
                  if (std::this_thread::get_id() != _main) {
                      std::lock_guard<std::mutex> guard(_callsLock);
                      ++_calls;
                      _called.notify_all();
                  }
                  return _now;
              },
              [this](milliseconds d) {
                  std::lock_guard<std::mutex> guard(_callsLock);
                  _slept.push_back(static_cast<long>(d.count()));
              },
              // The server's bound has cases of its own; the clock of the
              // others hardly moves.
              1000000)
    {
    }

    void fail(const char* account, const char* address, int times = 1, const std::string& device = std::string())
    {
        for (int i = 0; i < times; ++i)
            _throttle.failed(account, address, device);
    }
    // The summary's lines once its interval has ended.
    std::vector<std::string> summaryLines()
    {
        std::vector<std::string> text;
        for (const WXNString& line : LoginThrottle::lines(_throttle.takeSummary()))
            text.push_back(line.data());
        return text;
    }
    long delay(const char* account, const char* address, const std::string& device = std::string())
    {
        return static_cast<long>(_throttle.delayFor(account, address, device).count());
    }
    // A login with the right password.
    void logIn(const char* account, const char* address, const std::string& device = std::string())
    {
        LoginAttempt attempt(account, address, "Basic authentication", _throttle, device);
        ASSERT_FALSE(attempt.refused()) << account << " from " << address;
        attempt.finish(true);
    }

    // The lines of a LoginAttempt need the log, whichever case runs first.
    void SetUp() override { securityLog(); }

    // Until other threads' attempts have been looked at n times in all.
    void lookedAt(size_t n)
    {
        std::unique_lock<std::mutex> guard(_callsLock);
        _called.wait(guard, [&] { return _calls >= n; });
    }

    // What became of attempts of other threads made while others were
    // under way.
    struct AtOnce {
        // Those let in or refused before any of those under way had its
        // outcome.
        size_t decidedWhileUnderWay = 0;
        size_t refused = 0;
    };
    // Attempts of other threads, each of the account and address that
    // of(i) gives, finished as right or wrong once admitted; the attempts
    // held, under way before them, have their outcome (right or wrong) once
    // every one of the others has been looked at.
    AtOnce atOnce(std::vector<std::unique_ptr<LoginAttempt>>& held, bool heldRight, size_t others,
                  const std::function<std::pair<std::string, std::string>(size_t)>& of, bool othersRight)
    {
        std::atomic<size_t> decided(0);
        std::atomic<size_t> refused(0);
        std::vector<std::thread> threads;
        const size_t before = _calls;
        for (size_t i = 0; i < others; ++i)
            threads.emplace_back([&, i] {
                const std::pair<std::string, std::string> who = of(i);
                LoginAttempt attempt(who.first.c_str(), who.second.c_str(), "Basic authentication", _throttle);
                ++decided;
                if (attempt.refused())
                    ++refused;
                attempt.finish(othersRight);
            });
        lookedAt(before + others);
        AtOnce result;
        result.decidedWhileUnderWay = decided.load();
        for (auto& h : held)
            h->finish(heldRight);
        for (std::thread& t : threads)
            t.join();
        held.clear();
        result.refused = refused.load();
        return result;
    }

    std::vector<std::unique_ptr<LoginAttempt>> hold(size_t n, const std::function<std::pair<std::string, std::string>(size_t)>& of)
    {
        std::vector<std::unique_ptr<LoginAttempt>> held;
        for (size_t i = 0; i < n; ++i) {
            const std::pair<std::string, std::string> who = of(i);
            held.emplace_back(new LoginAttempt(who.first.c_str(), who.second.c_str(), "Basic authentication", _throttle));
            EXPECT_FALSE(held.back()->refused()) << who.first << " from " << who.second;
        }
        return held;
    }

    const std::thread::id _main;
    LoginThrottle::TimePoint _now = LoginThrottle::TimePoint() + std::chrono::hours(1);
    std::mutex _callsLock;
    std::condition_variable _called;
    size_t _calls = 0;
    std::vector<long> _slept;
    LoginThrottle _throttle;
};

TEST_F(WxnLoginThrottle, DelayGrowsWithTheFailuresOfAnAccount)
{
    // failures so far -> the wait of the next attempt
    const struct {
        int failures;
        long delay;
    } cases[] = {{0, 0},    {1, 0},    {4, 0},    {5, 250},  {6, 500},
                 {7, 1000}, {8, 2000}, {9, 4000}, {10, 4000}, {40, 4000}};
    int done = 0;
    for (const auto& c : cases) {
        fail("alice", "10.0.0.1", c.failures - done);
        done = c.failures;
        EXPECT_EQ(c.delay, delay("alice", "10.0.0.1")) << c.failures << " failures";
    }
    // The same account from anywhere, in any case.
    EXPECT_EQ(4000, delay("ALICE", "10.9.9.9"));
    // Another account from another address is not slowed.
    EXPECT_EQ(0, delay("bob", "10.0.0.2"));
}

TEST_F(WxnLoginThrottle, AnAddressTryingManyAccountsIsSlowedForEveryAccount)
{
    const char* const accounts[] = {"a1", "a2", "a3", "a4", "a5", "a6"};
    for (int i = 0; i < 4; ++i)
        fail(accounts[i], "192.0.2.7");
    EXPECT_EQ(0, delay("a6", "192.0.2.7"));
    fail(accounts[4], "192.0.2.7");
    EXPECT_EQ(250, delay("a6", "192.0.2.7"));
    EXPECT_EQ(250, delay("root", "192.0.2.7"));
    // Each account itself has one failure: from elsewhere nothing waits.
    EXPECT_EQ(0, delay("a1", "192.0.2.8"));
}

TEST_F(WxnLoginThrottle, AnUnknownAddressCountsForTheAccountAlone)
{
    fail("a1", "", 3);
    fail("a2", "", 3);
    EXPECT_EQ(0, delay("a3", ""));
    EXPECT_EQ(0, delay("a1", ""));
    fail("a1", "", 2);
    EXPECT_EQ(250, delay("a1", ""));
    EXPECT_EQ(250, delay("a1", "10.1.1.1"));
    EXPECT_EQ(0, delay("a2", "10.1.1.1"));
}

TEST_F(WxnLoginThrottle, FailuresOlderThanAMinuteCountNoMore)
{
    fail("carol", "10.0.0.3", 3);
    _now += seconds(30);
    fail("carol", "10.0.0.3", 2);
    EXPECT_EQ(250, delay("carol", "10.0.0.3"));
    _now += seconds(29);
    EXPECT_EQ(250, delay("carol", "10.0.0.3")) << "59 s after the first";
    _now += seconds(1);
    EXPECT_EQ(0, delay("carol", "10.0.0.3")) << "the first three are a minute old";
    _now += seconds(30);
    EXPECT_EQ(0, delay("carol", "10.0.0.3"));
    fail("carol", "10.0.0.3", 4);
    EXPECT_EQ(0, delay("carol", "10.0.0.3")) << "four within the minute";
}

TEST_F(WxnLoginThrottle, ASuccessMakesItsAddressFamiliarAndLeavesTheAccountsBudgetElsewhere)
{
    using Standing = LoginThrottle::Standing;
    fail("dave", "10.0.0.4", 6);
    EXPECT_EQ(500, delay("dave", "10.0.0.5"));
    EXPECT_EQ(Standing::Unfamiliar, _throttle.standingOf("dave", "10.0.0.5"));
    EXPECT_EQ(0u, _throttle.succeeded("Dave", "10.0.0.5")) << "none of them from there";
    // Its own budget there; the failures elsewhere stay: a login of the
    // account's user gives the guessers on other addresses no free
    // failures again.
    EXPECT_EQ(Standing::Familiar, _throttle.standingOf("DAVE", "10.0.0.5"));
    EXPECT_EQ(0, delay("dave", "10.0.0.5"));
    EXPECT_EQ(500, delay("dave", "10.0.0.6"));
    EXPECT_EQ(500, delay("erin", "10.0.0.4")) << "the address's failures stay";
    EXPECT_EQ(1u, _throttle.known());
    EXPECT_EQ(6u, _throttle.succeeded("DAVE", "10.0.0.4"));
    EXPECT_EQ(0u, _throttle.succeeded("dave", "10.0.0.4"));
    EXPECT_EQ(0, delay("dave", "10.0.0.4"));
    EXPECT_EQ(500, delay("dave", "10.0.0.7"));
    // A typo at a familiar address counts there alone.
    fail("dave", "10.0.0.5", 5);
    EXPECT_EQ(250, delay("dave", "10.0.0.5"));
    EXPECT_EQ(0, delay("dave", "10.0.0.4"));
    EXPECT_EQ(500, delay("dave", "10.0.0.7"));
    EXPECT_EQ(0, delay("erin", "10.0.0.5")) << "nor for the address over other accounts";
    EXPECT_EQ(5u, _throttle.succeeded("dave", "10.0.0.5"));
    EXPECT_EQ(0, delay("dave", "10.0.0.5"));
    // Familiar for a while only; an unknown address never.
    _now += LoginThrottle::FamiliarMemory;
    EXPECT_EQ(Standing::Unfamiliar, _throttle.standingOf("dave", "10.0.0.5"));
    _throttle.succeeded("dave", "");
    EXPECT_EQ(Standing::Unfamiliar, _throttle.standingOf("dave", ""));
}

TEST_F(WxnLoginThrottle, AFailureIsSummedAndTracedAndASuccessAfterFailuresSaysHowMany)
{
    sectest::RecordingLog* security = securityLog();
    _throttle.takeSummary(true);
    {
        LoginAttempt attempt("frank\n", "10.0.0.6", "Setup page login", _throttle);
        EXPECT_EQ(0, attempt.delay().count());
        attempt.finish(false);
        attempt.finish(false);  // counted once
    }
    {
        LoginAttempt attempt("frank", "10.0.0.6", "Basic authentication", _throttle);
        attempt.finish(false, false);  // the caller traces its own line
    }
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|4|Setup page login: login failed. User \"frank\\x0a\" from client 10.0.0.6"}),
              security->take())
        << "a failure is summed, one by one only in a trace";
    {
        LoginAttempt attempt("frank", "10.0.0.6", "Setup page login", _throttle);
        attempt.finish(true);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|2|Setup page login: login succeeded. User \"frank\" from client 10.0.0.6 after 1 failed "
                  "login"}),
              security->take());
    // Both failures counted for the address; the success made the
    // address frank's own.
    fail("x1", "10.0.0.6", 3);
    EXPECT_EQ(250, delay("x2", "10.0.0.6"));
    EXPECT_EQ(0, delay("frank", "10.0.0.6"));
    EXPECT_EQ(0, delay("frank", "10.0.0.99"));

    // A right password is let in at once; a wrong one is answered after
    // its delay, which is traced.
    {
        LoginAttempt attempt("grace", "10.0.0.6", "Support page login", _throttle);
        ASSERT_FALSE(attempt.refused());
        attempt.finish(true);
        EXPECT_EQ(0, attempt.delay().count());
    }
    EXPECT_EQ(std::vector<long>(), _slept);
    {
        LoginAttempt attempt("heidi", "10.0.0.6", "Support page login", _throttle);
        attempt.finish(false);
        EXPECT_EQ(250, attempt.delay().count());
    }
    EXPECT_EQ(std::vector<long>{250}, _slept);
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|4|Support page login: login failed. User \"heidi\" from client 10.0.0.6",
                  "QUMO|4|Support page login: login attempt for user \"heidi\" from client 10.0.0.6 delayed by 250 ms "
                  "after repeated failures"}),
              security->take());
    _now += LoginThrottle::SummaryInterval;
    EXPECT_EQ((std::vector<std::string>{
                  "Failed logins in 10 s for user \"x1\": 3 refused after checking, 0 refused unchecked, from 1 "
                  "client",
                  "Failed logins in 10 s for user \"frank\": 1 refused after checking, 0 refused unchecked, from 1 "
                  "client",
                  "Failed logins in 10 s for user \"frank\\x0a\": 1 refused after checking, 0 refused unchecked, "
                  "from 1 client",
                  "Failed logins in 10 s for user \"heidi\": 1 refused after checking, 0 refused unchecked, from 1 "
                  "client",
                  "Failed logins in 10 s from client 10.0.0.6: 6 refused after checking, 0 refused unchecked, for 4 "
                  "users"}),
              summaryLines());
}

TEST_F(WxnLoginThrottle, PastTheFreeFailuresOneAttemptIsUnderWayPerAccountAndPerAddress)
{
    fail("alice", "10.0.0.1", 5);
    LoginAttempt first("alice", "10.0.0.1", "Basic authentication", _throttle);
    ASSERT_FALSE(first.refused());
    // account, address -> refused, and the seconds to wait
    const struct {
        const char* account;
        const char* address;
        bool refused;
        long retryAfter;
    } cases[] = {
        {"alice", "10.0.0.1", true, 1},
        {"ALICE", "10.0.0.1", true, 1},
        // The address's place, over every account it tries.
        {"bob", "10.0.0.1", true, 1},
        // The account's, over every address it never logged in from.
        {"alice", "10.0.0.2", true, 1},
        {"alice", "", true, 1},
        {"bob", "10.0.0.2", false, 0},
    };
    for (const auto& c : cases) {
        LoginAttempt attempt(c.account, c.address, "Basic authentication", _throttle);
        EXPECT_EQ(c.refused, attempt.refused()) << c.account << " from " << c.address;
        EXPECT_EQ(c.retryAfter, attempt.retryAfter().count()) << c.account << " from " << c.address;
        attempt.finish(true);  // nothing for a refused attempt
    }
    EXPECT_EQ(250, delay("carol", "10.0.0.1")) << "refused attempts count nothing";
    first.finish(false);
    EXPECT_EQ(std::vector<long>{250}, _slept);
    EXPECT_TRUE(LoginAttempt("alice", "10.0.0.1", "Basic authentication", _throttle).refused())
        << "the next turn is bob's, refused for the address's place alone";
    {
        LoginAttempt next("bob", "10.0.0.1", "Basic authentication", _throttle);
        EXPECT_FALSE(next.refused()) << "the place is free once the answer is given";
    }
    LoginAttempt next("alice", "10.0.0.1", "Basic authentication", _throttle);
    EXPECT_FALSE(next.refused());
    next.finish(true);

    // The wait told is the delay the attempt under way has its answer after.
    fail("frank", "", 9);
    LoginAttempt under("frank", "", "Basic authentication", _throttle);
    LoginAttempt refused("frank", "", "Basic authentication", _throttle);
    EXPECT_EQ(4, refused.retryAfter().count());
}

TEST_F(WxnLoginThrottle, GuessersNeverKeepTheUserOutOnAFamiliarAddressNorWithADeviceToken)
{
    using Standing = LoginThrottle::Standing;
    logIn("admin", "127.0.0.2");
    logIn("admin", "127.0.0.1", "token-1");
    // Guessers on the user's own address, one guess of theirs under way.
    fail("admin", "127.0.0.1", 20);
    LoginAttempt guess("admin", "127.0.0.1", "Basic authentication", _throttle);
    ASSERT_FALSE(guess.refused());
    EXPECT_EQ(Standing::Familiar, guess.standing()) << "127.0.0.1 is familiar too";
    EXPECT_TRUE(LoginAttempt("admin", "127.0.0.1", "Basic authentication", _throttle).refused());
    EXPECT_FALSE(LoginAttempt("admin", "127.0.0.9", "Basic authentication", _throttle).refused())
        << "the guessers' failures at a familiar address are not the account's";
    // The user on another familiar address, and with its token on the
    // guessers' own: every right password let in at once, never refused.
    for (int i = 0; i < 50; ++i) {
        LoginAttempt rightful("admin", "127.0.0.2", "Basic authentication", _throttle);
        ASSERT_FALSE(rightful.refused()) << "attempt " << i;
        LoginAttempt other("admin", "127.0.0.1", "Basic authentication", _throttle, "token-1");
        ASSERT_FALSE(other.refused()) << "attempt " << i << ", with the token";
        EXPECT_EQ(Standing::Device, other.standing());
        other.finish(true);
        rightful.finish(true);
    }
    EXPECT_EQ(std::vector<long>(), _slept);
    fail("admin", "127.0.0.1", 20);
    // A typo costs its own budget's delay alone: none within its free
    // failures.
    for (const char* token : {"", "token-1"}) {
        LoginAttempt typo("admin", *token ? "127.0.0.1" : "127.0.0.2", "Basic authentication", _throttle, token);
        ASSERT_FALSE(typo.refused()) << token;
        typo.finish(false);
    }
    EXPECT_EQ(std::vector<long>(), _slept);
    // A token has a budget of its own: past it, one at a time; another
    // token is not held to it.
    fail("admin", "127.0.0.1", 4, "token-1");
    EXPECT_EQ(250, delay("admin", "127.0.0.1", "token-1"));
    {
        LoginAttempt under("admin", "127.0.0.1", "Basic authentication", _throttle, "token-1");
        ASSERT_FALSE(under.refused());
        LoginAttempt refused("admin", "127.0.0.3", "Basic authentication", _throttle, "token-1");
        EXPECT_TRUE(refused.refused());
        EXPECT_EQ(1, refused.retryAfter().count());
        LoginAttempt another("admin", "127.0.0.1", "Basic authentication", _throttle, "token-2");
        EXPECT_FALSE(another.refused());
        EXPECT_EQ(Standing::Device, another.standing());
    }
    // Unfamiliar addresses share the account's budget.
    EXPECT_EQ(Standing::Unfamiliar, _throttle.standingOf("admin", "127.0.0.9"));
    fail("admin", "127.0.0.9", 20);
    EXPECT_EQ(4000, delay("admin", "127.0.0.8"));
    EXPECT_EQ(0, delay("admin", "127.0.0.2"));
    EXPECT_EQ(0, delay("admin", "127.0.0.1", "token-2"));
    guess.finish(false);
    EXPECT_EQ(std::vector<long>{4000}, _slept) << "the guessers' answer waits";
}

TEST_F(WxnLoginThrottle, AnotherAccountBehindTheGuessersAddressHasItsNextTurn)
{
    fail("admin", "127.0.0.1", 20);
    {
        LoginAttempt guess("admin", "127.0.0.1", "Basic authentication", _throttle);
        ASSERT_FALSE(guess.refused());
        LoginAttempt bob("bob", "127.0.0.1", "Basic authentication", _throttle);
        EXPECT_TRUE(bob.refused());
        EXPECT_EQ(4, bob.retryAfter().count());
        guess.finish(false);
    }
    // The guessers come back at once: the turn is bob's.
    EXPECT_TRUE(LoginAttempt("admin", "127.0.0.1", "Basic authentication", _throttle).refused());
    _now += seconds(4);
    {
        LoginAttempt bob("Bob", "127.0.0.1", "Basic authentication", _throttle);
        EXPECT_FALSE(bob.refused());
        bob.finish(true);
    }
    // A turn not taken a second after its Retry-After goes to whoever comes.
    LoginAttempt guess("admin", "127.0.0.1", "Basic authentication", _throttle);
    ASSERT_FALSE(guess.refused());
    EXPECT_TRUE(LoginAttempt("carol", "127.0.0.1", "Basic authentication", _throttle).refused());
    guess.finish(false);
    _now += seconds(4);
    EXPECT_TRUE(LoginAttempt("admin", "127.0.0.1", "Basic authentication", _throttle).refused());
    _now += seconds(1);
    EXPECT_FALSE(LoginAttempt("admin", "127.0.0.1", "Basic authentication", _throttle).refused());
}

TEST_F(WxnLoginThrottle, ManyAttemptsAtOnceHaveNoMoreThanTheFreeFailuresCheckedPerAddress)
{
    // 200 at once from one address, all wrong: the same account, or a
    // fresh name each. The free failures are checked at once, the others
    // wait for their outcome; then they are checked one at a time, each
    // answered after its delay, or refused unchecked.
    const struct {
        bool fresh;
        const char* address;
    } cases[] = {{false, "10.0.0.7"}, {true, "10.0.0.8"}};
    for (const auto& c : cases) {
        const auto of = [&](size_t i) {
            return std::make_pair(c.fresh ? "name" + std::to_string(i) : std::string("admin"), std::string(c.address));
        };
        std::vector<std::unique_ptr<LoginAttempt>> held = hold(LoginThrottle::FreeFailures, of);
        const size_t others = 200 - LoginThrottle::FreeFailures;
        const AtOnce r = atOnce(held, false, others, [&](size_t i) { return of(i + LoginThrottle::FreeFailures); }, false);
        EXPECT_EQ(0u, r.decidedWhileUnderWay) << c.address;
        // Each checked past the free failures (none when the others all
        // looked while the last of the five was being counted) was answered
        // after a longer delay than the one before it: one at a time.
        const size_t checked = others - r.refused;
        std::vector<long> delays;
        for (size_t i = 0; i < checked; ++i)
            delays.push_back(static_cast<long>(std::min<long long>(250LL << std::min<size_t>(i, 4), 4000)));
        EXPECT_EQ(delays, _slept) << c.address;
        _slept.clear();
        _now += seconds(61);
    }
    // Past the free failures: one at a time, whichever the names.
    fail("someone", "10.0.0.8", 5);
    std::vector<std::unique_ptr<LoginAttempt>> attempts;
    for (int i = 0; i < 200; ++i) {
        attempts.emplace_back(new LoginAttempt(("more" + std::to_string(i)).c_str(), "10.0.0.8",
                                               "Basic authentication", _throttle));
        EXPECT_EQ(i != 0, attempts.back()->refused()) << "attempt " << i;
    }
    attempts.front()->finish(false);
    EXPECT_EQ(std::vector<long>{250}, _slept);
    attempts.clear();
    // The next turn is the first refused name's; given up unfinished, it
    // gives its place back.
    EXPECT_TRUE(LoginAttempt("someone", "10.0.0.8", "Basic authentication", _throttle).refused());
    {
        LoginAttempt gone("more1", "10.0.0.8", "Basic authentication", _throttle);
        EXPECT_FALSE(gone.refused());
    }
    LoginAttempt after("someone", "10.0.0.8", "Basic authentication", _throttle);
    EXPECT_FALSE(after.refused());
    EXPECT_EQ(500, delay("someone", "10.0.0.8"));
}

// Logins of one address at once, more than its free failures, with right
// passwords: those past the free failures wait for the ones under way and
// are then let in, never refused. The same account each time, or an
// account each.
TEST_F(WxnLoginThrottle, ARightPasswordIsNeverRefusedForTheAttemptsUnderWay)
{
    const struct {
        bool fresh;
        const char* address;
    } cases[] = {{false, "127.0.0.1"}, {true, "127.0.0.2"}};
    for (const auto& c : cases) {
        const auto of = [&](size_t i) {
            return std::make_pair(c.fresh ? "user" + std::to_string(i) : std::string("admin"), std::string(c.address));
        };
        std::vector<std::unique_ptr<LoginAttempt>> held = hold(LoginThrottle::FreeFailures, of);
        const AtOnce r = atOnce(held, true, 20, [&](size_t i) { return of(i + LoginThrottle::FreeFailures); }, true);
        EXPECT_EQ(0u, r.decidedWhileUnderWay) << c.address;
        EXPECT_EQ(0u, r.refused) << c.address;
    }
    EXPECT_EQ(std::vector<long>(), _slept);
    EXPECT_EQ(0u, _throttle.keys());

    // Four failures and one more under way, of another connection: its
    // outcome decides, and it is right.
    fail("admin", "127.0.0.3", 4);
    std::vector<std::unique_ptr<LoginAttempt>> held =
        hold(1, [](size_t) { return std::make_pair(std::string("admin"), std::string("127.0.0.3")); });
    const AtOnce r =
        atOnce(held, true, 1, [](size_t) { return std::make_pair(std::string("admin"), std::string("127.0.0.3")); }, true);
    EXPECT_EQ(0u, r.decidedWhileUnderWay);
    EXPECT_EQ(0u, r.refused);
}

// One failure from each of a thousand addresses, none past its own free
// failures: the account is past its own, and every address it did not log
// in from shares one attempt under way and the account's delay, a new one
// as much as those that failed. A familiar address is not held to that:
// its user gets in, and that login gives the guessers no turn back.
TEST_F(WxnLoginThrottle, AnAccountGuessedFromAnyNumberOfAddressesHasOneAttemptUnderWayOverThemAll)
{
    const auto guesser = [](size_t i) { return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1); };
    logIn("admin", "127.0.0.2");
    for (size_t i = 0; i < 1000; ++i)
        fail("admin", guesser(i).c_str());
    EXPECT_EQ(4000, delay("admin", guesser(0).c_str()));
    LoginAttempt guess("admin", guesser(0).c_str(), "Basic authentication", _throttle);
    ASSERT_FALSE(guess.refused());
    // account, address -> refused, and the seconds to wait
    const struct {
        const char* account;
        std::string address;
        bool refused;
        long retryAfter;
    } cases[] = {
        {"admin", guesser(1), true, 4},
        {"ADMIN", guesser(999), true, 4},
        {"admin", guesser(5000), true, 4},
        {"admin", "", true, 4},
        {"admin", "127.0.0.2", false, 0},
        {"bob", guesser(1), false, 0},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            LoginAttempt attempt(c.account, c.address.c_str(), "Basic authentication", _throttle);
            EXPECT_EQ(c.refused, attempt.refused()) << c.account << " from " << c.address << ", round " << round;
            EXPECT_EQ(c.retryAfter, attempt.retryAfter().count()) << c.account << " from " << c.address;
            attempt.finish(true);
        }
    guess.finish(false);
    EXPECT_EQ(std::vector<long>{4000}, _slept);
    // The next turn, and the one after it, as the first.
    {
        LoginAttempt next("admin", guesser(500).c_str(), "Basic authentication", _throttle);
        EXPECT_FALSE(next.refused());
        EXPECT_TRUE(LoginAttempt("admin", guesser(3).c_str(), "Basic authentication", _throttle).refused());
        next.finish(false);
    }
    EXPECT_EQ((std::vector<long>{4000, 4000}), _slept);
    // A right password from an address the account failed from, with
    // nothing under way, gets in; that address is the user's own after it,
    // and the others share as before.
    {
        LoginAttempt right("admin", guesser(3).c_str(), "Basic authentication", _throttle);
        EXPECT_FALSE(right.refused());
        LoginAttempt other("admin", guesser(4).c_str(), "Basic authentication", _throttle);
        EXPECT_TRUE(other.refused());
        right.finish(true);
    }
    LoginAttempt under("admin", guesser(5).c_str(), "Basic authentication", _throttle);
    ASSERT_FALSE(under.refused());
    EXPECT_FALSE(LoginAttempt("admin", guesser(3).c_str(), "Basic authentication", _throttle).refused());
    EXPECT_TRUE(LoginAttempt("admin", guesser(6).c_str(), "Basic authentication", _throttle).refused());
    // A minute on, the failures are forgotten.
    under.finish(true);
    _now += LoginThrottle::Window;
    LoginAttempt later("admin", guesser(6).c_str(), "Basic authentication", _throttle);
    ASSERT_FALSE(later.refused());
    EXPECT_FALSE(LoginAttempt("admin", guesser(7).c_str(), "Basic authentication", _throttle).refused());
}

TEST_F(WxnLoginThrottle, AnIPv6AddressCountsByItsNetworkAndAMappedOneAsItsIPv4Address)
{
    // peer address -> the key it is counted under
    const struct {
        const char* address;
        const char* bucket;
    } buckets[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"::FFFF:192.0.2.1", "192.0.2.1"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2::ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"fe80::1%eth0", "fe80::/64"},
        {"fe80::2:3%2", "fe80::/64"},
        {"fe80::1%", "fe80::/64"},
        {"::ffff:192.0.2.1%eth0", "192.0.2.1"},
        {"fe80::zz%eth0", "fe80::zz%eth0"},
        {"", ""},
        {"Unknown Peer IP", "Unknown Peer IP"},
    };
    for (const auto& b : buckets)
        EXPECT_EQ(b.bucket, LoginThrottle::bucketOf(b.address)) << b.address;

    for (int i = 1; i <= 5; ++i)
        fail(("a" + std::to_string(i)).c_str(), ("2001:db8:1:2::" + std::to_string(i)).c_str());
    fail("admin", "::ffff:198.51.100.7", 5);
    // account, address -> the delay its wrong password would wait
    const struct {
        const char* account;
        const char* address;
        long delay;
    } delays[] = {
        {"b", "2001:db8:1:2:ffff:ffff:ffff:ffff", 250},
        {"b", "2001:db8:1:3::1", 0},
        {"b", "198.51.100.7", 250},
        {"b", "::ffff:198.51.100.7", 250},
        {"b", "198.51.100.8", 0},
    };
    for (const auto& d : delays)
        EXPECT_EQ(d.delay, delay(d.account, d.address)) << d.account << " from " << d.address;
    // Past the network's free failures, one attempt under way over it.
    LoginAttempt first("c", "2001:db8:1:2::100", "Basic authentication", _throttle);
    ASSERT_FALSE(first.refused());
    EXPECT_TRUE(LoginAttempt("d", "2001:db8:1:2::200", "Basic authentication", _throttle).refused());
    EXPECT_FALSE(LoginAttempt("d", "2001:db8:1:3::200", "Basic authentication", _throttle).refused());
}

// A success tells the failures of its account from its own address, not
// those from others.
TEST_F(WxnLoginThrottle, ASuccessCountsTheFailuresOfItsOwnAddress)
{
    sectest::RecordingLog* security = securityLog();
    fail("admin", "127.0.0.1");
    fail("admin", "127.0.0.3", 2);
    for (const char* address : {"127.0.0.2", "127.0.0.1", "127.0.0.1", "127.0.0.3"}) {
        LoginAttempt attempt("admin", address, "Basic authentication", _throttle);
        ASSERT_FALSE(attempt.refused()) << address;
        attempt.finish(true);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|2|Basic authentication: login succeeded. User \"admin\" from client 127.0.0.1 after 1 failed "
                  "login",
                  "QUMO|2|Basic authentication: login succeeded. User \"admin\" from client 127.0.0.3 after 2 failed "
                  "logins"}),
              security->take());
}

// Failures checked and refused unchecked, summed over the interval per
// account across every address and per address across every account.
TEST_F(WxnLoginThrottle, FailuresAreSummedPerAccountAndPerAddressAcrossEveryAddress)
{
    sectest::RecordingLog* security = securityLog();
    _throttle.takeSummary(true);
    EXPECT_TRUE(_throttle.takeSummary(true).empty()) << "nothing failed";
    fail("admin", "10.0.0.1", 7);
    fail("carol", "10.0.0.2", 5);
    const auto refuse = [this](const std::string& account, const char* address, int times) {
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(LoginAttempt(account.c_str(), address, "Basic authentication", _throttle).refused());
    };
    std::unique_ptr<LoginAttempt> one(new LoginAttempt("admin", "10.0.0.1", "Basic authentication", _throttle));
    std::unique_ptr<LoginAttempt> two(new LoginAttempt("carol", "10.0.0.2", "Basic authentication", _throttle));
    refuse("admin", "10.0.0.1", 1000);
    refuse("Admin", "10.0.0.1", 5);
    refuse("bob", "10.0.0.1", 2);
    refuse("carol", "10.0.0.2", 1);
    // One account from many addresses, each once.
    for (int i = 1; i <= 40; ++i)
        fail("admin", ("10.9.0." + std::to_string(i)).c_str());
    _throttle.noteFailure("dave", "10.0.0.3", false);
    _throttle.noteFailure("", "10.0.0.3", true);
    _now += std::chrono::milliseconds(9999);
    EXPECT_TRUE(_throttle.takeSummary().empty()) << "nothing before the interval ends";
    _now += std::chrono::milliseconds(1);
    // The account's line across every address; each address's across every
    // account; past SummedNames the rest in one line.
    std::vector<std::string> expected{
        "Failed logins in 10 s for user \"admin\": 47 refused after checking, 1005 refused unchecked, from 41 "
        "clients",
        "Failed logins in 10 s for user \"carol\": 5 refused after checking, 1 refused unchecked, from 1 client",
        "Failed logins in 10 s for user \"bob\": 0 refused after checking, 2 refused unchecked, from 1 client",
        // An empty name is a name of its own.
        "Failed logins in 10 s for no user name: 1 refused after checking, 0 refused unchecked, from 1 client",
        "Failed logins in 10 s for user \"dave\": 0 refused after checking, 1 refused unchecked, from 1 client",
        "Failed logins in 10 s from client 10.0.0.1: 7 refused after checking, 1007 refused unchecked, for 2 users",
        "Failed logins in 10 s from client 10.0.0.2: 5 refused after checking, 1 refused unchecked, for 1 user",
        "Failed logins in 10 s from client 10.0.0.3: 1 refused after checking, 1 refused unchecked, for 2 users"};
    // Equal counts by name.
    for (const char* last : {"1", "10", "11", "12", "13"})
        expected.push_back(std::string("Failed logins in 10 s from client 10.9.0.") + last +
                           ": 1 refused after checking, 0 refused unchecked, for 1 user");
    expected.push_back("Failed logins in 10 s from 35 other clients: 35 refused after checking, 0 refused unchecked");
    EXPECT_EQ(expected, summaryLines());
    EXPECT_TRUE(_throttle.takeSummary(true).empty()) << "taken once";
    EXPECT_EQ(std::vector<std::string>(), security->take()) << "the throttle of a test has no writer";

    // A new interval begins with the next failure; names past what a
    // summary holds are counted in the rest, never dropped.
    _now += seconds(3);
    for (size_t i = 0; i < LoginThrottle::MaxKeys + 5; ++i)
        _throttle.noteFailure(("sprayed-" + std::to_string(i)).c_str(), "10.0.0.4", false);
    _now += seconds(25);
    const LoginThrottle::Summary spray = _throttle.takeSummary();
    ASSERT_EQ(LoginThrottle::SummedNames + 1, spray.accounts.size());
    EXPECT_EQ("Failed logins in 25 s for more than " + std::to_string(LoginThrottle::MaxKeys - LoginThrottle::SummedNames) +
                  " other users: 0 refused after checking, " +
                  std::to_string(LoginThrottle::MaxKeys + 5 - LoginThrottle::SummedNames) + " refused unchecked",
              std::string(LoginThrottle::lines(spray)[LoginThrottle::SummedNames].data()));
    EXPECT_EQ((std::vector<std::string>{"Failed logins in 25 s from client 10.0.0.4: 0 refused after checking, " +
                                        std::to_string(LoginThrottle::MaxKeys + 5) +
                                        " refused unchecked, for at least " +
                                        std::to_string(LoginThrottle::MaxKeys) + " users"}),
              [&] {
                  std::vector<std::string> last;
                  const std::vector<WXNString> all = LoginThrottle::lines(spray);
                  last.push_back(all.back().data());
                  return last;
              }());

    // A success after failures says how many came before it from there.
    fail("admin", "10.0.0.9", 5);
    one->finish(true);
    two->finish(true);
    EXPECT_EQ((std::vector<std::string>{"QUMO|2|Basic authentication: login succeeded. User \"admin\" from client "
                                        "10.0.0.1 after 7 failed logins",
                                        "QUMO|2|Basic authentication: login succeeded. User \"carol\" from client "
                                        "10.0.0.2 after 5 failed logins"}),
              security->take());
}

// The summaries of the server's throttle are written when their interval
// ends, on a thread of their own: after an attack, without a later attempt.
TEST(WxnLoginThrottleServer, TheServersSummaryIsWrittenWhenItsIntervalEnds)
{
    sectest::RecordingLog* security = securityLog();
    LoginThrottle& server = LoginThrottle::instance();
    server.noteFailure("summed-once", "192.0.2.77", true);
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> written;
    while (written.empty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
        for (const std::string& line : security->take())
            written.push_back(line);
        if (written.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|2|Failed logins in 10 s for user \"summed-once\": 1 refused after checking, 0 refused "
                  "unchecked, from 1 client",
                  "QUMO|2|Failed logins in 10 s from client 192.0.2.77: 1 refused after checking, 0 refused "
                  "unchecked, for 1 user"}),
              written);
    EXPECT_GE(std::chrono::steady_clock::now() - started, LoginThrottle::SummaryInterval);
}

TEST_F(WxnLoginThrottle, TheTablesDropByAgeAndTheAccountUnderAttackOutlastsNamesThatFailedOnce)
{
    fail("admin", "", 6);
    _now += seconds(1);
    // Made-up names, each failing once, from addresses of their own: more
    // than the tables hold.
    for (size_t i = 0; i < LoginThrottle::MaxKeys + 500; ++i)
        fail(("made-up-" + std::to_string(i)).c_str(), ("10.1." + std::to_string(i / 250) + "." +
                                                         std::to_string(i % 250)).c_str());
    EXPECT_EQ(500, delay("admin", "10.200.0.1"));
    EXPECT_EQ(3 * LoginThrottle::MaxKeys, _throttle.keys());
    // Those pushed out had failures in the window: a name not held is
    // given no free failures back.
    EXPECT_EQ(250, delay("made-up-0", "10.200.0.1"));
    EXPECT_EQ(250, delay("never-seen", "10.200.0.1"));
    {
        LoginAttempt under("never-seen", "10.200.0.1", "Basic authentication", _throttle);
        ASSERT_FALSE(under.refused());
        EXPECT_TRUE(LoginAttempt("never-seen", "10.200.0.2", "Basic authentication", _throttle).refused());
        under.finish(false);
    }
    EXPECT_EQ(std::vector<long>{250}, _slept);
    // Names whose failures have left the window go with the next failure.
    _now += seconds(61);
    fail("zed", "10.2.0.1");
    EXPECT_EQ(3u, _throttle.keys());
    EXPECT_EQ(0, delay("never-seen", "10.200.0.1"));
}

// A spray of fresh names, each from a host, a network and a holder of its
// own, past what every table holds: the failure tables keep MaxKeys names
// each, the ranks of the server's turns MaxSources sources at each level,
// and no account becomes known; the rightful user is still let in.
TEST_F(WxnLoginThrottle, EveryTableStaysBoundedUnderASprayOfFreshNamesAndAddresses)
{
    char address[64];
    for (size_t i = 0; i < ServerTurns::MaxSources + 100; ++i) {
        std::snprintf(address, sizeof address, "%x:%x::1", static_cast<unsigned>(0x2000 + i / 65536),
                      static_cast<unsigned>(i % 65536));
        LoginAttempt attempt(("fresh-" + std::to_string(i)).c_str(), address, "Basic authentication", _throttle);
        ASSERT_FALSE(attempt.refused()) << address;
        attempt.finish(false, false);
    }
    EXPECT_EQ(3 * LoginThrottle::MaxKeys, _throttle.keys());
    EXPECT_EQ(0u, _throttle.known());
    for (ServerTurns::Level level : {ServerTurns::Holder, ServerTurns::Network, ServerTurns::Host})
        EXPECT_EQ(ServerTurns::MaxSources, _throttle.turnSources(level)) << "level " << level;
    logIn("admin", "192.0.2.1");
    EXPECT_EQ(1u, _throttle.known());
}

// The tokens and familiar addresses of an account are bounded: a new one
// takes the place of the stalest whose budget is idle, and finds none
// while each still has failures in the window or an attempt under way,
// so it is unfamiliar. Nothing is forgotten that could give a free check.
TEST_F(WxnLoginThrottle, ATokenOrAddressThatFindsNoRoomIsUnfamiliar)
{
    using Standing = LoginThrottle::Standing;
    fail("admin", "127.9.9.9", 20);
    for (size_t i = 0; i < LoginThrottle::MaxDevices; ++i) {
        const std::string token = "token-" + std::to_string(i);
        fail("admin", "127.0.0.1", 1, token);
        EXPECT_EQ(Standing::Device, _throttle.standingOf("admin", "127.0.0.1", token)) << token;
        _now += milliseconds(10);
    }
    EXPECT_EQ(Standing::Unfamiliar, _throttle.standingOf("admin", "127.0.0.1", "one-more"));
    EXPECT_EQ(4000, delay("admin", "127.0.0.1", "one-more")) << "the account's budget";
    EXPECT_EQ(Standing::Device, _throttle.standingOf("admin", "127.0.0.1", "token-0")) << "kept";
    _now += LoginThrottle::Window;
    EXPECT_EQ(Standing::Device, _throttle.standingOf("admin", "127.0.0.1", "one-more")) << "the stalest idle one's place";

    for (size_t i = 0; i < LoginThrottle::MaxFamiliar; ++i) {
        const std::string address = "127.0.1." + std::to_string(i + 1);
        logIn("admin", address.c_str());
        fail("admin", address.c_str());
        _now += milliseconds(10);
    }
    logIn("admin", "127.0.2.1");
    EXPECT_EQ(Standing::Unfamiliar, _throttle.standingOf("admin", "127.0.2.1"));
    for (size_t i = 0; i < LoginThrottle::MaxFamiliar; ++i)
        EXPECT_EQ(Standing::Familiar, _throttle.standingOf("admin", ("127.0.1." + std::to_string(i + 1)).c_str()));
    _now += LoginThrottle::Window;
    logIn("admin", "127.0.2.1");
    EXPECT_EQ(Standing::Familiar, _throttle.standingOf("admin", "127.0.2.1"));
    EXPECT_EQ(Standing::Unfamiliar, _throttle.standingOf("admin", "127.0.1.1")) << "the stalest gave its place";
}

// The server's bound: its unfamiliar attempts are let in while the
// failures of the last second and those under way are fewer than it,
// whatever the names and addresses; familiar addresses and tokens are not
// held to it, but their failures count.
TEST(WxnLoginThrottleServer, UnfamiliarChecksAreBoundedASecondHoweverManyNamesAndAddressesAsk)
{
    securityLog();
    LoginThrottle::TimePoint now = LoginThrottle::TimePoint() + std::chrono::hours(1);
    std::vector<long> slept;
    // No wait for a turn: each attempt is let in or refused at once.
    LoginThrottle throttle([&] { return now; }, [&](milliseconds d) { slept.push_back(static_cast<long>(d.count())); },
                           LoginThrottle::ServerFailuresPerSecond, milliseconds(0));
    const size_t bound = LoginThrottle::ServerFailuresPerSecond;
    const auto sprayed = [](size_t i) {
        return std::make_pair("name-" + std::to_string(i), "127.2." + std::to_string(i / 250) + "." + std::to_string(i % 250));
    };
    {
        LoginAttempt user("admin", "127.0.0.2", "Basic authentication", throttle);
        user.finish(true);
        LoginAttempt token("admin", "127.0.0.3", "Basic authentication", throttle, "token");
        token.finish(true);
    }
    size_t checked = 0;
    size_t refused = 0;
    for (size_t second = 0; second < 5; ++second) {
        for (size_t i = 0; i < 1000; ++i) {
            const std::pair<std::string, std::string> who = sprayed(second * 1000 + i);
            LoginAttempt attempt(who.first.c_str(), who.second.c_str(), "Basic authentication", throttle);
            if (attempt.refused()) {
                ++refused;
                EXPECT_EQ(1, attempt.retryAfter().count());
                EXPECT_TRUE(attempt.busy());
                continue;
            }
            ++checked;
            attempt.finish(false);
        }
        EXPECT_EQ(bound * (second + 1), checked) << "second " << second;
        // The rightful user is not held to it.
        for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
            LoginAttempt user("admin", address, "Basic authentication", throttle,
                              address[8] == '3' ? "token" : "");
            EXPECT_FALSE(user.refused()) << address;
            user.finish(true);
        }
        now += std::chrono::milliseconds(1000);
    }
    EXPECT_EQ(5 * (1000 - bound), refused);
    EXPECT_EQ(std::vector<long>(), slept) << "each name and address within its free failures";
    // Failures at a familiar address count toward it.
    for (size_t i = 0; i < bound; ++i) {
        LoginAttempt typo("admin", "127.0.0.2", "Basic authentication", throttle);
        typo.finish(false);
    }
    EXPECT_TRUE(LoginAttempt("someone", "127.0.0.9", "Basic authentication", throttle).refused());
    now += std::chrono::milliseconds(1000);
    EXPECT_FALSE(LoginAttempt("someone", "127.0.0.9", "Basic authentication", throttle).refused());
}

namespace {

// The address of the attempt this thread makes.
thread_local std::string t_address;

// A throttle whose server's bound is one attempt: the attempts of other
// threads, each held once it is let in until the test finishes it, tell
// the order their turns came in.
class WxnLoginThrottleTurns : public ::testing::Test {
protected:
    WxnLoginThrottleTurns()
        : _throttle(
              [this] {
                  // Under the throttle's lock, at each look at an attempt.
                  if (!t_address.empty()) {
                      std::lock_guard<std::mutex> guard(_lock);
                      ++_looks[t_address];
                      _changed.notify_all();
                  }
                  return _now.load();
              },
              LoginThrottle::Sleep(), 1, LongestWait)
    {
    }
    ~WxnLoginThrottleTurns() override
    {
        {
            std::lock_guard<std::mutex> guard(_lock);
            _finishAll = true;
        }
        _changed.notify_all();
        for (std::thread& t : _threads)
            t.join();
    }

    void SetUp() override { securityLog(); }

    void later(milliseconds step = milliseconds(1)) { _now = _now.load() + step; }

    // A right (or wrong) password of a new name from the address, on a
    // thread of its own, once the throttle has looked at it; the attempt is
    // named by its address unless named otherwise.
    void attempt(const std::string& address, bool right = true, const std::string& named = std::string())
    {
        const std::string name = named.empty() ? address : named;
        _threads.emplace_back([this, address, right, name] {
            t_address = name;
            LoginAttempt a(("name-" + address).c_str(), address.c_str(), "Basic authentication", _throttle);
            std::unique_lock<std::mutex> guard(_lock);
            _outcomes[name] = a.refused() ? (a.busy() ? "busy" : "refused") : "in";
            _order.push_back(name);
            _changed.notify_all();
            if (a.refused())
                return;
            _changed.wait(guard, [&] { return _finishAll || _finished.count(name) != 0; });
            guard.unlock();
            a.finish(right);
            guard.lock();
            _done.insert(name);
            _changed.notify_all();
        });
        std::unique_lock<std::mutex> guard(_lock);
        _changed.wait(guard, [&] { return _looks[name] > 0; });
    }
    // Finishes the attempt named, once it has its outcome counted.
    void finishNow(const std::string& name)
    {
        std::unique_lock<std::mutex> guard(_lock);
        _finished.insert(name);
        _changed.notify_all();
        _changed.wait(guard, [&] { return _done.count(name) != 0; });
    }
    // What became of the attempt of the address, once it has an outcome.
    std::string outcome(const std::string& address)
    {
        std::unique_lock<std::mutex> guard(_lock);
        _changed.wait(guard, [&] { return _outcomes.count(address) != 0; });
        return _outcomes[address];
    }
    void finish(const std::string& address)
    {
        std::lock_guard<std::mutex> guard(_lock);
        _finished.insert(address);
        _changed.notify_all();
    }
    // Finishes the attempt of the address; the next let in, once it is.
    std::string finishThenNext(const std::string& address)
    {
        std::unique_lock<std::mutex> guard(_lock);
        const size_t known = _order.size();
        _finished.insert(address);
        _changed.notify_all();
        _changed.wait(guard, [&] { return _order.size() > known; });
        return _order.back() + " " + _outcomes[_order.back()];
    }
    // Finishes the attempt named; the next let in, once it is, past any
    // refused meanwhile.
    std::string finishThenNextIn(const std::string& name)
    {
        std::unique_lock<std::mutex> guard(_lock);
        size_t next = _order.size();
        _finished.insert(name);
        _changed.notify_all();
        for (;; ++next) {
            _changed.wait(guard, [&] { return _order.size() > next; });
            if (_outcomes[_order[next]] == "in")
                return _order[next];
        }
    }

    static constexpr milliseconds LongestWait{200};

    std::atomic<LoginThrottle::TimePoint> _now{LoginThrottle::TimePoint() + std::chrono::hours(1)};
    std::mutex _lock;
    std::condition_variable _changed;
    std::map<std::string, size_t> _looks;
    std::map<std::string, std::string> _outcomes;
    std::vector<std::string> _order;
    std::set<std::string> _finished;
    std::set<std::string> _done;
    bool _finishAll = false;
    std::vector<std::thread> _threads;
    LoginThrottle _throttle;
};

}  // namespace

// The server's one place goes, each time it frees, to the waiting attempt
// whose holder (IPv4 /16, IPv6 /32) ranks first, by its last turn or, a
// newcomer, by when it was first seen; then the first to come, whatever
// the order they came in. A holder waits with one attempt at a time:
// another of it is refused at once as busy, unless its network ranks
// first, when it takes that one's place. One that waits past the longest
// wait is refused as busy too.
TEST_F(WxnLoginThrottleTurns, TheServersBoundGoesToTheHoldersOfNetworksInTurns)
{
    attempt("10.1.0.1");
    ASSERT_EQ("in", outcome("10.1.0.1"));
    later();
    // Two newcomers; the first holder again, twice; a third newcomer and
    // an IPv6 one, all seen after the first holder's turn.
    for (const char* address : {"10.2.0.1", "10.1.0.2", "10.1.0.3", "10.3.0.1", "2001:db8:1:2::1"})
        attempt(address);
    EXPECT_EQ("busy", outcome("10.1.0.3")) << "one of a holder waits";
    EXPECT_EQ(4u, _throttle.waitingForTurns());
    later();
    EXPECT_EQ("10.1.0.2 in", finishThenNext("10.1.0.1")) << "its turn came before the newcomers came";
    later();
    EXPECT_EQ("10.2.0.1 in", finishThenNext("10.1.0.2"));
    later();
    EXPECT_EQ("10.3.0.1 in", finishThenNext("10.2.0.1"));
    later();
    // 10.3 had its turn after 10.2: 10.2's next goes first, after 10.1's.
    attempt("10.3.0.9");
    attempt("10.2.0.9");
    // Networks of 10.1 that had no turn: the one seen first waits, a later
    // one is refused, and the network that had turns takes the place of
    // the one waiting.
    attempt("10.1.7.1");
    attempt("10.1.8.1");
    EXPECT_EQ("busy", outcome("10.1.8.1"));
    attempt("10.1.0.4");
    EXPECT_EQ("busy", outcome("10.1.7.1"));
    EXPECT_EQ(4u, _throttle.waitingForTurns());
    EXPECT_EQ("2001:db8:1:2::1 in", finishThenNext("10.3.0.1"));
    EXPECT_EQ("10.1.0.4 in", finishThenNext("2001:db8:1:2::1"));
    EXPECT_EQ("10.2.0.9 in", finishThenNext("10.1.0.4"));
    EXPECT_EQ("10.3.0.9 in", finishThenNext("10.2.0.9"));

    // The longest wait passes on the clock.
    attempt("10.4.0.1");
    EXPECT_EQ(1u, _throttle.waitingForTurns());
    _now = _now.load() + milliseconds(200);
    EXPECT_EQ("busy", outcome("10.4.0.1"));
    EXPECT_EQ(0u, _throttle.waitingForTurns());
}

// The line for turns holds MaxTurnWaiters: a newcomer whose turn comes
// before that of the one whose turn comes last takes its place, which is
// refused as busy; one whose turn would come last is refused itself, a
// holder seen for the first time after every other had its turn too.
TEST_F(WxnLoginThrottleTurns, AFullLineGivesAPlaceToAHolderWhoseTurnComesFirst)
{
    const size_t n = LoginThrottle::MaxTurnWaiters;
    const auto holder = [](size_t i, int host) {
        return "10." + std::to_string(100 + i) + ".0." + std::to_string(host);
    };
    // Holders 0 to n have a turn each, in order.
    for (size_t i = 0; i <= n; ++i) {
        attempt(holder(i, 1));
        ASSERT_EQ("in", outcome(holder(i, 1)));
        later();
        if (i < n)
            finish(holder(i, 1));
    }
    // The last holds the place; 1 to n wait.
    for (size_t i = 1; i <= n; ++i)
        attempt(holder(i, 2));
    ASSERT_EQ(n, _throttle.waitingForTurns());
    later();
    attempt(holder(0, 2));
    EXPECT_EQ("busy", outcome(holder(n, 2)));
    attempt("10.250.0.1");
    EXPECT_EQ("busy", outcome("10.250.0.1")) << "a newcomer after every turn";
    attempt(holder(n, 3));
    EXPECT_EQ("busy", outcome(holder(n, 3))) << "the latest turn";
    EXPECT_EQ(n, _throttle.waitingForTurns());
    EXPECT_EQ(holder(0, 2) + " in", finishThenNext(holder(n, 1)));
    EXPECT_EQ(holder(1, 2) + " in", finishThenNext(holder(0, 2)));
    EXPECT_EQ(holder(2, 2) + " in", finishThenNext(holder(1, 2)));
}

// The ranks of the server's turns at each level of an address (holder,
// network, host): sources whose checks failed, a second apart, then ask
// again while the one place is taken, beside a source whose checks have
// not failed, asking last; once the place frees, the turns go first to
// that one, then to the failed ones by the moment they failed; those of
// one network (of one holder, at a bound of one) wait one at a time, the
// one whose sources rank first keeping the place. A failure puts its
// sources back for ServerTurns::Deferral, no longer.
struct RankCase {
    const char* name;
    // Let in and failing, in turn, a second apart.
    std::vector<std::string> failing;
    // How long after the last of them the rest begins: a second at least,
    // that the failure leave the bound's second.
    milliseconds after;
    // Then asking, in turn, while the place is taken.
    std::vector<std::string> asking;
    // Let in once it frees, in turn; the rest are refused, busy.
    std::vector<std::string> order;
};

std::ostream& operator<<(std::ostream& out, const RankCase& c)
{
    return out << c.name;
}

class WxnLoginThrottleRanks : public WxnLoginThrottleTurns, public ::testing::WithParamInterface<RankCase> {};

const std::chrono::milliseconds Soon = seconds(1);
const std::chrono::milliseconds PastTheDeferral = ServerTurns::Deferral + seconds(1);

const RankCase RankCases[] = {
    {"holders", {"10.1.0.1", "10.2.0.1", "10.3.0.1"}, Soon, {"10.1.5.1", "10.2.5.1", "10.3.5.1", "10.9.0.1"},
     {"10.9.0.1", "10.1.5.1", "10.2.5.1", "10.3.5.1"}},
    {"IPv6 holders", {"2001:db8:1::1", "2001:db9:1::1"}, Soon, {"2001:db8:2::1", "2001:db9:2::1", "2001:dba:1::1"},
     {"2001:dba:1::1", "2001:db8:2::1", "2001:db9:2::1"}},
    {"networks of one holder", {"10.1.1.1", "10.1.2.1", "10.1.3.1"}, Soon,
     {"10.1.1.2", "10.1.2.2", "10.1.3.2", "10.1.9.1"}, {"10.1.9.1"}},
    {"IPv6 networks of one holder", {"2001:db8:1::1", "2001:db8:2::1"}, Soon,
     {"2001:db8:1::2", "2001:db8:2::2", "2001:db8:9::1"}, {"2001:db8:9::1"}},
    {"hosts of one network", {"10.1.1.1", "10.1.1.2", "10.1.1.3"}, Soon,
     {"10.1.1.1", "10.1.1.2", "10.1.1.3", "10.1.1.9"}, {"10.1.1.9"}},
    {"IPv6 hosts of one network", {"2001:db8:1:1::1", "2001:db8:1:2::1"}, Soon,
     {"2001:db8:1:1::2", "2001:db8:1:2::2", "2001:db8:1:9::1"}, {"2001:db8:1:9::1"}},
    // A failure long before goes before those that keep failing.
    {"a failure before a spray's", {"10.2.0.1", "10.1.0.1", "10.1.0.2", "10.1.0.3"}, Soon,
     {"10.1.0.9", "10.2.0.9"}, {"10.2.0.9", "10.1.0.9"}},
    {"a holder put back no longer than the deferral", {"10.1.0.1"}, PastTheDeferral, {"10.9.0.1", "10.1.5.1"},
     {"10.1.5.1", "10.9.0.1"}},
};

TEST_P(WxnLoginThrottleRanks, AFreshSourceIsLetInBeforeThoseWhoseChecksFailed)
{
    const RankCase& c = GetParam();
    for (size_t i = 0; i < c.failing.size(); ++i) {
        if (i > 0)
            later(seconds(1));
        const std::string name = c.failing[i] + " failing";
        attempt(c.failing[i], false, name);
        ASSERT_EQ("in", outcome(name));
        finishNow(name);
    }
    later(c.after);
    const std::string holding = "192.0.2.1";
    attempt(holding);
    ASSERT_EQ("in", outcome(holding));
    for (const std::string& address : c.asking)
        attempt(address);
    std::vector<std::string> order;
    std::string last = holding;
    for (size_t i = 0; i < c.order.size(); ++i) {
        last = finishThenNextIn(last);
        order.push_back(last);
    }
    EXPECT_EQ(c.order, order);
    EXPECT_EQ(0u, _throttle.waitingForTurns()) << "the rest refused";
    // Any still waiting has waited its longest.
    later(LongestWait);
    std::map<std::string, std::string> refused;
    std::map<std::string, std::string> busy;
    for (const std::string& address : c.asking)
        if (std::find(c.order.begin(), c.order.end(), address) == c.order.end()) {
            refused[address] = outcome(address);
            busy[address] = "busy";
        }
    EXPECT_EQ(busy, refused);
}

INSTANTIATE_TEST_SUITE_P(Levels, WxnLoginThrottleRanks, ::testing::ValuesIn(RankCases),
                         [](const ::testing::TestParamInfo<RankCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += name.empty() || c[-1] != ' ' ? *c : static_cast<char>(std::toupper(*c));
                             return name;
                         });

}  // namespace
