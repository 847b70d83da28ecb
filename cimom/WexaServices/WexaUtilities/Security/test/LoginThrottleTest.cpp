// The login throttle on a clock and a sleep of the test's own: no delay
// for the first five failures, then a doubling one up to its ceiling;
// failures counted per account (any case) and per address, forgotten
// after a minute; a success forgetting the account but not the address;
// past the free failures one attempt under way per account at an address
// and per address over every account, others refused unchecked with the
// seconds to wait, and never on another address; only a wrong password's
// answer delayed; LoginAttempt's security-log lines, refusals summed; and
// the tables' bound, by age.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "LoginThrottle.h"
#include "QumoConfigManager.h"
#include "SecurityTestLog.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The security log, recorded from the first case that asks for it on: a
// log is registered once in a process.
sectest::RecordingLog* securityLog()
{
    static sectest::RecordingLog* security = [] {
        sectest::RecordingLog* server = nullptr;
        sectest::RecordingLog* recorded = nullptr;
        sectest::recordServerAndSecurityLogs(server, recorded);
        QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", true);
        return recorded;
    }();
    security->take();
    return security;
}

class WxnLoginThrottle : public ::testing::Test {
protected:
    WxnLoginThrottle()
        : _throttle([this] { return _now; }, [this](milliseconds d) { _slept.push_back(static_cast<long>(d.count())); })
    {
    }

    void fail(const char* account, const char* address, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            _throttle.failed(account, address);
    }
    long delay(const char* account, const char* address)
    {
        return static_cast<long>(_throttle.delayFor(account, address).count());
    }

    LoginThrottle::TimePoint _now = LoginThrottle::TimePoint() + std::chrono::hours(1);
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

TEST_F(WxnLoginThrottle, ASuccessForgetsTheAccountButNotTheAddress)
{
    fail("dave", "10.0.0.4", 6);
    EXPECT_EQ(500, delay("dave", "10.0.0.5"));
    _throttle.succeeded("Dave", "10.0.0.5");
    EXPECT_EQ(0, delay("dave", "10.0.0.5"));
    EXPECT_EQ(500, delay("dave", "10.0.0.4")) << "the address's failures stay";
    EXPECT_EQ(500, delay("erin", "10.0.0.4"));
}

TEST_F(WxnLoginThrottle, AFailedAttemptIsInTheSecurityLogWithUserAndAddress)
{
    sectest::RecordingLog* security = securityLog();
    {
        LoginAttempt attempt("frank\n", "10.0.0.6", "Setup page login", _throttle);
        EXPECT_EQ(0, attempt.delay().count());
        attempt.finish(false);
        attempt.finish(false);  // counted once
    }
    {
        LoginAttempt attempt("frank", "10.0.0.6", "Basic authentication", _throttle);
        attempt.finish(false, false);  // the caller writes its own line
    }
    {
        LoginAttempt attempt("frank", "10.0.0.6", "Setup page login", _throttle);
        attempt.finish(true);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|2|Setup page login: login failed. User \"frank\\x0a\" from client 10.0.0.6",
                  "QUMO|2|Setup page login: login succeeded. User \"frank\" from client 10.0.0.6 after 1 failed "
                  "login"}),
              security->take());
    // Both failures counted for the address; the success forgot the account.
    fail("x1", "10.0.0.6", 3);
    EXPECT_EQ(250, delay("frank", "10.0.0.6"));
    EXPECT_EQ(0, delay("frank", "10.0.0.99"));

    // A right password is let in at once; a wrong one is answered after
    // its delay, and says so.
    {
        LoginAttempt attempt("grace", "10.0.0.6", "Support page login", _throttle);
        ASSERT_FALSE(attempt.refused());
        attempt.finish(true);
        EXPECT_EQ(0, attempt.delay().count());
    }
    EXPECT_EQ(std::vector<long>(), _slept);
    EXPECT_EQ(std::vector<std::string>(), security->take());
    {
        LoginAttempt attempt("grace", "10.0.0.6", "Support page login", _throttle);
        attempt.finish(false);
        EXPECT_EQ(250, attempt.delay().count());
    }
    EXPECT_EQ(std::vector<long>{250}, _slept);
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|2|Support page login: login failed. User \"grace\" from client 10.0.0.6",
                  "QUMO|2|Support page login: login attempt for user \"grace\" from client 10.0.0.6 delayed by 250 ms "
                  "after repeated failures"}),
              security->take());
}

TEST_F(WxnLoginThrottle, PastTheFreeFailuresOneAttemptIsUnderWayPerAccountAtAnAddressAndPerAddress)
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
        // Never the account's alone.
        {"alice", "10.0.0.2", false, 0},
        {"alice", "", false, 0},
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

TEST_F(WxnLoginThrottle, GuessesFromOneAddressNeverKeepTheAccountsUserOutOnAnother)
{
    // Guessers on one address, one guess of theirs under way at any time.
    fail("admin", "127.0.0.1", 20);
    LoginAttempt guess("admin", "127.0.0.1", "Basic authentication", _throttle);
    ASSERT_FALSE(guess.refused());
    EXPECT_TRUE(LoginAttempt("admin", "127.0.0.1", "Basic authentication", _throttle).refused());
    // The user on another address: every right password let in at once,
    // a wrong one answered after the account's delay, never refused.
    for (int i = 0; i < 50; ++i) {
        LoginAttempt rightful("admin", "127.0.0.2", "Basic authentication", _throttle);
        ASSERT_FALSE(rightful.refused()) << "attempt " << i;
        LoginAttempt other("admin", "127.0.0.2", "Basic authentication", _throttle);
        ASSERT_FALSE(other.refused()) << "attempt " << i << ", one under way before it";
        other.finish(true);
        rightful.finish(true);
    }
    EXPECT_EQ(std::vector<long>(), _slept);
    fail("admin", "127.0.0.1", 20);
    {
        LoginAttempt typo("admin", "127.0.0.2", "Basic authentication", _throttle);
        ASSERT_FALSE(typo.refused());
        typo.finish(false);
    }
    EXPECT_EQ(std::vector<long>{4000}, _slept) << "a wrong password waits";
    EXPECT_TRUE(LoginAttempt("admin", "127.0.0.1", "Basic authentication", _throttle).refused());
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
    // account of each attempt -> how many of 200 at once from one address
    // are checked: the same account, or a fresh name each.
    const struct {
        bool fresh;
        const char* address;
    } cases[] = {{false, "10.0.0.7"}, {true, "10.0.0.8"}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<LoginAttempt>> attempts;
        size_t admitted = 0;
        for (int i = 0; i < 200; ++i) {
            const std::string account = c.fresh ? "name" + std::to_string(i) : std::string("admin");
            attempts.emplace_back(new LoginAttempt(account.c_str(), c.address, "Basic authentication", _throttle));
            admitted += attempts.back()->refused() ? 0 : 1;
        }
        EXPECT_EQ(LoginThrottle::FreeFailures, admitted) << c.address;
        for (auto& a : attempts)
            a->finish(false);
    }
    EXPECT_EQ(std::vector<long>(), _slept) << "the free failures are answered at once";
    // Past the free failures: one at a time, whichever the names.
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

TEST_F(WxnLoginThrottle, RefusalsAreSummedPerAccountAndAddressPerInterval)
{
    sectest::RecordingLog* security = securityLog();
    fail("admin", "10.0.0.1", 7);
    fail("admin", "10.0.0.2", 5);
    security->take();
    const auto refuse = [this](const std::string& account, const char* address, int times) {
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(LoginAttempt(account.c_str(), address, "Basic authentication", _throttle).refused());
    };
    std::unique_ptr<LoginAttempt> one(new LoginAttempt("admin", "10.0.0.1", "Basic authentication", _throttle));
    std::unique_ptr<LoginAttempt> two(new LoginAttempt("admin", "10.0.0.2", "Basic authentication", _throttle));
    refuse("admin", "10.0.0.1", 1000);
    refuse("Admin", "10.0.0.1", 5);
    refuse("bob", "10.0.0.1", 2);
    refuse("admin", "10.0.0.2", 1);
    _now += std::chrono::milliseconds(9999);
    refuse("admin", "10.0.0.1", 1);
    EXPECT_EQ(std::vector<std::string>(), security->take()) << "nothing before the interval ends";
    _now += std::chrono::milliseconds(1);
    // The first attempt after the interval writes its sums, from any
    // address, and is counted in the next.
    refuse("admin", "10.0.0.2", 1);
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|2|1006 login attempts for user \"admin\" from client 10.0.0.1 refused unchecked in 10 s after "
                  "repeated failures",
                  "QUMO|2|2 login attempts for user \"bob\" from client 10.0.0.1 refused unchecked in 10 s after "
                  "repeated failures",
                  "QUMO|2|1 login attempt for user \"admin\" from client 10.0.0.2 refused unchecked in 10 s after "
                  "repeated failures"}),
              security->take());
    // Past the accounts summed one by one, the others in one line.
    for (size_t i = 0; i < LoginThrottle::SummedAccounts + 3; ++i)
        refuse("user" + std::to_string(i), "10.0.0.1", static_cast<int>(i) + 1);
    _now += seconds(25);
    {
        LoginAttempt later("carol", "10.0.0.3", "Basic authentication", _throttle);
        EXPECT_FALSE(later.refused());
    }
    std::vector<std::string> expected{"QUMO|2|1 login attempt for user \"admin\" from client 10.0.0.2 refused "
                                      "unchecked in 25 s after repeated failures"};
    for (size_t i = 0; i < LoginThrottle::SummedAccounts; ++i)
        expected.push_back("QUMO|2|" + std::to_string(i + 1) + (i == 0 ? " login attempt" : " login attempts") +
                           " for user \"user" + std::to_string(i) +
                           "\" from client 10.0.0.1 refused unchecked in 25 s after repeated failures");
    expected.push_back("QUMO|2|30 login attempts for other users from client 10.0.0.1 refused unchecked in 25 s "
                       "after repeated failures");
    EXPECT_EQ(expected, security->take());

    // A success after failures says how many came before it.
    one->finish(true);
    two->finish(true);
    EXPECT_EQ((std::vector<std::string>{"QUMO|2|Basic authentication: login succeeded. User \"admin\" from client "
                                        "10.0.0.1 after 12 failed logins"}),
              security->take());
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
    // Names whose failures have left the window go with the next failure.
    _now += seconds(61);
    fail("zed", "10.2.0.1");
    EXPECT_EQ(3u, _throttle.keys());
}

}  // namespace
