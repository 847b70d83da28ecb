// The login throttle on a clock and a sleep of the test's own: no delay
// for the first five failures, then a doubling one up to its ceiling;
// failures counted per account (any case) and per address, forgotten
// after a minute; a success forgetting the account but not the address;
// past the free failures one attempt under way per account and address,
// others refused unchecked with the seconds to wait; only a wrong
// password's answer delayed; and LoginAttempt's security-log lines.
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
    _throttle.succeeded("Dave");
    EXPECT_EQ(0, delay("dave", "10.0.0.5"));
    EXPECT_EQ(500, delay("dave", "10.0.0.4")) << "the address's failures stay";
    EXPECT_EQ(500, delay("erin", "10.0.0.4"));
}

TEST_F(WxnLoginThrottle, AFailedAttemptIsInTheSecurityLogWithUserAndAddress)
{
    sectest::RecordingLog* server = nullptr;
    sectest::RecordingLog* security = nullptr;
    sectest::recordServerAndSecurityLogs(server, security);
    QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", true);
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
                  "QUMO|2|Setup page login: login failed. User \"frank\\x0a\" from client 10.0.0.6"}),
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

TEST_F(WxnLoginThrottle, PastTheFreeFailuresOneAttemptIsUnderWayPerAccountAndAddress)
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
        {"alice", "10.0.0.1", true, 1},  {"ALICE", "10.0.0.2", true, 1}, {"alice", "", true, 1},
        {"bob", "10.0.0.2", false, 0},   {"bob", "", false, 0},
    };
    for (const auto& c : cases) {
        LoginAttempt attempt(c.account, c.address, "Basic authentication", _throttle);
        EXPECT_EQ(c.refused, attempt.refused()) << c.account << " from " << c.address;
        EXPECT_EQ(c.retryAfter, attempt.retryAfter().count()) << c.account << " from " << c.address;
        attempt.finish(false);  // nothing for a refused attempt
    }
    EXPECT_EQ(250, delay("alice", "10.0.0.9")) << "refused attempts count nothing";
    // The address has one failure of its own (bob's); with three more and
    // an attempt under way it is at its free failures.
    fail("carol", "10.0.0.2", 3);
    {
        LoginAttempt fromThere("dave", "10.0.0.2", "Basic authentication", _throttle);
        ASSERT_FALSE(fromThere.refused());
        LoginAttempt again("carol", "10.0.0.2", "Basic authentication", _throttle);
        EXPECT_TRUE(again.refused()) << "one attempt under way from an address past its free failures";
        LoginAttempt clean("erin", "10.0.0.2", "Basic authentication", _throttle);
        EXPECT_FALSE(clean.refused()) << "an account with no failures of its own is not kept out";
        LoginAttempt elsewhere("carol", "10.0.0.3", "Basic authentication", _throttle);
        EXPECT_FALSE(elsewhere.refused());
    }
    first.finish(false);
    LoginAttempt next("alice", "10.0.0.1", "Basic authentication", _throttle);
    EXPECT_FALSE(next.refused()) << "the place is free once the answer is given";

    // The wait told is the delay the attempt under way has its answer after.
    fail("frank", "", 9);
    LoginAttempt slow("frank", "", "Basic authentication", _throttle);
    LoginAttempt refused("frank", "", "Basic authentication", _throttle);
    EXPECT_EQ(4, refused.retryAfter().count());
}

TEST_F(WxnLoginThrottle, ManyAttemptsAtOnceHaveNoMoreThanTheFreeFailuresChecked)
{
    std::vector<std::unique_ptr<LoginAttempt>> attempts;
    size_t admitted = 0;
    for (int i = 0; i < 200; ++i) {
        attempts.emplace_back(new LoginAttempt("admin", "10.0.0.7", "Basic authentication", _throttle));
        admitted += attempts.back()->refused() ? 0 : 1;
    }
    EXPECT_EQ(LoginThrottle::FreeFailures, admitted);
    for (auto& a : attempts)
        a->finish(false);
    EXPECT_EQ(std::vector<long>(), _slept) << "the free failures are answered at once";
    attempts.clear();
    for (int i = 0; i < 200; ++i) {
        attempts.emplace_back(new LoginAttempt("admin", "10.0.0.8", "Basic authentication", _throttle));
        EXPECT_EQ(i != 0, attempts.back()->refused()) << "attempt " << i;
    }
    attempts.front()->finish(false);
    EXPECT_EQ(std::vector<long>{250}, _slept);
    // An attempt given up unfinished gives its place back.
    attempts.clear();
    { LoginAttempt gone("admin", "10.0.0.8", "Basic authentication", _throttle); }
    LoginAttempt after("admin", "10.0.0.8", "Basic authentication", _throttle);
    EXPECT_FALSE(after.refused());
    EXPECT_EQ(500, delay("admin", "10.0.0.8"));
}

}  // namespace
