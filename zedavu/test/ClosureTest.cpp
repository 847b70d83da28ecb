// Reference counting, closure templates, result and completion closures.
#include <gtest/gtest.h>

#include <errno.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CI_Closure.h"
#include "CI_Errors.h"
#include "CI_Event.h"
#include "CI_Exception.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "CI_fmt.h"
#include "concurrency_test_support.h"

namespace {

// A closure that reports its own deletion.
class Probe : public CI_Closure {
public:
    explicit Probe(bool* deleted, bool fail = false) : _deleted(deleted)
    {
        if (fail)
            throwFromConstructor(CI_ExError(CI_EOBJCLOSED, CI_String("probe")));
    }
    void apply() override {}
    // Deletes without going through the count.
    void destroyDirectly() { delete this; }

protected:
    ~Probe() noexcept(false) override { *_deleted = true; }

private:
    bool* _deleted;
};

// A counted object that may live on the stack, to show the destructor check.
class StackClosure : public CI_Closure {
public:
    void apply() override {}
    ~StackClosure() noexcept(false) override {}
};

int twice(int v)
{
    return 2 * v;
}

int raiseWarning(int)
{
    throw CI_ExWarning(CI_EOBJCLOSED, CI_String("gone"));
}

int raiseStd(int)
{
    throw std::runtime_error("bad thing");
}

int raiseInt(int v)
{
    throw v;
}

int raiseOther(int)
{
    throw 2.5;
}

void nothing() {}

std::atomic<int> calls{0};
void countCall()
{
    calls++;
}

void raiseError()
{
    throw CI_ExError(CI_ENOTSUP);
}

} // namespace

TEST(CIRefCounted, CountKeepsObjectAliveUntilLastDetach)
{
    bool deleted = false;
    Probe* p = new Probe(&deleted);
    p->attach();
    p->detach();
    EXPECT_FALSE(deleted) << "attach then detach must leave the creator's reference";
    p->detach();
    EXPECT_TRUE(deleted);
}

TEST(CIRefCounted, DestroyingWithReferencesLeftIsFatal)
{
    bool deleted = false;
    Probe* p = new Probe(&deleted);
    try {
        p->destroyDirectly();
        FAIL() << "direct delete of a referenced object did not raise";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(CI_EASSERTFAIL, e.getCode());
        EXPECT_EQ(CI_String("_refc != 0"), e.getArg(1));
        EXPECT_EQ(CI_String("zedavu/ci_lockable"), e.getFile());
    }
    EXPECT_TRUE(deleted);

    try {
        {
            StackClosure onStack;
        }
        FAIL() << "a counted object on the stack did not raise";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(CI_EASSERTFAIL, e.getCode());
        EXPECT_EQ(CI_String("_refc != 0"), e.getArg(1));
    }
}

TEST(CIRefCounted, ThrowFromConstructorKeepsTypeAndLeavesNoAssertion)
{
    bool deleted = false;
    try {
        new Probe(&deleted, true);
        FAIL() << "constructor did not raise";
    } catch (CI_ExWarning const&) {
        FAIL() << "caught with the wrong type";
    } catch (CI_ExError const& e) {
        // The error, not the "_refc != 0" assertion of the unwinding.
        EXPECT_EQ(CI_EOBJCLOSED, e.getCode());
        EXPECT_EQ(CI_String("probe"), e.getArg(1));
    }
    // The destructor body of a half-built object never runs.
    EXPECT_FALSE(deleted);
}

TEST(CIRefCounted, ConcurrentAttachDetachDeletesOnce)
{
    bool deleted = false;
    Probe* p = new Probe(&deleted);
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; i++)
        ts.emplace_back([p] {
            for (int j = 0; j < 2000; j++) {
                p->attach();
                p->detach();
            }
        });
    for (auto& t : ts)
        t.join();
    EXPECT_FALSE(deleted);
    p->detach();
    EXPECT_TRUE(deleted);
}

TEST(CIClosure, AsStringNamesTypeAndAddress)
{
    CI_Closure0* c = new CI_Closure0(nothing);
    CI_String expect = CI_String("11CI_Closure0@") + CI_fmt(static_cast<void const*>(
                                                         static_cast<CI_Closure*>(c)));
    EXPECT_EQ(expect, c->asString());
    EXPECT_EQ(expect, c->asString(CI_String("ignored")));
    c->detach();
}

namespace {

struct Base {
    virtual ~Base() {}
    virtual void run() { log += "base;"; }
    void take(int a, CI_String b) { log += CI_fmt(a) + b + ";"; }
    CI_String log;
};

struct Derived : Base {
    void run() override { log += "derived;"; }
};

CI_String seen;
void keep(CI_String const s, CI_Closure* c, int n)
{
    seen = s + CI_fmt(n) + (c != nullptr ? "c" : "-");
}

} // namespace

TEST(CIClosure, TemplatesCallTheirFunctionsWithStoredArguments)
{
    Derived d;
    CI_ClosureM0<Base>* m0 = new CI_ClosureM0<Base>(&d, &Base::run);
    m0->apply();
    EXPECT_EQ(CI_String("derived;"), d.log) << "virtual member must dispatch dynamically";

    CI_ClosureM2<Base, int, CI_String>* m2 =
        new CI_ClosureM2<Base, int, CI_String>(&d, &Base::take, 7, CI_String("x"));
    m2->apply();
    EXPECT_EQ(CI_String("derived;7x;"), d.log);

    // The string argument is a copy: changing the caller's text afterwards
    // does not reach the closure.
    CI_String arg("abc");
    CI_Closure3<CI_String const, CI_Closure*, int>* c3 =
        new CI_Closure3<CI_String const, CI_Closure*, int>(keep, arg, m0, 5);
    arg[0] = 'X';
    c3->apply();
    EXPECT_EQ(CI_String("abc5c"), seen);

    calls = 0;
    CI_Closure0* c0 = new CI_Closure0(countCall);
    c0->apply();
    c0->apply();
    EXPECT_EQ(2, calls.load());

    c0->detach();
    c3->detach();
    m2->detach();
    m0->detach();
}

TEST(CIClosure, PlainClosurePassesExceptionsOut)
{
    CI_Closure0* c = new CI_Closure0(raiseError);
    EXPECT_THROW(c->apply(), CI_ExError);
    c->detach();
}

TEST(CIResultClosure, ResultAndCapturedExceptions)
{
    CI_Closure1R<int, int>* ok = new CI_Closure1R<int, int>(twice, 21);
    ok->apply();
    EXPECT_EQ(42, ok->result());
    EXPECT_EQ(42, ok->result(CI_RelTime(0, 0)));
    ok->detach();

    struct Case {
        const char* name;
        int (*fn)(int);
        dv_err_t code;
        bool warning;
    };
    const Case cases[] = {
        {"class-library warning", raiseWarning, CI_EOBJCLOSED, true},
        {"standard exception", raiseStd, CI_ECPPEXCEPTION, false},
        {"integer", raiseInt, 77, false},
        {"anything else", raiseOther, CI_EUNKNOWN, false},
    };
    for (const Case& c : cases) {
        CI_Closure1R<int, int>* r = new CI_Closure1R<int, int>(c.fn, 77);
        EXPECT_NO_THROW(r->apply()) << c.name << ": apply must capture";
        for (int round = 0; round < 2; round++) {
            try {
                r->result();
                ADD_FAILURE() << c.name << ": result did not raise (round " << round << ")";
            } catch (CI_ExWarning const& e) {
                EXPECT_TRUE(c.warning) << c.name << ": dynamic type changed";
                EXPECT_EQ(c.code, e.getCode()) << c.name;
                EXPECT_EQ(CI_String("gone"), e.getArg(1)) << c.name;
            } catch (CI_ExFatal const& e) {
                EXPECT_FALSE(c.warning) << c.name << ": dynamic type lost";
                EXPECT_EQ(c.code, e.getCode()) << c.name;
            }
        }
        r->detach();
    }
}

TEST(CIResultClosure, StandardExceptionTextIsKept)
{
    CI_Closure1R<int, int>* r = new CI_Closure1R<int, int>(raiseStd, 0);
    r->apply();
    try {
        r->result();
        FAIL();
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(CI_String("bad thing"), e.getArg(1));
    }
    r->detach();
}

TEST(CIResultClosure, TimedResultBeforeAndAfterApply)
{
    CI_Closure1R<int, int>* r = new CI_Closure1R<int, int>(twice, 4);
    const CI_Time* limits[] = {new CI_RelTime(0, 0), new CI_AbsTime(1000000000, 0),
                               new CI_RelTime(0.05)};
    for (const CI_Time* limit : limits) {
        try {
            r->result(*limit);
            ADD_FAILURE() << "no time-out for limit " << limit->asString().data();
        } catch (CI_ExWarning const& e) {
            EXPECT_EQ(ETIME, e.getCode());
            EXPECT_FALSE(e.isArgSet(1));
        } catch (CI_ExError const&) {
            ADD_FAILURE() << "time-out must be warning level";
        }
    }
    // Only a warning: the closure is unchanged and may still complete.
    r->apply();
    for (const CI_Time* limit : limits) {
        EXPECT_EQ(8, r->result(*limit));
        delete limit;
    }
    r->detach();
}

namespace {
CI_Closure* selfLocking = nullptr;
int lockSelf(int v)
{
    // apply must not hold the closure's own mutex while the function runs.
    EXPECT_TRUE(static_cast<CI_Mutex*>(selfLocking)->tryLock());
    static_cast<CI_Mutex*>(selfLocking)->unlock();
    return v + 1;
}
} // namespace

TEST(CIResultClosure, FunctionMayLockItsOwnClosure)
{
    CI_Closure1R<int, int>* r = new CI_Closure1R<int, int>(lockSelf, 1);
    selfLocking = r;
    r->apply();
    EXPECT_EQ(2, r->result());
    r->detach();
}

namespace {
CI_ManualEvent* gate = nullptr;
int gated(int v)
{
    gate->wait();
    return v * 3;
}
} // namespace

TEST(CIResultClosure, EveryWaiterReturnsWhenApplyFinishes)
{
    CI_ManualEvent g(0);
    gate = &g;
    CI_Closure1R<int, int>* r = new CI_Closure1R<int, int>(gated, 5);
    std::atomic<int> got{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 5; i++)
        waiters.emplace_back([r, &got] {
            if (r->result() == 15)
                got++;
        });
    // The result is computed on a class-library thread; the thread takes
    // over one reference.
    r->attach();
    CI_Thread* t = new CI_Thread(r);
    t->start();
    g.set();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(5, got.load());
    EXPECT_EQ(15, r->result(CI_RelTime(0, 0)));
    conctest::finishThread(t);
    r->detach();
}

TEST(CIResultClosure, ExceptionRaisedOnAnotherThreadReachesTheCaller)
{
    CI_Closure1R<int, int>* r = new CI_Closure1R<int, int>(raiseWarning, 0);
    r->attach();
    CI_Thread* t = new CI_Thread(r);
    t->start();
    try {
        r->result(CI_RelTime(30, 0));
        FAIL() << "no exception";
    } catch (CI_ExWarning const& e) {
        EXPECT_EQ(CI_EOBJCLOSED, e.getCode());
    }
    // Captured inside apply, so the thread itself ended normally.
    ASSERT_TRUE(conctest::waitForEnd(t));
    EXPECT_EQ(THREAD_ENDED, t->getState());
    conctest::finishThread(t);
    r->detach();
}

namespace {
struct Worker {
    void work() { done++; }
    void fail() { throw CI_ExNotice(CI_EOBJCLOSED); }
    std::atomic<int> done{0};
};
} // namespace

TEST(CICompletionClosure, WaitForCompletionAndCapturedExceptions)
{
    calls = 0;
    CI_Closure0S* s = new CI_Closure0S(countCall);
    EXPECT_THROW(s->waitForCompletion(CI_RelTime(0, 0)), CI_ExWarning);
    std::thread runner([s] { s->apply(); });
    s->waitForCompletion();
    runner.join();
    EXPECT_EQ(1, calls.load());
    EXPECT_NO_THROW(s->waitForCompletion(CI_RelTime(0, 0)));
    s->detach();

    Worker w;
    CI_ClosureM0S<Worker>* ok = new CI_ClosureM0S<Worker>(&w, &Worker::work);
    ok->apply();
    ok->waitForCompletion();
    EXPECT_EQ(1, w.done.load());
    ok->detach();

    CI_ClosureM0S<Worker>* bad = new CI_ClosureM0S<Worker>(&w, &Worker::fail);
    EXPECT_NO_THROW(bad->apply());
    EXPECT_THROW(bad->waitForCompletion(), CI_ExNotice);
    EXPECT_THROW(bad->waitForCompletion(CI_RelTime(1, 0)), CI_ExNotice);
    bad->detach();

    CI_Closure0S* err = new CI_Closure0S(raiseError);
    err->apply();
    try {
        err->waitForCompletion();
        FAIL();
    } catch (CI_ExWarning const&) {
        FAIL() << "wrong type";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(CI_ENOTSUP, e.getCode());
    }
    err->detach();
}

namespace {
std::vector<void*> destroyed;
void recordValue(void* v)
{
    destroyed.push_back(v);
}
} // namespace

TEST(CITSDClosure, CallsDestructorOnlyForAValue)
{
    si_thread_key_t key;
    CI_Thread::keyCreate(key, nullptr);
    CI_TSDClosure* c = new CI_TSDClosure(recordValue, key, CI_String("my destructor"));
    EXPECT_EQ(CI_String("my destructor"), c->asString());

    destroyed.clear();
    c->apply();
    EXPECT_TRUE(destroyed.empty()) << "no value: nothing must be called";

    int value = 0;
    CI_Thread::setSpecific(key, &value);
    c->apply();
    ASSERT_EQ(1u, destroyed.size());
    EXPECT_EQ(&value, destroyed[0]);
    CI_Thread::setSpecific(key, nullptr);
    c->detach();
}
