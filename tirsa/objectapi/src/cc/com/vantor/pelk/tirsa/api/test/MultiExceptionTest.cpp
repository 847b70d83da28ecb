#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

using namespace com::vantor::pelk::tirsa::api;
using com::vantor::pelk::bexl::sys::StackTrack;

class MultiExceptionTest : public ::testing::Test {
protected:
    MultiExceptionTest() : session(tirsatest::FixtureSession::standard())
    {
        for (uint32_t id : {1u, 2u})
            disks.push_back(tirsatest::makeInstance(
                *session, tirsatest::classes::disk(),
                {{"Id", Value(id, Type::TYPE_UINT32)}, {"System", Value("s", Type::TYPE_STRING)}}));
    }

    SessionRef session;
    MultiException::InstanceVector disks;
};

TEST_F(MultiExceptionTest, DefaultRaisedIsFailedWithItsEmptyDetail)
{
    const MultiException none;
    EXPECT_EQ(0u, none.reason());
    EXPECT_EQ(ERROR_CLASS_UNKNOWN, none.classification());
    EXPECT_EQ(ERROR_FAMILY_UNKNOWN, none.family());
    EXPECT_EQ(0, none.flags());
    EXPECT_STREQ("", none.what());
    EXPECT_FALSE(none.hasInstances());
    try {
        StackTrack marker("raiser()", 4);
        none.raise();
        FAIL() << "raise returned";
    } catch (const MultiException& e) {
        EXPECT_EQ(ERROR_FAMILY_FAILED, e.family());
        EXPECT_STREQ("", e.detail());
        EXPECT_STREQ("F:ERROR_FAMILY_FAILED", e.what());
        EXPECT_STREQ("raiser():4", e.where());
    }
    EXPECT_EQ(ERROR_FAMILY_UNKNOWN, none.family());
}

TEST_F(MultiExceptionTest, ConstructionForms)
{
    const MultiException one(ERROR_FAMILY_NOT_FOUND, "gone", disks[0]);
    EXPECT_STREQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND gone", one.what());
    ASSERT_EQ(1u, one.getInstances().size());
    EXPECT_EQ(disks[0], one.getInstances()[0]);
    const MultiException many(ERROR_FAMILY_FAILED, "both", disks);
    EXPECT_EQ(disks, many.getInstances());

    StackTrack marker("origin()", 9);
    const LogicException cause(3, ERROR_CLASS_COMM, ERROR_FAMILY_ACCESS_DENIED, ERROR_FLAG_FATAL, 5,
                               "denied");
    const MultiException wrapped(cause, disks[1]);
    EXPECT_STREQ(cause.what(), wrapped.what());
    EXPECT_STREQ("origin():9", wrapped.where());
    EXPECT_EQ(MultiException::InstanceVector{disks[1]}, wrapped.getInstances());
    const MultiException wrappedAll(cause, disks);
    EXPECT_EQ(disks, wrappedAll.getInstances());
    EXPECT_EQ(cause.flags(), wrappedAll.flags());
}

TEST_F(MultiExceptionTest, SetKeepsTheRestAndTakesANewTrace)
{
    MultiException e(Exception(7, ERROR_CLASS_HARDWARE, ERROR_FAMILY_NOT_FOUND, 1, 8, "old"),
                     disks);
    {
        StackTrack marker("later()", 12);
        EXPECT_EQ(&e, &e.set(ERROR_FAMILY_INVALID_CLASS, "new"));
    }
    EXPECT_STREQ("C:ERROR_CLASS_HARDWARE F:ERROR_FAMILY_INVALID_CLASS R:7 X:ERROR_FLAG_TRANSIENT L:8 new",
                 e.what());
    EXPECT_STREQ("new", e.detail());
    EXPECT_STREQ("later():12", e.where());
    EXPECT_EQ(disks, e.getInstances());
}

TEST_F(MultiExceptionTest, AddingInstances)
{
    MultiException e(ERROR_FAMILY_FAILED, "x", MultiException::InstanceVector());
    e.addInstance(disks[0]).addInstance(disks[0]);
    EXPECT_EQ(2u, e.getInstances().size());
    e += disks[1];
    e += disks;
    EXPECT_EQ((MultiException::InstanceVector{disks[0], disks[0], disks[1], disks[0], disks[1]}),
              e.getInstances());
    e += e;
    EXPECT_EQ(10u, e.getInstances().size());
    e.clear();
    EXPECT_FALSE(e.hasInstances());
    EXPECT_STREQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED x", e.what());

    const MultiException left(ERROR_FAMILY_FAILED, "l", disks[0]);
    const MultiException right(ERROR_FAMILY_FAILED, "r", disks[1]);
    const MultiException sum = left + right;
    EXPECT_EQ(disks, sum.getInstances());
    EXPECT_STREQ(left.what(), sum.what());
    EXPECT_EQ(1u, left.getInstances().size());
    EXPECT_EQ(3u, (left + disks).getInstances().size());
    EXPECT_EQ(2u, (left + disks[0]).getInstances().size());
    EXPECT_EQ(1u, left.getInstances().size());
    MultiException other(ERROR_FAMILY_FAILED, "o", disks[1]);
    other.addInstances(left).addInstances(disks);
    EXPECT_EQ((MultiException::InstanceVector{disks[1], disks[0], disks[0], disks[1]}),
              other.getInstances());
    other.getInstances().pop_back();
    EXPECT_EQ(3u, other.getInstances().size());
    MultiException assigned;
    assigned = other;
    EXPECT_EQ(other.getInstances(), assigned.getInstances());
    EXPECT_STREQ(other.what(), assigned.what());
}

TEST_F(MultiExceptionTest, CloneAndRaiseKeepInstances)
{
    const MultiException e(ERROR_FAMILY_NOT_FOUND, "two", disks);
    std::unique_ptr<com::vantor::pelk::bexl::type::Cloneable> copy(e.clone(false));
    const auto* cloned = dynamic_cast<const MultiException*>(copy.get());
    ASSERT_NE(nullptr, cloned);
    EXPECT_EQ(disks, cloned->getInstances());
    EXPECT_STREQ(e.what(), cloned->what());
    try {
        static_cast<const Exception&>(e).raise();
        FAIL() << "raise returned";
    } catch (const MultiException& caught) {
        EXPECT_EQ(ERROR_FAMILY_NOT_FOUND, caught.family());
        EXPECT_EQ(disks, caught.getInstances());
    }
}
