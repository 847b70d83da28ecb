#include <gtest/gtest.h>

#include <memory>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;
using api::Type;
using api::Value;

const tirsatest::Failure END{true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
                             "Attempt to iterate beyond end of collection."};

class InstanceVectorCollectorTest : public ::testing::Test {
protected:
    api::SessionRef session = tirsatest::FixtureSession::standard();

    api::InstanceRef disk(uint32_t id)
    {
        return tirsatest::makeInstance(*session, tirsatest::classes::disk(),
                                       {{"Id", Value(id, Type::TYPE_UINT32)},
                                        {"System", Value("s", Type::TYPE_STRING)}});
    }
};

std::vector<const api::Instance*> readAll(api::InstanceIterator& it)
{
    std::vector<const api::Instance*> out;
    while (it.hasNext())
        out.push_back(it.next().get());
    return out;
}

TEST_F(InstanceVectorCollectorTest, NothingCollectedIsAnEmptyIterator)
{
    meta::InstanceVectorCollectorIterator it;
    it.setBegin();
    EXPECT_FALSE(it.hasNext());
    tirsatest::expectFailure([&] { it.next(); }, END);
    const meta::InstanceVectorCollectorIterator& read_only = it;
    tirsatest::expectFailure([&] { read_only.next(); }, END);
}

TEST_F(InstanceVectorCollectorTest, HandsOutWhatItReceivedInOrderAndRewinds)
{
    const api::InstanceRef a = disk(1), b = disk(2);
    CI_AutoPtr_U<api::InstanceIterator> owner(new meta::InstanceVectorCollectorIterator);
    auto& it = static_cast<meta::InstanceVectorCollectorIterator&>(*owner);
    api::InstanceCollector& sink = it.getCollector();
    EXPECT_TRUE(sink.add(a));
    sink += b;
    EXPECT_TRUE(sink.add(a));
    EXPECT_TRUE(sink.add(api::InstanceRef()));
    it.setBegin();
    const std::vector<const api::Instance*> expected{a.get(), b.get(), a.get(), nullptr};
    EXPECT_EQ(expected, readAll(it));
    tirsatest::expectFailure([&] { it.next(); }, END);
    it.setBegin();
    EXPECT_EQ(expected, readAll(it));
    EXPECT_EQ(3u, a->refCount(true));
    EXPECT_EQ(4u, it.getVector().size());

    // Adding after setBegin is harmless: the index reaches the new one.
    it.getCollector().add(b);
    EXPECT_EQ(b.get(), it.next().get());
}

TEST_F(InstanceVectorCollectorTest, InstancesOutliveTheIterator)
{
    api::InstanceRef kept;
    {
        std::unique_ptr<meta::InstanceVectorCollectorIterator> it(
            new meta::InstanceVectorCollectorIterator);
        it->getCollector() += disk(5);
        it->setBegin();
        kept = it->next();
        EXPECT_EQ(2u, kept->refCount(true));
    }
    EXPECT_EQ(1u, kept->refCount(true));
    EXPECT_EQ(Value(5u, Type::TYPE_UINT32), kept->getProperty("Id").getValue());
}

TEST_F(InstanceVectorCollectorTest, CollectorAloneKeepsItsVector)
{
    meta::InstanceVectorCollector coll;
    const api::InstanceRef a = disk(1);
    coll += a;
    coll += a;
    ASSERT_EQ(2u, coll.getVector().size());
    EXPECT_EQ(a.get(), coll.getVector()[1].get());
}

}  // namespace
