// ExecQuery: its starting state and the bound it gives its result stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CollectionTestSupport.h"
#include "ExecQueryOperationBase.h"
#include "PulledOperationTestSupport.h"

namespace {

using namespace pulltest;

typedef WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > Writer;

TEST(ExecQueryOperationBaseTest, StartsNamedWithAnEmptyQuery)
{
    WXNSmrPtr<WexaOperationBase> op = makeOperation<ExecQueryOperationBase>(nullptr, 0u);
    auto* query = dynamic_cast<IExecQueryOperation*>(op.Get());
    EXPECT_TRUE(query->getOperationName() == "ExecQuery");
    EXPECT_TRUE(query->getFilterQueryLanguage() == "");
    EXPECT_TRUE(query->getFilterQuery() == "");
    EXPECT_TRUE(query->getFilterMap().IsNull());
    EXPECT_EQ(op->getErrorCode(), 0);
    EXPECT_TRUE(dynamic_cast<IPullOperation*>(op.Get()) == nullptr) << "no pulled parameters";

    auto* base = dynamic_cast<ExecQueryOperationBase*>(op.Get());
    base->setFilterQueryLanguage("WQL");
    base->setFilterQuery("SELECT * FROM X");
    EXPECT_TRUE(query->getFilterQueryLanguage() == "WQL");
    EXPECT_TRUE(query->getFilterQuery() == "SELECT * FROM X");
}

TEST(ExecQueryOperationBaseTest, ABoundLimitsTheInstancesWaitingUnread)
{
    actest::Watchdog watchdog("bounded ExecQuery");
    WXNSmrPtr<WexaOperationBase> op = makeOperation<ExecQueryOperationBase>(nullptr, 2u);
    auto* query = dynamic_cast<IExecQueryOperation*>(op.Get());
    Writer writer = query->getResponse();
    query->allowComplete();

    std::atomic<int> added(0);
    std::thread producer([&writer, &added] {
        for (int i = 0; i < 3; ++i) {
            writer->add(makeObject(i), true);
            ++added;
        }
        writer->Close();
    });
    while (added.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Only a late third addition could break this; it never fails falsely.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(added.load(), 2) << "the third instance waits for the reader";

    ASSERT_TRUE(query->hasNext());
    EXPECT_EQ(idOf(query->next()), 0);
    producer.join();
    EXPECT_EQ(added.load(), 3);
    for (int expected = 1; expected < 3; ++expected) {
        ASSERT_TRUE(query->hasNext());
        EXPECT_EQ(idOf(query->next()), expected);
    }
    EXPECT_FALSE(query->hasNext());
}

}  // namespace
