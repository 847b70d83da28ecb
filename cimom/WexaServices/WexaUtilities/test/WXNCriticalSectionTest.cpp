// Critical sections, lock guards and lock exceptions.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <errno.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WXNCriticalSection.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNLockGuard.h"
#include "WXNLog.h"
#include "dv_si_sanitizer.h"

// Fault injection: the test program's definitions of the platform's mutex
// init and destroy interpose the library's; they forward to the real ones
// unless a failure code is armed.
static std::atomic<int> g_failInit{0};
static std::atomic<int> g_failDestroy{0};

extern "C" dv_err_t dv_si_mutex_init(si_mutex_t* mutex, const char* attr)
{
    typedef dv_err_t (*fn_t)(si_mutex_t*, const char*);
    static fn_t real = reinterpret_cast<fn_t>(dlsym(RTLD_NEXT, "dv_si_mutex_init"));
    int rc = g_failInit.exchange(0);
    if (rc != 0)
        return rc;
    return real(mutex, attr);
}

extern "C" dv_err_t dv_si_mutex_destroy(si_mutex_t* mutex)
{
    typedef dv_err_t (*fn_t)(si_mutex_t*);
    static fn_t real = reinterpret_cast<fn_t>(dlsym(RTLD_NEXT, "dv_si_mutex_destroy"));
    int injected = g_failDestroy.exchange(0);
    int rc = real(mutex);
    return injected != 0 ? injected : rc;
}

namespace {

// Counts the calls a guard makes; can be told to fail entering.
class CountingLock : public WXNLock {
public:
    int enters = 0;
    int leaves = 0;
    bool failEnter = false;
    void enter() override
    {
        if (failEnter)
            throw WXNLockException("CountingLock::enter", "refused", 35);
        ++enters;
    }
    void leave() override { ++leaves; }
};

// Starts a thread that enters the section and records when it got in.
class Contender {
public:
    explicit Contender(WXNCriticalSection& cs)
        : _thread([this, &cs] {
              WXNCriticalSectionGuard g(cs, true);
              _got = true;
          })
    {
    }
    ~Contender()
    {
        if (_thread.joinable())
            _thread.join();
    }
    bool got() const { return _got.load(); }
    // True when the contender got in within the limit.
    bool waitFor(std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!_got && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return _got;
    }

private:
    std::atomic<bool> _got{false};
    std::thread _thread;
};

}  // namespace

TEST(WxnLockGuard, FlagFalseHoldsNothingAndReleasesNothing)
{
    CountingLock lock;
    {
        WXNLockGuard g(lock, false);
        EXPECT_EQ(lock.enters, 0);
    }
    EXPECT_EQ(lock.enters, 0);
    EXPECT_EQ(lock.leaves, 0);
}

TEST(WxnLockGuard, RepeatedEnterAndLeaveActOnce)
{
    CountingLock lock;
    {
        WXNLockGuard g(lock, false);
        g.enter();
        g.enter();
        EXPECT_EQ(lock.enters, 1);
        g.leave();
        g.leave();
        EXPECT_EQ(lock.leaves, 1);
        // Taken again within the same scope: the destructor gives it back.
        g.enter();
    }
    EXPECT_EQ(lock.enters, 2);
    EXPECT_EQ(lock.leaves, 2);
}

TEST(WxnLockGuard, FailedEnterLeavesGuardNotHolding)
{
    CountingLock lock;
    lock.failEnter = true;
    try {
        WXNLockGuard g(lock, true);
        FAIL() << "guard construction should have raised";
    } catch (WXNLockException& e) {
        EXPECT_EQ(e.getCode(), 35);
    }
    WXNLockGuard g(lock, false);
    EXPECT_THROW(g.enter(), WXNLockException);
    g.leave();
    EXPECT_EQ(lock.leaves, 0);
}

TEST(WxnCriticalSection, ReleasedWhenExceptionLeavesScope)
{
    WXNCriticalSection cs;
    try {
        WXNCriticalSectionGuard g(cs, true);
        throw std::runtime_error("boom");
    } catch (std::runtime_error&) {
    }
    Contender other(cs);
    EXPECT_TRUE(other.waitFor(std::chrono::seconds(5)))
        << "the guard did not release the section during unwinding";
}

TEST(WxnCriticalSection, RecursiveEntriesFreeAfterLastLeave)
{
    WXNCriticalSection cs;
    auto g1 = std::make_unique<WXNCriticalSectionGuard>(cs, true);
    auto g2 = std::make_unique<WXNCriticalSectionGuard>(cs, true);
    auto g3 = std::make_unique<WXNCriticalSectionGuard>(cs, true);
    Contender other(cs);
    EXPECT_FALSE(other.waitFor(std::chrono::milliseconds(50)));
    g3.reset();
    g2.reset();
    EXPECT_FALSE(other.waitFor(std::chrono::milliseconds(50)))
        << "section free while one entry is still held";
    g1.reset();
    EXPECT_TRUE(other.waitFor(std::chrono::seconds(5)));
}

TEST(WxnCriticalSection, ExcludesConcurrentThreads)
{
    WXNCriticalSection cs;
    long counter = 0;   // deliberately unsynchronised apart from the section
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                WXNCriticalSectionGuard g(cs, true);
                if (inside.fetch_add(1) != 0)
                    overlap = true;
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(counter, 8000);
}

TEST(WxnCriticalSection, LeaveWithoutHoldingRaisesPlatformError)
{
#ifdef DV_SI_UNDER_TSAN
    GTEST_SKIP() << "ThreadSanitizer reports the deliberate bad unlock";
#endif
    WXNCriticalSection cs;
    try {
        cs.leave();
        FAIL() << "leave of a free section should raise";
    } catch (WXNLockException& e) {
        EXPECT_EQ(std::string(e.getType().data()), "LOCK");
        EXPECT_EQ(std::string(e.getWhere().data()), "WXNCriticalSection::leave");
        EXPECT_EQ(std::string(e.getMessage().data()), "Could not leave critical section");
        EXPECT_EQ(e.getCode(), EPERM);
    }
}

TEST(WxnCriticalSection, FailedInitRaisesLockException)
{
    g_failInit = EAGAIN;
    try {
        WXNCriticalSection cs;
        FAIL() << "construction should have raised";
    } catch (WXNLockException& e) {
        EXPECT_EQ(std::string(e.getType().data()), "LOCK");
        EXPECT_EQ(std::string(e.getWhere().data()), "WXNCriticalSection::WXNCriticalSection");
        EXPECT_EQ(std::string(e.getMessage().data()), "Could not initialize critical section.");
        EXPECT_EQ(std::string(e.getWho().data()), "CIMOM");
        EXPECT_EQ(e.getCode(), EAGAIN);
    }
    g_failInit = 0;
}

namespace {

struct Line {
    std::string source;
    int severity;
    std::string text;
};

// Keeps what the facade hands to the server log.
class CapturingDestination : public qumo::log::ILogDestination {
public:
    explicit CapturingDestination(std::vector<Line>* lines) : _lines(lines) {}
    void log(const char* providerName, Severity severity, uint32_t,
             const char* msg) override
    {
        _lines->push_back(Line{providerName, severity, msg});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

private:
    std::vector<Line>* _lines;
};

}  // namespace

TEST(WxnCriticalSection, FailedDestroyIsLoggedNotRaised)
{
    static std::vector<Line> lines;   // outlives the registered destination
    WXNLog::Initialize(WXNLog::CIMOMLOG, new CapturingDestination(&lines), "cimomlog.txt");

    auto cs = std::make_unique<WXNCriticalSection>();
    g_failDestroy = EBUSY;
    EXPECT_NO_THROW(cs.reset());
    EXPECT_EQ(g_failDestroy.load(), 0) << "destroy was not called";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, "WXNCriticalSection::~WXNCriticalSection");
    EXPECT_EQ(lines[0].severity, 0);
    EXPECT_EQ(lines[0].text, "Mutex destroy Failed with error code : " + std::to_string(EBUSY) +
                                 " , attempting to continue...");
    WXNLog::close(WXNLog::CIMOMLOG);
}

TEST(WxnCriticalSection, FailedDestroyWithoutLogDoesNotRaise)
{
    auto cs = std::make_unique<WXNCriticalSection>();
    g_failDestroy = EBUSY;
    EXPECT_NO_THROW(cs.reset());
    EXPECT_EQ(g_failDestroy.load(), 0) << "destroy was not called";
}
