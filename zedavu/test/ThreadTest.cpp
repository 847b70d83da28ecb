// Class-library threads: end states, adoption, thread-specific data and
// destructors, the registry and its dumps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CI_Closure.h"
#include "CI_Errors.h"
#include "CI_Event.h"
#include "CI_Exception.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "dv_si_thread.h"
#include "concurrency_test_support.h"

using conctest::eventually;
using conctest::findThread;
using conctest::finishThread;
using conctest::waitForEnd;

namespace {

std::atomic<int> afterExit{0};

void returnsNormally() {}

void callsExit()
{
    CI_Thread::exit(reinterpret_cast<void*>(5));
    afterExit++;
}

void raisesWarning()
{
    throw CI_ExWarning(CI_EOBJCLOSED, CI_String("warned"));
}

void raisesError()
{
    throw CI_ExError(CI_ENOTSUP);
}

void raisesFatal()
{
    throw CI_ExFatal(CI_EOBJCLOSED);
}

void raisesStd()
{
    throw std::runtime_error("boom");
}

void raisesInt()
{
    throw 42;
}

void raisesOther()
{
    throw 1.5;
}

CI_Thread* runNamed(void (*fn)(), const char* name)
{
    CI_Thread* t = new CI_Thread(new CI_Closure0(fn));
    t->setName(CI_String(name));
    t->start();
    return t;
}

} // namespace

TEST(CIThread, StateTexts)
{
    const struct {
        int32_t state;
        const char* text;
    } cases[] = {
        {0, "UNINITIALIZED"},
        {1, "INITIALIZED"},
        {2, "RUNNING"},
        {3, "ENDED"},
        {4, "ENDED_WITH_EXCEPTION"},
        {5, "ENDED_WITH_UNKNOWN_EXCEPTION"},
        {6, "Invalid state #6"},
        {-1, "Invalid state #-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CI_String(c.text),
                  CI_Thread::stateToString(static_cast<thread_state_t>(c.state)))
            << "state " << c.state;
}

TEST(CIThread, EndStatesOfClosuresThatEndTheThreadNormally)
{
    const struct {
        const char* name;
        void (*fn)();
        thread_state_t state;
    } cases[] = {
        {"returns", returnsNormally, THREAD_ENDED},
        {"exit", callsExit, THREAD_ENDED},
        {"warning", raisesWarning, THREAD_ENDED_WITH_EXCEPTION},
        {"error", raisesError, THREAD_ENDED_WITH_EXCEPTION},
    };
    afterExit = 0;
    for (const auto& c : cases) {
        CI_Thread* t = new CI_Thread(new CI_Closure0(c.fn));
        EXPECT_EQ(THREAD_INITIALIZED, t->getState()) << c.name;
        t->start();
        ASSERT_TRUE(waitForEnd(t)) << c.name;
        EXPECT_EQ(c.state, t->getState()) << c.name;
        finishThread(t);
    }
    EXPECT_EQ(0, afterExit.load()) << "exit returned into the closure";
}

TEST(CIThread, StartingTwiceOrWithoutClosureIsRefused)
{
    CI_Thread* t = runNamed(raisesWarning, "twice");
    ASSERT_TRUE(waitForEnd(t));
    try {
        t->start();
        FAIL() << "second start accepted";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(CI_EPRECONDFAIL, e.getCode());
        EXPECT_EQ(CI_String("_state == THREAD_INITIALIZED"), e.getArg(1));
        EXPECT_EQ(CI_String("zedavu/ci_thread"), e.getFile());
    }
    EXPECT_EQ(THREAD_ENDED_WITH_EXCEPTION, t->getState());
    finishThread(t);

    try {
        new CI_Thread(static_cast<CI_Closure*>(nullptr));
        FAIL() << "null closure accepted";
    } catch (CI_ExFatal const& e) {
        // EFAULT, not the "_refc != 0" assertion of the half-built object.
        EXPECT_EQ(EFAULT, e.getCode());
    }
}

namespace {

// A thread built without a closure, as subclasses are.
class Bare : public CI_Thread {
public:
    Bare() {}
    void give(CI_Closure* c) { setClosure(c); }
};

} // namespace

TEST(CIThread, SubclassSuppliesItsClosureLater)
{
    Bare* b = new Bare;
    try {
        b->start();
        FAIL() << "start without closure accepted";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(CI_String("_closure != NULL"), e.getArg(1));
    }
    EXPECT_EQ(THREAD_INITIALIZED, b->getState());
    b->give(new CI_Closure0(returnsNormally));
    b->start();
    ASSERT_TRUE(waitForEnd(b));
    EXPECT_EQ(THREAD_ENDED, b->getState());
    finishThread(b);

    // Never started: the thread gives the closure's reference back.
    Bare* idle = new Bare;
    idle->give(new CI_Closure0(returnsNormally));
    idle->detach();
}

namespace {
CI_ManualEvent* release = nullptr;
CI_AutoEvent* inside = nullptr;
void blockUntilReleased()
{
    CI_Thread::getSelf()->setStatus(CI_String("Waiting for release"));
    inside->set();
    release->wait();
}
} // namespace

TEST(CIThread, RegistryListsRunningThreadsAndDropsReleasedOnes)
{
    CI_ManualEvent rel(0);
    CI_AutoEvent in(0);
    release = &rel;
    inside = &in;
    CI_Thread* t = runNamed(blockUntilReleased, "orphan");
    in.wait();
    si_thread_t id = t->getThreadId();
    EXPECT_EQ(CI_String("orphan"), t->getName());
    EXPECT_EQ(CI_String("Waiting for release"), t->getStatus());

    CI_ThreadData d(0, CI_String(), CI_String(), THREAD_UNINITIALIZED);
    ASSERT_TRUE(findThread(id, &d));
    EXPECT_EQ(CI_String("orphan"), d._name);
    EXPECT_EQ(CI_String("Waiting for release"), d._status);
    EXPECT_EQ(THREAD_STARTED, d._state);

    // Released by its creator while running: the object lives until the
    // thread body's last detach, then leaves the registry.
    t->detach();
    rel.set();
    EXPECT_TRUE(eventually([id] { return !findThread(id); }));
}

namespace {

struct Adopted {
    CI_ManualEvent go{0};
    CI_AutoEvent ready{0};
    CI_Thread* first = nullptr;
    CI_Thread* second = nullptr;
    si_thread_t id = 0;
};

void* foreignThread(void* arg)
{
    Adopted* a = static_cast<Adopted*>(arg);
    a->id = dv_si_thread_self();
    a->first = CI_Thread::getSelf();
    a->second = CI_Thread::getSelf();
    a->ready.set();
    a->go.wait();
    return nullptr;
}

} // namespace

TEST(CIThread, ForeignThreadIsAdoptedOnceUntilItEnds)
{
    Adopted a;
    si_thread_t tid;
    ASSERT_EQ(0, dv_si_thread_create(&tid, nullptr, foreignThread, &a));
    a.ready.wait();
    ASSERT_NE(nullptr, a.first);
    EXPECT_EQ(a.first, a.second) << "second getSelf adopted again";
    EXPECT_EQ(a.id, a.first->getThreadId());
    EXPECT_EQ(tid, a.id);

    CI_ThreadData d(0, CI_String(), CI_String(), THREAD_UNINITIALIZED);
    ASSERT_TRUE(findThread(a.id, &d));
    EXPECT_EQ(CI_String("RUNNING"), CI_Thread::stateToString(d._state));

    a.go.set();
    // The key's destructor drops the adoption reference at the thread's end.
    EXPECT_TRUE(eventually([&] { return !findThread(a.id); }));
}

TEST(CIThread, PrimaryThreadIsRegisteredAtLoad)
{
    CI_Thread* self = CI_Thread::getSelf();
    EXPECT_EQ(CI_String("<Primary Thread>"), self->getName());
    EXPECT_EQ(CI_Thread::PrimaryThreadID, self->getThreadId());
    EXPECT_EQ(dv_si_thread_self(), self->getThreadId());
    EXPECT_EQ(THREAD_STARTED, self->getState());
    EXPECT_EQ(self, CI_Thread::getSelf());
}

TEST(CIThreadDeathTest, ExitOnPrimaryThreadEndsProcessWithValue)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CI_Thread::exit(reinterpret_cast<void*>(7)), ::testing::ExitedWithCode(7), "");
}

namespace {
void runAndWait(void (*fn)(), const char* name)
{
    CI_Thread* t = runNamed(fn, name);
    // The process ends from the thread; never get past here.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    t->detach();
}

CI_Mutex* heldAtEnd = nullptr;
void leavesLockHeld()
{
    heldAtEnd = new CI_Mutex;
    heldAtEnd->lock();
}
} // namespace

TEST(CIThreadDeathTest, FatalAndForeignExceptionsEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(runAndWait(raisesFatal, "deadly"),
                 "Thread deadly\\(#-?[0-9]+\\) threw exception");
    EXPECT_DEATH(runAndWait(raisesStd, "stdthrower"), "C\\+\\+ standard exception: +boom");
    EXPECT_DEATH(runAndWait(raisesInt, "intthrower"),
                 "Integer 42 thrown, perhaps the following was intended:");
    EXPECT_DEATH(runAndWait(raisesOther, "oddthrower"),
                 "Unknown exception during thread execution");
}

TEST(CIThreadDeathTest, EndingWhileHoldingALockEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(runAndWait(leavesLockHeld, "holder"),
                 "Thread 'holder' exit while holding one or more locks.");
}

namespace {

std::mutex orderMutex;
std::vector<std::string> order;

void noteA(void*)
{
    std::lock_guard<std::mutex> g(orderMutex);
    order.push_back("A");
}
void noteB(void*)
{
    std::lock_guard<std::mutex> g(orderMutex);
    order.push_back("B");
}
void failC(void*)
{
    {
        std::lock_guard<std::mutex> g(orderMutex);
        order.push_back("C");
    }
    throw CI_ExWarning(CI_EOBJCLOSED);
}

si_thread_key_t keyA, keyB, keyC;
int dummy;

void setsAllKeys()
{
    CI_Thread::setSpecific(keyA, &dummy);
    CI_Thread::setSpecific(keyB, &dummy);
    CI_Thread::setSpecific(keyC, &dummy);
}

void setsKeysThenFails()
{
    CI_Thread::setSpecific(keyA, &dummy);
    CI_Thread::setSpecific(keyB, &dummy);
    throw CI_ExError(CI_ENOTSUP);
}

std::vector<std::string> runForOrder(void (*fn)())
{
    {
        std::lock_guard<std::mutex> g(orderMutex);
        order.clear();
    }
    CI_Thread* t = runNamed(fn, "tsd");
    EXPECT_TRUE(waitForEnd(t));
    // The destructors run after the end state is set.
    finishThread(t);
    std::lock_guard<std::mutex> g(orderMutex);
    return order;
}

} // namespace

TEST(CIThread, ThreadSpecificDestructorsRunNewestFirstAtEveryEnd)
{
    CI_Thread::keyCreate(keyA, nullptr);
    CI_Thread::keyCreate(keyB, nullptr);
    CI_Thread::keyCreate(keyC, nullptr);
    CI_Thread::registerDestructor(new CI_TSDClosure(noteA, keyA, CI_String("dtor A")));
    CI_Thread::registerDestructor(new CI_TSDClosure(failC, keyC, CI_String("dtor C")));
    CI_Thread::registerDestructor(new CI_TSDClosure(noteB, keyB, CI_String("dtor B")));

    testing::internal::CaptureStderr();
    std::vector<std::string> all = runForOrder(setsAllKeys);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ((std::vector<std::string>{"B", "C", "A"}), all)
        << "a failing destructor must not stop the others";
    EXPECT_NE(std::string::npos,
              err.find("While executing thread-specific destructor; 'dtor C'."))
        << err;

    EXPECT_EQ((std::vector<std::string>{"B", "A"}), runForOrder(setsKeysThenFails))
        << "destructors also run after an error-level exception";
    EXPECT_TRUE(runForOrder(returnsNormally).empty()) << "no values, nothing to destroy";
}

namespace {
si_thread_key_t isolatedKey;
std::atomic<void*> seenOnThread{reinterpret_cast<void*>(1)};
int threadValue;
void readsKey()
{
    seenOnThread = CI_Thread::getSpecific(isolatedKey);
    CI_Thread::setSpecific(isolatedKey, &threadValue);
    if (CI_Thread::getSpecific(isolatedKey) != &threadValue)
        seenOnThread = reinterpret_cast<void*>(2);
}
} // namespace

TEST(CIThread, ThreadSpecificValuesArePerThread)
{
    CI_Thread::keyCreate(isolatedKey, nullptr);
    int mine = 0;
    CI_Thread::setSpecific(isolatedKey, &mine);
    CI_Thread* t = runNamed(readsKey, "tsdreader");
    ASSERT_TRUE(waitForEnd(t));
    finishThread(t);
    EXPECT_EQ(nullptr, seenOnThread.load());
    EXPECT_EQ(&mine, CI_Thread::getSpecific(isolatedKey));
    CI_Thread::setSpecific(isolatedKey, nullptr);
}

TEST(CIThread, ThreadListCopiesAreIndependent)
{
    CI_Thread::ThreadList a = CI_Thread::enumerate();
    ASSERT_GE(a.size(), 1u);
    CI_Thread::ThreadList b;
    b.addhi(new CI_ThreadData(1, CI_String("s1"), CI_String("n1"), THREAD_ENDED));
    b.addhi(new CI_ThreadData(2, CI_String("s2"), CI_String("n2"), THREAD_ENDED));
    b.addhi(new CI_ThreadData(3, CI_String("s3"), CI_String("n3"), THREAD_ENDED));
    b = a;
    ASSERT_EQ(a.size(), b.size());
    b[0]->_name = CI_String("changed");
    EXPECT_NE(CI_String("changed"), a[0]->_name);
    const auto& sameB = b;
    b = sameB;
    EXPECT_EQ(CI_String("changed"), b[0]->_name);

    CI_Thread::ThreadList c(b);
    c[0]->_status = CI_String("other");
    EXPECT_NE(CI_String("other"), b[0]->_status);

    CI_Thread::ThreadListIterator it(c);
    size_t n = 0;
    while (it()) {
        EXPECT_EQ(c[n]->_id, it.key()._id);
        n++;
    }
    EXPECT_EQ(c.size(), n);
}

namespace {

// Holds a mutex until released; reports when the thread body gives it back.
// The hand-shakes use standard-library locks, which stay out of the lock
// table, so the table does not change while it is dumped.
class HoldsMutex : public CI_Closure {
public:
    HoldsMutex(CI_Mutex* mu, std::atomic<bool>* gone) : _mu(mu), _gone(gone) {}
    void apply() override
    {
        CI_Locked_ g(*_mu);
        std::unique_lock<std::mutex> l(hand);
        holding = true;
        handCond.notify_all();
        handCond.wait(l, [] { return released; });
    }

    static std::mutex hand;
    static std::condition_variable handCond;
    static bool holding;
    static bool released;

protected:
    ~HoldsMutex() noexcept(false) override { *_gone = true; }

private:
    CI_Mutex* _mu;
    std::atomic<bool>* _gone;
};

std::mutex HoldsMutex::hand;
std::condition_variable HoldsMutex::handCond;
bool HoldsMutex::holding = false;
bool HoldsMutex::released = false;

} // namespace

TEST(CIThread, DumpLocksShowsOnlyStartedThreads)
{
    CI_Mutex mu;
    std::atomic<bool> closureGone{false};
    CI_Thread::getSelf();   // the primary thread, adopted
    CI_Thread* t = new CI_Thread(new HoldsMutex(&mu, &closureGone));
    t->setName(CI_String("lockholder"));
    t->start();
    {
        std::unique_lock<std::mutex> l(HoldsMutex::hand);
        HoldsMutex::handCond.wait(l, [] { return HoldsMutex::holding; });
    }

    testing::internal::CaptureStderr();
    CI_Thread::dumpLocks();
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, out.find("\n-----------------Lock Table--------------\n")) << out;
    EXPECT_NE(std::string::npos, out.find("lockholder")) << out;
    EXPECT_NE(std::string::npos, out.find("MUTEX")) << out;
    EXPECT_EQ(std::string::npos, out.find("<Primary Thread>")) << out;

    {
        std::lock_guard<std::mutex> l(HoldsMutex::hand);
        HoldsMutex::released = true;
    }
    HoldsMutex::handCond.notify_all();
    // The body drops the closure after it let go of its lock table; the
    // ended thread stays referenced here, but its freed table is not read.
    ASSERT_TRUE(eventually([&] { return closureGone.load(); }));
    EXPECT_EQ(THREAD_ENDED, t->getState());
    testing::internal::CaptureStderr();
    CI_Thread::dumpLocks();
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string::npos, out.find("lockholder")) << out;
    finishThread(t);
}
