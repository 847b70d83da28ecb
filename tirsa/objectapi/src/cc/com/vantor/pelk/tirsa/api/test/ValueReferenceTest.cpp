#include <gtest/gtest.h>

#include <string>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

using namespace com::vantor::pelk::tirsa::api;
namespace classes = tirsatest::classes;
typedef Type T;

namespace {

const int UNORDERED = -2147483647 - 1;

class ValueReferenceTest : public ::testing::Test {
protected:
    ValueReferenceTest() : session(tirsatest::FixtureSession::standard()) {}

    InstanceRef disk(uint32_t id)
    {
        return tirsatest::makeInstance(*session, classes::disk(),
                                       {{"Id", Value(id, T::TYPE_UINT32)},
                                        {"System", Value("s", T::TYPE_STRING)},
                                        {"Label", Value("l" + std::to_string(id), T::TYPE_STRING)}});
    }

    SessionRef session;
};

}  // namespace

TEST_F(ValueReferenceTest, CopiesShareTheInstance)
{
    InstanceRef target = disk(1);
    const Instance* raw = target.get();
    Value* first = new Value(target, T::TYPE_REFERENCE);
    target.clear();
    const Value copy(*first);
    delete first;
    EXPECT_EQ(raw, copy.getReference().get());
    EXPECT_EQ(1u, copy.getReference()->getProperty("Id").getValue().getUint32());
    EXPECT_EQ(2u, copy.getReference()->refCount(false));  // the copy and the returned ref

    const Value refs(copy.getReference(), T::TYPE_REFERENCE_ARRAY);
    ASSERT_EQ(1u, refs.getArray().size());
    EXPECT_EQ(raw, refs.getArray()[0].getReference().get());
    const Value::InstanceVector all = refs.getReferenceArray();
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(raw, all[0].get());
    EXPECT_EQ(raw, copy.getReferenceArray()[0].get());
}

TEST_F(ValueReferenceTest, CompareAndEqualityByKeys)
{
    const InstanceRef a = disk(1);
    const Value one(a, T::TYPE_REFERENCE);
    const Value same(a, T::TYPE_REFERENCE);
    const Value sameKeys(disk(1), T::TYPE_REFERENCE);
    const Value other(disk(2), T::TYPE_REFERENCE);
    const Value empty(InstanceRef(), T::TYPE_REFERENCE);
    EXPECT_EQ(0, one.compare(same));
    EXPECT_EQ(0, one.compare(sameKeys));
    EXPECT_EQ(UNORDERED, one.compare(other));
    EXPECT_EQ(-1, empty.compare(one));
    EXPECT_EQ(1, one.compare(empty));
    EXPECT_TRUE(one == same);
    EXPECT_TRUE(one == sameKeys);
    EXPECT_FALSE(one == other);
    EXPECT_FALSE(one == empty);
    EXPECT_FALSE(empty == one);
    EXPECT_TRUE(empty == Value(InstanceRef(), T::TYPE_REFERENCE));
}

TEST_F(ValueReferenceTest, TextIsTheMarshalledString)
{
    const InstanceRef d = disk(3);
    const Value ref(d, T::TYPE_REFERENCE);
    EXPECT_EQ(com::vantor::pelk::tirsa::serial::Element(*d, true).marshal(), ref.toString());
    EXPECT_EQ("{[" + ref.toString() + "]}", Value(d, T::TYPE_REFERENCE_ARRAY).toString());
    // A sparse instance gives its reduced form.
    const PropertySet props = dynamic_cast<tirsatest::FixtureInstance&>(*d.get()).properties();
    const InstanceRef sparse(
        new tirsatest::FixtureInstance(session.get(), classes::disk(), props, true));
    EXPECT_EQ(sparse->marshal(false), Value(sparse, T::TYPE_REFERENCE).toString());
    EXPECT_NE(sparse->marshal(true), Value(sparse, T::TYPE_REFERENCE).toString());
    // A reference to nothing has no text.
    EXPECT_THROW(Value(InstanceRef(), T::TYPE_REFERENCE).toString(),
                 com::vantor::pelk::bexl::sys::system_error);
}
