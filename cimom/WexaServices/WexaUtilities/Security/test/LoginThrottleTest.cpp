// The login throttle on a clock of the test's own: no delay for the first
// five failures, then a doubling one up to its ceiling; failures counted
// per account (any case) and per address, forgotten after a minute; a
// success forgetting the account but not the address; and LoginAttempt's
// security-log line for a failure, with the user and the address.
#include <gtest/gtest.h>

#include <chrono>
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
    WxnLoginThrottle() : _throttle([this] { return _now; }) {}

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

    // A slowed attempt says so before it waits, and waits at least that.
    const auto start = std::chrono::steady_clock::now();
    {
        LoginAttempt attempt("grace", "10.0.0.6", "Support page login", _throttle);
        EXPECT_EQ(250, attempt.delay().count());
        attempt.finish(true);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(250));
    EXPECT_EQ((std::vector<std::string>{"QUMO|2|Support page login: login attempt for user \"grace\" from client "
                                        "10.0.0.6 delayed by 250 ms after repeated failures"}),
              security->take());
}

}  // namespace
