// Tracked variables: minimum, maximum and moving averages, the manager
// thread that polls them and tunes its interval, and the dump registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Thread.h"
#include "CI_Track_U.h"
#include "CI_TrackedVarDumpManager.h"
#include "CI_TrackedVarMgr_.h"
#include "dv_si_thread.h"

namespace {

const double kHorizons[4] = {180.0, 1800.0, 18000.0, 180000.0};

double alphaFor(double poll, int i)
{
    return 1.0 - std::pow(0.1, poll / kHorizons[i]);
}

template <class F>
bool eventually(F cond, int ms = 20000)
{
    for (int i = 0; i < ms; i++) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// Status text of the running manager, or "" when none runs.
std::string managerStatus()
{
    CI_Thread::ThreadList list = CI_Thread::enumerate();
    for (size_t i = 0; i < list.size(); i++)
        if (list[i]->_name == "Tracked Variable Manager" && list[i]->_state == THREAD_STARTED)
            return std::string(list[i]->_status.data(), list[i]->_status.length());
    return std::string();
}

bool managerRunning()
{
    CI_Thread::ThreadList list = CI_Thread::enumerate();
    for (size_t i = 0; i < list.size(); i++)
        if (list[i]->_name == "Tracked Variable Manager" && list[i]->_state == THREAD_STARTED)
            return true;
    return false;
}

// The poll interval shown in the manager's status, or -1.
double statusPoll()
{
    std::string s = managerStatus();
    size_t at = s.find(" vars every ");
    if (at == std::string::npos)
        return -1.0;
    return std::atof(s.c_str() + at + 12);
}

// Class-library threads still ending while the process exits race with the
// destruction of the library's statics; shut the registry down (the manager
// leaves) and let every thread the library started finish first.
class QuietExit : public ::testing::Environment {
public:
    // A short poll, so that a manager left by one test notices soon that
    // its variables are gone and the next test can start a fresh one.
    void SetUp() override { CI_Track_Base_::setInterval(0.01); }
    void TearDown() override
    {
        CI_ShutdownRegistry::std()->shutdown();
        // Counts threads from their creation, so also one not yet running.
        si_timespec_t limit = {30, 0};
        EXPECT_EQ(0, dv_si_thread_waitexit(&limit)) << "threads still running at exit";
    }
};

::testing::Environment* const quietExit = ::testing::AddGlobalTestEnvironment(new QuietExit);

// Waits until no manager runs, then sets the limits the next manager reads
// and the poll interval. Every variable of earlier tests is gone by now.
void freshManager(double poll, const char* lo, const char* hi)
{
    ASSERT_TRUE(eventually([] { return !managerRunning(); }));
    setenv("DV_TRACKMGR_LOLIMIT", lo, 1);
    setenv("DV_TRACKMGR_HILIMIT", hi, 1);
    CI_Track_Base_::setInterval(poll);
}

// Limits that every cycle meets, so the interval stays as set.
const char kNeverLow[] = "1e-12";
const char kNeverHigh[] = "0.99";

template <class T>
std::string dumpOf(CI_Track_U<T> const& v)
{
    std::ostringstream os;
    v.dump(os);
    return os.str();
}

}  // namespace

TEST(TrackedVariable, NewVariableIsFlat)
{
    CI_Track_U<unsigned int> u(7u);
    CI_Track_U<double> d(7.0);
    CI_Track_U<unsigned int>::Stats us;
    CI_Track_U<double>::Stats ds;
    u.getStats(us);
    d.getStats(ds);
    EXPECT_EQ(7u, us.currentValue);
    EXPECT_EQ(7u, us.minValue);
    EXPECT_EQ(7u, us.maxValue);
    EXPECT_EQ(7.0, ds.currentValue);
    EXPECT_EQ(7.0, ds.minValue);
    EXPECT_EQ(7.0, ds.maxValue);
    // Polls of an unchanged value keep the averages (up to rounding).
    for (int i = 0; i < 4; i++) {
        EXPECT_DOUBLE_EQ(7.0, us.avgValue[i]) << "horizon " << i;
        EXPECT_EQ(0.0, us.avgDelta[i]) << "horizon " << i;
        EXPECT_DOUBLE_EQ(7.0, ds.avgValue[i]) << "horizon " << i;
        EXPECT_EQ(0.0, ds.avgDelta[i]) << "horizon " << i;
    }
    EXPECT_EQ("7/7/7\n7(0):7(0):7(0):7(0)\n", dumpOf(u));
}

TEST(TrackedVariable, AssignmentKeepsMinimumAndMaximum)
{
    struct Case {
        const char* name;
        unsigned int start;
        unsigned int a, b;
        unsigned int min, value, max;
    } cases[] = {
        {"5 then 10, 2", 5, 10, 2, 2, 2, 10},
        {"0 then 5, 3", 0, 5, 3, 0, 3, 5},
        {"4 then 4, 4", 4, 4, 4, 4, 4, 4},
        {"9 then 1, 0", 9, 1, 0, 0, 0, 9},
    };
    for (auto const& c : cases) {
        CI_Track_U<unsigned int> v(c.start);
        v = c.a;
        v = c.b;
        CI_Track_U<unsigned int>::Stats s;
        v.getStats(s);
        EXPECT_EQ(c.min, s.minValue) << c.name;
        EXPECT_EQ(c.value, s.currentValue) << c.name;
        EXPECT_EQ(c.value, static_cast<unsigned int>(v)) << c.name;
        EXPECT_EQ(c.max, s.maxValue) << c.name;
        std::string first = dumpOf(v).substr(0, dumpOf(v).find('\n'));
        EXPECT_EQ(std::to_string(c.min) + "/" + std::to_string(c.value) + "/" +
                      std::to_string(c.max),
                  first)
            << c.name;
    }
}

TEST(TrackedVariable, IncrementAndDecrement)
{
    CI_Track_U<unsigned int> v(4u);
    EXPECT_EQ(4u, v++);
    EXPECT_EQ(5u, static_cast<unsigned int>(v));
    EXPECT_EQ(6u, ++v);
    EXPECT_EQ(6u, v--);
    EXPECT_EQ(4u, --v);
    EXPECT_EQ(14u, v += 10u);
    EXPECT_EQ(11u, v -= 3u);
    CI_Track_U<unsigned int>::Stats s;
    v.getStats(s);
    EXPECT_EQ(4u, s.minValue);
    EXPECT_EQ(14u, s.maxValue);

    CI_Track_U<double> d(1.5);
    EXPECT_EQ(1.5, d++);
    EXPECT_EQ(3.5, ++d);
    EXPECT_EQ(1.0, d -= 2.5);
}

TEST(TrackedVariable, UnsignedDecrementWrapsAndRaisesMaximum)
{
    CI_Track_U<unsigned int> v(0u);
    EXPECT_EQ(UINT_MAX, --v);
    CI_Track_U<unsigned int>::Stats s;
    v.getStats(s);
    EXPECT_EQ(0u, s.minValue);
    EXPECT_EQ(UINT_MAX, s.currentValue);
    EXPECT_EQ(UINT_MAX, s.maxValue);
}

TEST(TrackedVariable, NonPositiveIntervalIsFatalAssertion)
{
    for (double p : {0.0, -1.0, std::nan("")}) {
        try {
            CI_Track_Base_::setInterval(p);
            ADD_FAILURE() << "interval " << p << " accepted";
        } catch (CI_ExError const&) {
            ADD_FAILURE() << "interval " << p << " raised a milder level";
        } catch (CI_ExFatal const& e) {
            EXPECT_EQ(CI_EASSERTFAIL, e.getCode()) << p;
            EXPECT_TRUE(e.getArg(1) == "poll > 0.0") << p;
            EXPECT_TRUE(e.getFile() == "zedavu/ci_track") << p;
        }
    }
}

// The manager polls every variable; averages follow the smoothing factors of
// the poll interval, getStats gives the changes per second and dump per poll.
TEST(TrackedVariableManager, PollsMoveTheAverages)
{
    const double poll = 0.02;
    freshManager(poll, kNeverLow, kNeverHigh);
    CI_Track_U<double> steady(7.0);
    CI_Track_U<double> v(0.0);
    v = 10.0;
    CI_Track_U<double>::Stats s;
    ASSERT_TRUE(eventually([&] {
        v.getStats(s);
        return s.avgValue[0] > 0.0;
    }));

    // k polls have seen 10 since the change: avg = 10 (1 - (1-a)^k),
    // delta per poll = 10 a (1-a)^(k-1).
    double k = std::round(std::log(1.0 - s.avgValue[0] / 10.0) / std::log(1.0 - alphaFor(poll, 0)));
    ASSERT_GE(k, 1.0);
    for (int i = 0; i < 4; i++) {
        double a = alphaFor(poll, i);
        double avg = 10.0 * (1.0 - std::pow(1.0 - a, k));
        double perPoll = 10.0 * a * std::pow(1.0 - a, k - 1.0);
        EXPECT_NEAR(avg, s.avgValue[i], 1e-9 + avg * 1e-9) << "horizon " << i;
        EXPECT_NEAR(perPoll / poll, s.avgDelta[i], 1e-6 * (1.0 + perPoll / poll)) << "horizon " << i;
    }
    EXPECT_EQ(0.0, s.minValue);
    EXPECT_EQ(10.0, s.maxValue);

    // The unchanged variable was polled in the same cycles and stays flat.
    CI_Track_U<double>::Stats flat;
    steady.getStats(flat);
    for (int i = 0; i < 4; i++) {
        EXPECT_DOUBLE_EQ(7.0, flat.avgValue[i]) << "horizon " << i;
        EXPECT_EQ(0.0, flat.avgDelta[i]) << "horizon " << i;
    }
    EXPECT_EQ("7/7/7\n7(0):7(0):7(0):7(0)\n", dumpOf(steady));
}

TEST(TrackedVariableManager, DumpShowsChangePerPoll)
{
    const double poll = 0.05;
    freshManager(poll, kNeverLow, kNeverHigh);
    CI_Track_U<unsigned int> v(0u);
    v = 100u;
    CI_Track_U<unsigned int>::Stats s;
    ASSERT_TRUE(eventually([&] {
        v.getStats(s);
        return s.avgValue[0] > 0.0;
    }));
    // Hold the value steady and read both views of the same polls.
    std::string text;
    CI_Track_U<unsigned int>::Stats s2;
    do {
        v.getStats(s);
        text = dumpOf(v);
        v.getStats(s2);
    } while (s.avgValue[3] != s2.avgValue[3]);
    std::istringstream in(text.substr(text.find('\n') + 1));
    for (int i = 0; i < 4; i++) {
        double avg, delta;
        char open, close, colon;
        in >> avg >> open >> delta >> close;
        ASSERT_EQ('(', open);
        ASSERT_EQ(')', close);
        if (i < 3) {
            in >> colon;
            ASSERT_EQ(':', colon);
        }
        EXPECT_NEAR(s.avgValue[i], avg, 1e-5 * (1.0 + avg)) << "horizon " << i;
        EXPECT_NEAR(s.avgDelta[i] * poll, delta, 1e-5 * (1.0 + std::fabs(delta))) << "horizon " << i;
    }
    EXPECT_EQ(0, text.find("0/100/100\n"));
}

TEST(TrackedVariableManager, NamesItselfAndReportsStatus)
{
    freshManager(0.02, kNeverLow, kNeverHigh);
    CI_Track_U<unsigned int> a(1u);
    CI_Track_U<double> b(2.0);
    EXPECT_TRUE(eventually([] {
        return managerStatus().rfind("Track 2 vars every 0.020s OOR ", 0) == 0;
    })) << managerStatus();
}

TEST(TrackedVariableManager, StopsWhenNoVariableIsLeftAndRestarts)
{
    freshManager(0.01, kNeverLow, kNeverHigh);
    {
        CI_Track_U<unsigned int> a(1u);
        ASSERT_TRUE(eventually([] { return managerRunning(); }));
    }
    EXPECT_TRUE(eventually([] { return !managerRunning(); }));
    CI_Track_U<unsigned int> b(1u);
    EXPECT_TRUE(eventually([] { return managerRunning(); }));
    EXPECT_TRUE(eventually([] {
        return managerStatus().rfind("Track 1 vars every ", 0) == 0;
    }));
}

// Five expensive cycles in a row lengthen the interval by 5 %.
TEST(TrackedVariableManager, ExpensiveCyclesLengthenTheInterval)
{
    freshManager(0.01, "1e-13", "1e-12");
    CI_Track_U<unsigned int> v(1u);
    ASSERT_TRUE(eventually([] { return statusPoll() > 0.0105; })) << managerStatus();
    EXPECT_TRUE(eventually([] { return managerStatus().find("every 0.011s") != std::string::npos; }))
        << managerStatus();
}

// Five cheap cycles in a row shorten it by 5 %, while it is above half a
// second.
TEST(TrackedVariableManager, CheapCyclesShortenTheInterval)
{
    freshManager(0.51, "0.9", "0.95");
    CI_Track_U<unsigned int> v(1u);
    char expected[32];
    snprintf(expected, sizeof expected, "every %.3fs", 0.95 * 0.51);
    EXPECT_TRUE(eventually([&] { return managerStatus().find(expected) != std::string::npos; }))
        << managerStatus();
}

TEST(TrackedVariableManager, OverheadLimitsFromTheEnvironment)
{
    struct Case {
        const char* text;  // null: unset
        double expected;
    } cases[] = {
        {nullptr, 0.001}, {"abc", 0.001}, {"0", 0.001},     {"-0.5", 0.001},
        {"", 0.001},      {"0.25", 0.25}, {"2e-3", 0.002},  {"0.3xyz", 0.3},
    };
    for (auto const& c : cases) {
        if (c.text == nullptr)
            unsetenv("DV_TRACKMGR_LOLIMIT");
        else
            setenv("DV_TRACKMGR_LOLIMIT", c.text, 1);
        EXPECT_DOUBLE_EQ(c.expected, CI_TrackedVarMgr_::overheadLimit("DV_TRACKMGR_LOLIMIT", 0.001))
            << (c.text ? c.text : "(unset)");
    }
    unsetenv("DV_TRACKMGR_LOLIMIT");
}

namespace {

class Dumpable : public CI_DumpableTrackBase_ {
public:
    Dumpable(const char* name, const char* cls) : CI_DumpableTrackBase_(CI_String(name), CI_String(cls)) {}
    ~Dumpable() override {}

protected:
    void prettyDump(std::ostream& os) const override { os << "var " << _dumpName; }
};

std::string dumpClass(const char* cls)
{
    std::ostringstream os;
    CI_TrackedVarDumpManager::dumpAllInClass(CI_String(cls), os);
    return os.str();
}

}  // namespace

TEST(TrackedVarDumpManager, DumpsMembersOfOneClass)
{
    EXPECT_EQ("", dumpClass("Pool"));
    {
        Dumpable a("alpha", "Pool");
        Dumpable b("beta", "Pool");
        Dumpable c("gamma", "Other");
        std::string text = dumpClass("Pool");
        EXPECT_EQ(0u, text.find("Tracked variables for Pool\n"));
        EXPECT_NE(std::string::npos, text.find("\nvar alpha\n"));
        EXPECT_NE(std::string::npos, text.find("\nvar beta\n"));
        EXPECT_EQ(std::string::npos, text.find("gamma"));
        EXPECT_EQ(std::string("Tracked variables for Pool\nvar alpha\nvar beta\n").size(), text.size());
        EXPECT_EQ("Tracked variables for Other\nvar gamma\n", dumpClass("Other"));
        EXPECT_EQ("", dumpClass("Nobody"));
    }
    EXPECT_EQ("", dumpClass("Pool"));
    EXPECT_EQ("", dumpClass("Other"));
    Dumpable again("delta", "Pool");
    EXPECT_EQ("Tracked variables for Pool\nvar delta\n", dumpClass("Pool"));
}

namespace {

// Set by exitHook once the registry's exit shutdown is over and the
// statics are about to go; read by SlowVariable.
std::atomic<bool> exitBegun(false);
std::atomic<bool> cycleStarted(false);
std::atomic<bool> cycleOverlappedExit(false);

// Its first poll takes 300 ms, long enough to be in progress when the
// process exits.
class SlowVariable : public CI_Track_Base_ {
public:
    SlowVariable() : CI_Track_Base_(0.0) { add(); }
    ~SlowVariable() override { remove(); }

protected:
    void update() override
    {
        if (cycleStarted.exchange(true))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (exitBegun.load())
            cycleOverlappedExit = true;
    }
};

SlowVariable* slow = nullptr;

bool objectDeletedLogged()
{
    static unsigned int pos = 0;
    CI_String item;
    unsigned int missed = 0;
    bool found = false;
    while (CI_Exception_::getExceptionLogItem(pos, item, missed))
        if (std::string(item.data(), item.length()).find("EOBJECTDELETED") != std::string::npos)
            found = true;
    return found;
}

// Registered before the registry exists, so it runs after the registry's
// exit shutdown and before the library's statics are destroyed.
void exitHook()
{
    bool retired = false;
    try {
        CI_ShutdownRegistry::std();
    } catch (CI_ExError const& e) {
        retired = e.getCode() == CI_EOBJECTDELETED;
    }
    if (!retired)
        _exit(4);
    exitBegun = true;
    // A manager still polling would leave soon after; give it the time.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    if (cycleOverlappedExit.load())
        _exit(5);
    if (objectDeletedLogged())
        _exit(6);
    delete slow;
}

}  // namespace

// A process that exits while the manager polls: the registry's exit shutdown
// waits for the cycle, so the manager neither polls nor logs once the
// statics start going.
TEST(TrackedVariableManager, ExitWaitsForThePollInProgress)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&exitHook);
            slow = new SlowVariable;
            if (!eventually([] { return cycleStarted.load(); }))
                _exit(7);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
