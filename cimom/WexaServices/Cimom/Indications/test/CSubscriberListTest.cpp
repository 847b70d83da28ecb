// Subscriber table entries and lists: which indications an entry queues on
// its subscriber, and how a list is walked, searched and edited.
#include <gtest/gtest.h>

#include <vector>

#include "CSubscriberList.h"
#include "CSubscriberTableEntry.h"
#include "CWexaSubscriptionFilter.h"
#include "IndicationsTestSupport.h"

namespace {

using namespace indtest;
typedef IWexaIndication I;

// Records a subscription: every change of the types, or, with names, only
// those whose changed items meet the names.
void subscribe(CSubscriberTableEntry& entry, I::IndicationType types,
               const std::vector<const char*>& filterNames)
{
    WXNSmrPtr<IWexaSubscriptionFilter> filter;
    if (!filterNames.empty()) {
        filter = new CWexaSubscriptionFilter();
        for (const char* name : filterNames)
            filter->addFilter(name);
    }
    entry.getIndicationFilterProcessor().subscribe(
        types, filter, WXNSmrPtr<IWexaSubscriptionFilter>(new CWexaSubscriptionFilter()), nullptr);
}

size_t queued(const WXNSmrPtr<CSubscriber>& s)
{
    WXNSmrPtr<CSubscriber::IndicationList> taken = s->getIndications();
    return taken.IsNull() ? 0 : taken->entries();
}

WXNSmrPtr<IWexaObject> plainObject()
{
    TestObject* object = new TestObject();
    WXNSmrPtr<IWexaObject> held(object);
    object->add("Name", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("Disk"))));
    object->add("Other", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("Pool"))));
    return held;
}

TEST(CSubscriberTableEntry, QueuesWhatTheSubscriptionWants)
{
    WXNSmrPtr<IWexaObject> diskPool = association("Disk", "Pool");
    struct Case {
        const char* name;
        WXNSmrPtr<IWexaIndication> indication;
        I::IndicationType subscribedTypes;
        std::vector<const char*> filterNames;
        bool wanted;
    } cases[] = {
        {"change A,B, filter B", indication(I::IndicationChange, nullptr, names({"A", "B"})),
         I::IndicationChange, {"B"}, true},
        {"change A,B, filter A", indication(I::IndicationChange, nullptr, names({"A", "B"})),
         I::IndicationChange, {"A"}, true},
        {"change A,B, filter C", indication(I::IndicationChange, nullptr, names({"A", "B"})),
         I::IndicationChange, {"C"}, false},
        {"change without a list, filter A", indication(I::IndicationChange), I::IndicationChange,
         {"A"}, false},
        {"change without a list, every change", indication(I::IndicationChange),
         I::IndicationChange, {}, true},
        {"change of an association is filtered by its changes, not its classes",
         indication(I::IndicationChange, diskPool, names({"X"})), I::IndicationChange, {"Disk"},
         false},
        {"creation of Disk-Pool, filter Disk", indication(I::IndicationCreation, diskPool),
         I::IndicationCreation, {"Disk"}, true},
        {"creation of Disk-Pool, filter Pool", indication(I::IndicationCreation, diskPool),
         I::IndicationCreation, {"Pool"}, true},
        {"creation of Disk-Pool, filter Volume", indication(I::IndicationCreation, diskPool),
         I::IndicationCreation, {"Volume"}, false},
        {"creation of a plain object, filter Disk",
         indication(I::IndicationCreation, plainObject()), I::IndicationCreation, {"Disk"}, false},
        {"creation of a plain object, every creation",
         indication(I::IndicationCreation, plainObject()), I::IndicationCreation, {}, true},
        {"creation without an object, every creation", indication(I::IndicationCreation),
         I::IndicationCreation, {}, true},
        {"addition of Disk-Pool, filter Pool", indication(I::IndicationAddition, diskPool),
         I::IndicationAddition, {"Pool"}, true},
        {"removal of Disk-Pool, filter Disk", indication(I::IndicationRemoval, diskPool),
         I::IndicationRemoval, {"Disk"}, true},
        {"destruction of Disk-Pool, filter Pool", indication(I::IndicationDestruction, diskPool),
         I::IndicationDestruction, {"Pool"}, true},
        {"entered Disk-Pool, filter Disk", indication(I::IndicationEnterRelationship, diskPool),
         I::IndicationEnterRelationship, {"Disk"}, true},
        {"left Disk-Pool, filter Volume", indication(I::IndicationLeaveRelationship, diskPool),
         I::IndicationLeaveRelationship, {"Volume"}, false},
        {"change while only creations are subscribed",
         indication(I::IndicationChange, nullptr, names({"A"})), I::IndicationCreation, {},
         false},
        {"nothing subscribed", indication(I::IndicationCreation, diskPool),
         I::IndicationInvalid, {}, false},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<CSubscriber> s = subscriber(subscriberID("h", "80", 1));
        CSubscriberTableEntry entry(s, false);
        if (c.subscribedTypes != I::IndicationInvalid)
            subscribe(entry, c.subscribedTypes, c.filterNames);
        EXPECT_TRUE(entry.notify(c.indication)) << c.name;
        EXPECT_EQ(c.wanted ? 1u : 0u, queued(s)) << c.name;
    }
}

TEST(CSubscriberTableEntry, KeepsWhatItWasMadeWith)
{
    WXNSmrPtr<CSubscriber> s = subscriber(subscriberID("h", "80", 1));
    CSubscriberTableEntry byClass(s, true);
    CSubscriberTableEntry byInstance(s, false);
    EXPECT_TRUE(byClass.isClassBased());
    EXPECT_FALSE(byInstance.isClassBased());
    EXPECT_TRUE(byClass.getSubscriber() == s);
    EXPECT_FALSE(byClass.getIndicationFilterProcessor().willTriggerNotification());
}

struct ListFixture : public ::testing::Test {
    WXNSmrPtr<CSubscriberTableEntry> add(WXNSmrPtr<CSubscriber> s)
    {
        WXNSmrPtr<CSubscriberTableEntry> entry(new CSubscriberTableEntry(s, false));
        subscribe(*entry, I::IndicationChange, {});
        list.addEntry(entry);
        return entry;
    }

    CSubscriberList list{pathOf("Disk")};
};

TEST_F(ListFixture, NotifyOffersEveryEntryAndReportsAnyFailure)
{
    // An entry without a subscriber cannot take what it wants.
    WXNSmrPtr<CSubscriberTableEntry> broken(new CSubscriberTableEntry(nullptr, false));
    subscribe(*broken, I::IndicationChange, {});
    list.addEntry(broken);
    WXNSmrPtr<CSubscriber> second = subscriber(subscriberID("h", "80", 2));
    WXNSmrPtr<CSubscriber> third = subscriber(subscriberID("h", "80", 3));
    add(second);
    add(third);

    serverLog();
    EXPECT_FALSE(list.notify(indication(I::IndicationChange)));
    EXPECT_EQ(1u, queued(second));
    EXPECT_EQ(1u, queued(third));

    list.getList().removeFirst();
    EXPECT_TRUE(list.notify(indication(I::IndicationChange)));
    EXPECT_EQ(1u, queued(second));
    EXPECT_EQ(1u, queued(third));
}

TEST_F(ListFixture, LookupMatchesTheWholeIdentityAndFindsTheFirst)
{
    WXNSmrPtr<CSubscriber> s = subscriber(subscriberID("Host", "80", 1));
    WXNSmrPtr<CSubscriberTableEntry> first = add(s);
    WXNSmrPtr<CSubscriberTableEntry> duplicate = add(s);
    WXNSmrPtr<CSubscriberTableEntry> other = add(subscriber(subscriberID("Host", "80", 2)));
    EXPECT_EQ(3u, list.getList().entries());

    struct Case {
        const char* name;
        CSubscriberID id;
        CSubscriberTableEntry* expected;
    } cases[] = {
        {"same identity", CSubscriberID("Host", "80", 1), first.Get()},
        {"host in other case", CSubscriberID("hOST", "80", 1), first.Get()},
        {"second session", CSubscriberID("host", "80", 2), other.Get()},
        {"unknown session", CSubscriberID("Host", "80", 3), nullptr},
        {"other port", CSubscriberID("Host", "81", 1), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, list.lookup(c.id).Get()) << c.name;
}

TEST_F(ListFixture, RemoveEntryTakesOutOneEntryOfThatSubscriber)
{
    WXNSmrPtr<CSubscriber> s = subscriber(subscriberID("h", "80", 1));
    WXNSmrPtr<CSubscriberTableEntry> first = add(s);
    WXNSmrPtr<CSubscriberTableEntry> duplicate = add(s);
    WXNSmrPtr<CSubscriberTableEntry> other = add(subscriber(subscriberID("h", "80", 2)));

    // A subscriber without an entry changes nothing, even on the same endpoint.
    list.removeEntry(*subscriber(subscriberID("h", "80", 9)));
    ASSERT_EQ(3u, list.getList().entries());

    // A different object with the same identity stands for the subscriber.
    list.removeEntry(*subscriber(subscriberID("H", "80", 1)));
    ASSERT_EQ(2u, list.getList().entries());
    EXPECT_TRUE(list.getList().at(0) == duplicate);
    EXPECT_TRUE(list.getList().at(1) == other);

    list.removeEntry(*s);
    list.removeEntry(*other->getSubscriber());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.getInstanceName().IsNull());
    EXPECT_STREQ("Disk", list.getInstanceName()->getClassname().data());
}

}  // namespace
