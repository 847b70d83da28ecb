// Counted objects, counted references and the object holder.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <typeinfo>
#include <vector>

#include "com/vantor/pelk/bexl/mem/ObjectHolder.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"

namespace mem = com::vantor::pelk::bexl::mem;
namespace sys = com::vantor::pelk::bexl::sys;
namespace type = com::vantor::pelk::bexl::type;

namespace {

// Counts its deletions in a counter the test owns.
class Counted : public virtual mem::RefCntObject {
public:
    explicit Counted(std::atomic<int>& deleted, bool count = true, bool mt = true)
        : mem::RefCntObject(count, mt), _deleted(deleted)
    {
    }
    Counted(const Counted& other) : type::Object(other), mem::RefCntObject(other), _deleted(other._deleted) {}
    Counted& operator=(const Counted& other)
    {
        mem::RefCntObject::operator=(other);
        return *this;
    }
    using mem::RefCntObject::adjBias;
    using mem::RefCntObject::refBias;
    ~Counted() override { ++_deleted; }

private:
    std::atomic<int>& _deleted;
};

class Derived : public Counted {
public:
    using Counted::Counted;
};

class Other : public virtual mem::RefCntObject {};

class Plain : public virtual type::Object {
public:
    explicit Plain(std::atomic<int>& deleted) : _deleted(deleted) {}
    ~Plain() override { ++_deleted; }

private:
    std::atomic<int>& _deleted;
};

TEST(RefCntObject, ReferenceCountsAndDeletes)
{
    std::atomic<int> deleted{0};
    Counted* object = new Counted(deleted);
    EXPECT_EQ(0u, object->refCount(false));
    mem::RcoRef<Counted> ref(object);
    EXPECT_EQ(1u, object->refCount(false));
    {
        mem::RcoRef<Counted> copy(ref);
        EXPECT_EQ(2u, object->refCount(true));
    }
    ref = object;  // its own target: no counting
    EXPECT_EQ(1u, object->refCount(false));
    ref.clear();
    EXPECT_EQ(1, deleted.load());
    EXPECT_EQ(nullptr, ref.get());
}

TEST(RefCntObject, UncountedObjectIsNeverDeleted)
{
    std::atomic<int> deleted{0};
    Counted object(deleted, false, true);
    {
        mem::RcoRef<Counted> ref(&object);
        EXPECT_EQ(0u, object.refCount(false));
    }
    EXPECT_TRUE(object.releaseRef(std::nothrow));
    EXPECT_EQ(0, deleted.load());
}

TEST(RefCntObject, CopiesDoNotShareTheCount)
{
    std::atomic<int> deleted{0};
    mem::RcoRef<Counted> a(new Counted(deleted, true, false));
    mem::RcoRef<Counted> b(new Counted(deleted));
    Counted* copy = new Counted(*a);
    EXPECT_EQ(0u, copy->refCount(false));
    mem::RcoRef<Counted> c(copy);
    EXPECT_EQ(1u, c->refCount(false));
    *b = *a;
    EXPECT_EQ(1u, a->refCount(false));
    EXPECT_EQ(1u, b->refCount(false));
    c.clear();
    EXPECT_EQ(1, deleted.load());
}

TEST(RefCntObject, BiasLimits)
{
    std::atomic<int> deleted{0};
    Counted* object = new Counted(deleted);
    object->acquireRef();
    object->acquireRef();
    try {
        object->refBias(2);
        FAIL() << "bias equal to the count accepted";
    } catch (const sys::system_error& e) {
        EXPECT_EQ(34, e.error());
        EXPECT_STREQ("Bias would exceed range limits.", e.what());
        ASSERT_FALSE(e.trace().empty());
        EXPECT_EQ("com.vantor.pelk.bexl.mem.RefCntObject.refBias()", e.trace()[0].substr(0, 47));
    }
    object->refBias(0);
    try {
        object->adjBias(-1);
        FAIL() << "negative bias accepted";
    } catch (const sys::system_error& e) {
        EXPECT_EQ(34, e.error());
        EXPECT_STREQ("Bias would exceed range limits.", e.what());
    }
    object->refBias(1);
    EXPECT_EQ(1u, object->refCount(true));
    EXPECT_EQ(2u, object->refCount(false));
    object->releaseRef();  // count 1, bias 1: gone
    EXPECT_EQ(1, deleted.load());
}

// The bias moves on one thread while others acquire and release (as a
// session's cache discounts the references it holds while requests use the
// session): every release judges count and bias as one, so the object is
// deleted once, by the last release, and never while referenced.
TEST(RefCntObject, BiasChangedWhileOtherThreadsReleaseDeletesOnceAtTheEnd)
{
    std::atomic<int> deleted{0};
    Counted* object = new Counted(deleted);
    for (int i = 0; i < 3; ++i)
        object->acquireRef();
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread biasing([&] {
        for (int i = 0; i < 20000; ++i) {
            try {
                object->adjBias(2);
                object->adjBias(-2);
            } catch (...) {
                ++failures;
            }
        }
        stop = true;
    });
    std::vector<std::thread> users;
    for (int t = 0; t < 3; ++t) {
        users.emplace_back([&] {
            while (!stop) {
                object->acquireRef();
                if (!object->releaseRef(std::nothrow))
                    ++failures;
            }
        });
    }
    biasing.join();
    for (std::thread& u : users)
        u.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, deleted.load()) << "deleted while three references were held";
    EXPECT_EQ(0u, object->refBias());
    EXPECT_EQ(3u, object->refCount(true));
    object->releaseRef();
    object->releaseRef();
    EXPECT_EQ(0, deleted.load());
    object->releaseRef();
    EXPECT_EQ(1, deleted.load());
}

TEST(RefCntObject, UnderflowThrowsAndNothrowReportsIt)
{
    std::atomic<int> deleted{0};
    Counted object(deleted);
    try {
        object.releaseRef();
        FAIL() << "underflow accepted";
    } catch (const sys::system_error& e) {
        EXPECT_EQ(-1, e.error());
        EXPECT_STREQ("Reference count < 0", e.what());
    }
    EXPECT_FALSE(object.releaseRef(std::nothrow));
    EXPECT_EQ(0, deleted.load());
}

TEST(RcoRef, NullReferences)
{
    mem::RcoRef<Counted> none;
    EXPECT_EQ(nullptr, none.get());
    EXPECT_TRUE(!none);
    EXPECT_FALSE(static_cast<const void*>(none));
    try {
        (void)none->refCount(false);
        FAIL() << "null dereference allowed";
    } catch (const sys::system_error& e) {
        EXPECT_EQ(22, e.error());
        EXPECT_STREQ("Attempt to dereference null reference.", e.what());
        EXPECT_TRUE(e.trace().empty());
    }
    EXPECT_THROW((void)*none, sys::system_error);
}

TEST(RcoRef, ConvertingAssignment)
{
    std::atomic<int> deleted{0};
    mem::RcoRef<mem::RefCntObject> base(new Derived(deleted));
    mem::RcoRef<Counted> target;
    target.assign(base);
    EXPECT_EQ(static_cast<const mem::RefCntObject*>(target.get()), base.get());
    mem::RcoRef<mem::RefCntObject> nothing;
    target.assign(nothing);
    EXPECT_EQ(nullptr, target.get());

    target.assign(base);
    mem::RcoRef<mem::RefCntObject> other(new Other);
    EXPECT_THROW(target.assign(other), std::bad_cast);
    EXPECT_EQ(static_cast<const mem::RefCntObject*>(target.get()), base.get());

    mem::RcoRef<Counted> up(mem::RcoRef<Derived>(new Derived(deleted)));
    mem::ConstRcoRef<Counted> constRef(up);
    mem::RcoRef<Counted> back = mem::RcoRef<Counted>::unconst(constRef);
    EXPECT_EQ(up, back);
    EXPECT_EQ(3u, up->refCount(false));
}

TEST(RcoRef, IdentityComparison)
{
    std::atomic<int> deleted{0};
    mem::RcoRef<Counted> a(new Counted(deleted)), b(new Counted(deleted));
    mem::RcoRef<Counted> a2(a);
    EXPECT_TRUE(a == a2);
    EXPECT_FALSE(a != a2);
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a.get() < b.get(), a < b);
    EXPECT_EQ(b.get() < a.get(), b < a);
}

TEST(RcoRef, CopiesFromManyThreadsDeleteOnce)
{
    std::atomic<int> deleted{0};
    {
        mem::RcoRef<Counted> shared(new Counted(deleted));
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t)
            threads.emplace_back([shared] {
                for (int i = 0; i < 20000; ++i) {
                    mem::RcoRef<Counted> copy(shared);
                    mem::ConstRcoRef<Counted> again(copy);
                }
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(0, deleted.load());
        EXPECT_EQ(1u, shared->refCount(false));
    }
    EXPECT_EQ(1, deleted.load());
}

// Two holders release at the same moment: the one whose release does not
// delete must not touch the object after its count dropped.
TEST(RefCntObject, ConcurrentLastReleasesTouchNothingDeleted)
{
    std::atomic<int> deleted{0};
    std::atomic<int> round{0};
    std::atomic<int> done{0};
    // Both threads walk one batch of objects from the same start, so most
    // releases meet while they run side by side. Batches, not single
    // objects, per round: on a loaded machine what a round costs is waiting
    // for both threads to be scheduled.
    const int rounds = 200;
    std::vector<Counted*> batch(200);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int r = 1; r <= rounds; ++r) {
                while (round.load() < r)
                    std::this_thread::yield();
                for (Counted* c : batch)
                    c->releaseRef(std::nothrow);
                ++done;
            }
        });
    for (int r = 1; r <= rounds; ++r) {
        for (Counted*& c : batch) {
            c = new Counted(deleted);
            c->acquireRef();
            c->acquireRef();
        }
        done = 0;
        ++round;
        while (done.load() < 2)
            std::this_thread::yield();
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(rounds * static_cast<int>(batch.size()), deleted.load());
}

// Storage modes: whether a plain object is deleted, and how often a counted
// one is released, at destruction and at reassignment.
TEST(ObjectHolder, StorageModes)
{
    struct Case {
        mem::ObjectHolder::StorageMode mode;
        int plainDeleted;    // by destruction and by reassignment
        uint32_t countHeld;  // references the holder leaves on a counted object
    } cases[] = {
        {mem::ObjectHolder::SM_NO_ACTION, 0, 0},
        {mem::ObjectHolder::SM_DEREF_ONLY, 2, 0},
        {mem::ObjectHolder::SM_ACQUIRE_ONLY, 0, 1},
        {mem::ObjectHolder::SM_ACQUIRE_AND_DEREF, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::atomic<int> deleted{0};
        Plain* first = new Plain(deleted);
        Plain* second = new Plain(deleted);
        {
            mem::ObjectHolder holder(first, c.mode);
            holder.assign(second, c.mode);
            EXPECT_EQ(c.plainDeleted / 2, deleted.load());
        }
        EXPECT_EQ(c.plainDeleted, deleted.load());
        if (c.plainDeleted == 0) {
            delete first;
            delete second;
        }

        std::atomic<int> countedDeleted{0};
        mem::RcoRef<Counted> keep(new Counted(countedDeleted));
        {
            // The holder's release under SM_DEREF_ONLY stands for the
            // reference handed to it.
            if (c.mode == mem::ObjectHolder::SM_DEREF_ONLY)
                keep->acquireRef();
            mem::ObjectHolder holder(keep.get(), c.mode);
            EXPECT_EQ(1 + c.countHeld + (c.mode == mem::ObjectHolder::SM_DEREF_ONLY),
                      keep->refCount(false));
        }
        const uint32_t leftOver = c.mode == mem::ObjectHolder::SM_ACQUIRE_ONLY ? 1 : 0;
        EXPECT_EQ(1 + leftOver, keep->refCount(false));
        if (leftOver != 0)
            keep->releaseRef();
        EXPECT_EQ(0, countedDeleted.load());
    }
}

TEST(ObjectHolder, CopiedHoldersReleaseTheirOwnReferences)
{
    std::atomic<int> deleted{0};
    mem::RcoRef<Counted> keep(new Counted(deleted));
    keep->acquireRef();  // handed to the first holder
    {
        mem::ObjectHolder a(keep.get(), mem::ObjectHolder::SM_DEREF_ONLY);
        mem::ObjectHolder b(nullptr, mem::ObjectHolder::SM_NO_ACTION);
        b = a;
        EXPECT_EQ(3u, keep->refCount(false));
    }
    EXPECT_EQ(1u, keep->refCount(false));

    std::atomic<int> plainDeleted{0};
    {
        mem::ObjectHolder a(new Plain(plainDeleted), mem::ObjectHolder::SM_DEREF_ONLY);
        mem::ObjectHolder b(nullptr, mem::ObjectHolder::SM_NO_ACTION);
        b = a;  // moves the plain object
        EXPECT_EQ(0, plainDeleted.load());
    }
    EXPECT_EQ(1, plainDeleted.load());
}

}  // namespace
