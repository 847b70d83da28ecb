// A collector over a multi-response writer: each add reaches the collection
// at once and in order; releasing the collector and the writer completes the
// collection; a collection that takes no more input makes add throw the
// collection's exception, which ends the provider call that added.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "IProvider.h"
#include "MultiResponseCollection.h"
#include "MultiResponseCollector.h"
#include "MultiResponseWriter.h"
#include "WXNString.h"
#include "WexaBaseException.h"
#include "../../../ProviderUtilities/test/WxnObjectTestSupport.h"

namespace {

typedef qumo::MultiResponseCollection<WXNString> Collection;
typedef WXNSmrPtr<Collection> CollectionPtr;
typedef WXNSmrPtr<qumo::IMultiResponse<WXNString> > ResponsePtr;

ResponsePtr writerOver(const CollectionPtr& collection)
{
    return ResponsePtr(new qumo::MultiResponseWriter<WXNString>(collection));
}

// What a provider's collector form does: push each name, then return.
void provide(IStringCollector& results, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        results.add(WXNString(name.c_str()));
}

std::vector<std::string> drain(const CollectionPtr& collection)
{
    std::vector<std::string> items;
    while (collection->hasNext())
        items.push_back(str(collection->next()));
    return items;
}

TEST(MultiResponseCollector, ResultsReachTheCollectionInOrderAndReleaseCompletesIt)
{
    CollectionPtr collection = Collection::newCollection(0, -1);
    {
        ResponsePtr writer = writerOver(collection);
        qumo::MultiResponseCollector<WXNString> collector(writer);
        collection->allowComplete();
        provide(collector, {"CIM_A", "CIM_B", "CIM_C"});
        EXPECT_FALSE(collection->isComplete()) << "the writer is still registered";
    }
    EXPECT_TRUE(collection->isComplete());
    EXPECT_EQ((std::vector<std::string>{"CIM_A", "CIM_B", "CIM_C"}), drain(collection));
    EXPECT_EQ(0, collection->getErrorCode());
}

TEST(MultiResponseCollector, AnErrorBeforeTheFirstResultEndsTheProviderCall)
{
    CollectionPtr collection = Collection::newCollection(0, -1);
    ResponsePtr writer = writerOver(collection);
    qumo::MultiResponseCollector<WXNString> collector(writer);
    collection->allowComplete();
    writer->setErrorCode(0);
    EXPECT_EQ(0, collection->getErrorCode()) << "0 records nothing";
    writer->setErrorCode(7);
    writer->setErrorCode(1);
    EXPECT_EQ(7, collection->getErrorCode()) << "the first status wins";
    EXPECT_TRUE(collection->isComplete());
    try {
        provide(collector, {"CIM_A", "CIM_B"});
        FAIL() << "the provider must be stopped";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(7, e.getCode());
        EXPECT_EQ("MultiResponseCollection::add", str(e.getWhere()));
        EXPECT_EQ("An error has occurred with this collection; no further input can be accepted.",
                  str(e.getMessage()));
    }
    EXPECT_FALSE(collection->hasNext());
    EXPECT_FALSE(writer->add("CIM_X", false)) << "without throwOnAbort a refusal answers false";
}

TEST(MultiResponseCollector, AnErrorAfterTheFirstResultIsKeptButNotReported)
{
    CollectionPtr collection = Collection::newCollection(0, -1);
    {
        ResponsePtr writer = writerOver(collection);
        qumo::MultiResponseCollector<WXNString> collector(writer);
        collection->allowComplete();
        provide(collector, {"CIM_A"});
        writer->setErrorCode(5);
        provide(collector, {"CIM_B"});
    }
    EXPECT_EQ(0, collection->getErrorCode());
    EXPECT_EQ((std::vector<std::string>{"CIM_A", "CIM_B"}), drain(collection));
}

TEST(MultiResponseCollector, TheCollectionsOwnRulesHold)
{
    CollectionPtr collection = Collection::newCollection(0, -1);
    collection->allowComplete();
    EXPECT_TRUE(collection->isComplete()) << "no writer ever registered";
    EXPECT_FALSE(collection->hasNext()) << "complete and empty: no wait";

    struct Case {
        const char* name;
        void (*call)(const CollectionPtr&);
        const char* where;
        const char* message;
    } cases[] = {
        {"second allowComplete", [](const CollectionPtr& c) { c->allowComplete(); },
         "MultiResponseCollection::allowComplete", "allowComplete() may only be called once."},
        {"writer after completion", [](const CollectionPtr& c) { writerOver(c); },
         "MultiResponseCollection::registerWriter",
         "Writers may be registered only while collection is incomplete."},
        {"add without writers", [](const CollectionPtr& c) { c->add("CIM_A", true); },
         "MultiResponseCollection::add",
         "Addition of elements not permitted if no writers are registered."},
        {"next when empty", [](const CollectionPtr& c) { c->next(); },
         "MultiResponseCollection::next", "no more items."},
    };
    for (const Case& c : cases) {
        try {
            c.call(collection);
            ADD_FAILURE() << c.name << " must throw";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(c.where, str(e.getWhere())) << c.name;
            EXPECT_EQ(c.message, str(e.getMessage())) << c.name;
            EXPECT_EQ(0, e.getCode()) << c.name;
        }
    }
    EXPECT_FALSE(collection->add("CIM_A", false));
}

TEST(MultiResponseCollector, ABoundedCollectionHoldsBackTheProducerUntilTheReaderTakes)
{
    CollectionPtr collection = Collection::newCollection(1, -1);
    ResponsePtr writer = writerOver(collection);
    collection->allowComplete();
    std::thread producer([&writer] {
        qumo::MultiResponseCollector<WXNString> collector(writer);
        provide(collector, {"CIM_A", "CIM_B", "CIM_C"});
        writer->Close();
    });
    std::vector<std::string> items = drain(collection);
    producer.join();
    EXPECT_EQ((std::vector<std::string>{"CIM_A", "CIM_B", "CIM_C"}), items);
}

}  // namespace
