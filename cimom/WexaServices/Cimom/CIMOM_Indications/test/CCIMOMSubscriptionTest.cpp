// The subscription table of a class node: counted subscriptions at class
// and instance level, notifying, and removing a subscriber with the
// filters it leaves behind.
#include <gtest/gtest.h>

#include "CCIMOMCreationIndicationFilter.h"
#include "CCIMOMDestructionIndicationFilter.h"
#include "CCIMOMEnterAssociationIndicationFilter.h"
#include "CCIMOMSubscription.h"
#include "LegacyTestSupport.h"

using namespace legacytest;

namespace {

typedef WXNSmrPtr<CCIMOMIndicationFilter> Filter;
typedef std::vector<std::string> Got;

Filter creation()
{
    return Filter(new CCIMOMCreationIndicationFilter());
}
Filter destruction()
{
    return Filter(new CCIMOMDestructionIndicationFilter());
}
Filter enterAssociation()
{
    return Filter(
        new CCIMOMEnterAssociationIndicationFilter(node("Vx_Element"), "", node("Vx_Port"), ""));
}

const WXNSmrPtr<IWexaValue> CLASS_LEVEL;

WXNSmrPtr<IWexaValue> disk(const char* name)
{
    return ref(path("Vx_Disk", name));
}

WXNSmrPtr<CCIMOMIndicationFilterList> entry(CCIMOMSubscription& table, const char* diskName)
{
    WXNSmrPtr<CCIMOMIndicationFilterList> list;
    table.getInstanceMapList()->find(CCIMOMSubscription::instanceKey(path("Vx_Disk", diskName)),
                                     list);
    return list;
}

// The reference counts of a list's maps, map by map.
std::vector<std::vector<uint32_t> > counts(WXNSmrPtr<CCIMOMIndicationFilterList> list)
{
    std::vector<std::vector<uint32_t> > out;
    if (list.IsNull())
        return out;
    WXNValSlistIterator<WXNSmrPtr<CCIMOMFilterSubscriberMap> > maps(
        *list->getFilterSubscriberMapList());
    while (maps()) {
        out.emplace_back();
        WXNValSlistIterator<WXNSmrPtr<CCIMOMSubscriberRecord> > records(
            *maps.key()->getSubscriberList());
        while (records())
            out.back().push_back(records.key()->getReferenceCount());
    }
    return out;
}

typedef std::vector<std::vector<uint32_t> > Counts;

const IWexaIndication::IndicationType CREATE = IWexaIndication::IndicationCreation;
const IWexaIndication::IndicationType DESTROY = IWexaIndication::IndicationDestruction;

}  // namespace

TEST(LegacySubscription, OneSubscriberCountedTwiceOnAnInstance)
{
    CCIMOMSubscription table(10);
    WXNSmrPtr<CSubscriber> s = subscriber("h1");
    table.subscribe(creation(), s, disk("d1"));
    table.subscribe(creation(), s, disk("d1"));
    EXPECT_EQ(1u, table.getInstanceMapList()->entries());
    EXPECT_EQ(Counts({{2}}), counts(entry(table, "d1")));
    EXPECT_TRUE(table.getClassMapList()->getFilterSubscriberMapList()->isEmpty());

    EXPECT_TRUE(table.unsubscribe(creation(), s, disk("d1")));
    EXPECT_EQ(Counts({{1}}), counts(entry(table, "d1")));
    WXNSmrPtr<CCIMOMIndicationFilterList> list = entry(table, "d1");
    EXPECT_TRUE(table.unsubscribe(creation(), s, disk("d1")));
    EXPECT_TRUE(table.getInstanceMapList()->isEmpty());
    // Emptied by unsubscribe: the list forgets its instance.
    EXPECT_TRUE(list->getInstanceName().IsNull());
    EXPECT_FALSE(table.unsubscribe(creation(), s, disk("d1")));
}

TEST(LegacySubscription, MapsPerDistinctFilterRecordsPerSubscriberObject)
{
    CCIMOMSubscription table(10);
    WXNSmrPtr<CSubscriber> a = subscriber("h1");
    WXNSmrPtr<CSubscriber> b = subscriber("h1");  // same identity, another object
    table.subscribe(creation(), a, CLASS_LEVEL);
    table.subscribe(creation(), b, CLASS_LEVEL);
    table.subscribe(destruction(), a, text("Vx_Disk"));  // not a reference: class level
    table.subscribe(creation(), a, CLASS_LEVEL);
    EXPECT_EQ(Counts({{2, 1}, {1}}), counts(table.getClassMapList()));
    EXPECT_TRUE(table.getInstanceMapList()->isEmpty());
    EXPECT_TRUE(table.getClassMapList()->getInstanceName().IsNull());
}

TEST(LegacySubscription, UnsubscribingWhatWasNotSubscribed)
{
    CCIMOMSubscription table(10);
    WXNSmrPtr<CSubscriber> a = subscriber("h1");
    WXNSmrPtr<CSubscriber> stranger = subscriber("h2", 7);
    table.subscribe(creation(), a, disk("d1"));
    const size_t before = indtest::serverLog().lines().size();

    // Another filter, another instance: false and silent.
    EXPECT_FALSE(table.unsubscribe(destruction(), a, disk("d1")));
    EXPECT_FALSE(table.unsubscribe(creation(), a, disk("d2")));
    EXPECT_EQ(before, indtest::serverLog().lines().size());

    // The right filter but no record of this subscriber: false and logged.
    EXPECT_FALSE(table.unsubscribe(creation(), stranger, disk("d1")));
    auto lines = indtest::serverLog().withText(
        "Subscriber h2:5990:7 unsubscribed to filter not subscribed to.");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("CIMOM", lines[0].source);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_ERROR, lines[0].severity);
    EXPECT_EQ(Counts({{1}}), counts(entry(table, "d1")));
}

TEST(LegacySubscription, RemovingASubscriberHandsBackTheEmptiedFilters)
{
    CCIMOMSubscription table(10);
    WXNSmrPtr<CSubscriber> gone = subscriber("h1", 1);
    WXNSmrPtr<CSubscriber> stays = subscriber("h1", 2);
    for (int i = 0; i < 3; ++i)
        table.subscribe(creation(), gone, disk("d1"));
    table.subscribe(destruction(), gone, CLASS_LEVEL);
    table.subscribe(creation(), gone, CLASS_LEVEL);
    table.subscribe(creation(), stays, CLASS_LEVEL);
    table.subscribe(destruction(), gone, disk("d2"));
    table.subscribe(destruction(), stays, disk("d2"));
    WXNSmrPtr<CCIMOMIndicationFilterList> d1 = entry(table, "d1");

    WXNSmrPtr<CCIMOMDeletedFilterRecord::List> deleted(new CCIMOMDeletedFilterRecord::List());
    table.removeSubscriber(*gone->getSubscriberID(), deleted);

    // Class level first (a null name), then the instance d1 (count 3, at once).
    ASSERT_EQ(2u, deleted->entries());
    EXPECT_TRUE(deleted->at(0)->getInstanceName().IsNull());
    EXPECT_EQ(CCIMOMIndicationFilter::FilterDestroy,
              deleted->at(0)->getFilter()->getIndicationFilter()->getFilterType());
    EXPECT_FALSE(deleted->at(0)->getFilter()->hasSubscribers());
    ASSERT_FALSE(deleted->at(1)->getInstanceName().IsNull());
    EXPECT_STREQ(path("Vx_Disk", "d1")->toString().data(),
                 deleted->at(1)->getInstanceName()->toString().data());

    EXPECT_EQ(Counts({{1}}), counts(table.getClassMapList()));
    EXPECT_TRUE(entry(table, "d1").IsNull());
    EXPECT_EQ(Counts({{1}}), counts(entry(table, "d2")));
    // Emptied by removeSubscriber: the list keeps its instance.
    EXPECT_FALSE(d1->getInstanceName().IsNull());
}

TEST(LegacySubscription, NotifyingTypesTheIndicationAfterTheFilter)
{
    CCIMOMSubscription table(10);
    WXNSmrPtr<CSubscriber> s = subscriber("h1");
    WXNSmrPtr<CSubscriber> t = subscriber("h2");
    table.subscribe(creation(), s, CLASS_LEVEL);
    table.subscribe(enterAssociation(), t, CLASS_LEVEL);
    table.subscribe(enterAssociation(), s, CLASS_LEVEL);

    WXNSmrPtr<IWexaIndication> created =
        indication(CREATE, association("Vx_Link", path("Vx_Disk", "d1"), path("Vx_Port", "p1")));
    table.notify(created, false);
    EXPECT_EQ(Got({"8:Vx_Link", "128:Vx_Link"}), drained(s));
    EXPECT_EQ(Got({"128:Vx_Link"}), drained(t));

    // A creation map passes any type on, unchanged; the association map
    // wants creations only.
    table.notify(indication(IWexaIndication::IndicationChange, instance("Vx_Disk", "d1")), false);
    EXPECT_EQ(Got({"1:Vx_Disk"}), drained(s));
    EXPECT_EQ(Got(), drained(t));
}

TEST(LegacySubscription, TheDeliveredIndicationCarriesTheIncomingData)
{
    CCIMOMSubscription table(10);
    WXNSmrPtr<CSubscriber> a = subscriber("h1");
    WXNSmrPtr<CSubscriber> b = subscriber("h2");
    table.subscribe(creation(), a, CLASS_LEVEL);
    table.subscribe(creation(), b, CLASS_LEVEL);
    WXNSmrPtr<IWexaIndication> in = indication(CREATE, instance("Vx_Disk", "d1"));
    table.notify(in, false);
    WXNSmrPtr<CSubscriber::IndicationList> got = a->getIndications();
    WXNSmrPtr<CSubscriber::IndicationList> other = b->getIndications();
    ASSERT_FALSE(got.IsNull());
    ASSERT_FALSE(other.IsNull());
    WXNSmrPtr<IWexaIndication> out = got->first();
    EXPECT_NE(in.Get(), out.Get());
    EXPECT_EQ(out.Get(), other->first().Get());  // one object for the map
    EXPECT_EQ(in->getObject().Get(), out->getObject().Get());
    EXPECT_EQ(in->getChangedProperties().Get(), out->getChangedProperties().Get());
    EXPECT_EQ(IWexaIndication::IndicationInstance, out->getIndicationIntent());
    EXPECT_FALSE(out->isBellwether());
    EXPECT_TRUE(out->getIndicationClassList().IsNull());
}

TEST(LegacySubscription, ADestroyedInstanceIsForgottenAfterItsLastIndication)
{
    CCIMOMSubscription table(10);
    WXNSmrPtr<CSubscriber> s = subscriber("h1");
    table.subscribe(destruction(), s, disk("d1"));
    table.subscribe(creation(), s, disk("d2"));
    table.notify(indication(IWexaIndication::IndicationChange, instance("Vx_Disk", "d1")), false);
    EXPECT_EQ(Got({"1:Vx_Disk"}), drained(s));
    EXPECT_FALSE(entry(table, "d1").IsNull());

    table.notify(indication(DESTROY, instance("Vx_Disk", "d1")), false);
    EXPECT_EQ(Got({"16:Vx_Disk"}), drained(s));
    EXPECT_TRUE(entry(table, "d1").IsNull());
    EXPECT_FALSE(entry(table, "d2").IsNull());
    table.notify(indication(DESTROY, instance("Vx_Disk", "d1")), false);
    EXPECT_EQ(Got(), drained(s));
}

TEST(LegacySubscription, AnAssociationReachesBothEndsAndDropsNeither)
{
    CCIMOMSubscription table(1536);
    WXNSmrPtr<CSubscriber> s = subscriber("h1");
    table.subscribe(destruction(), s, disk("d1"));
    table.subscribe(destruction(), s, ref(path("Vx_Port", "p1")));
    WXNSmrPtr<IWexaIndication> removed =
        indication(DESTROY, association("Vx_Link", path("Vx_Disk", "d1"), path("Vx_Port", "p1")));
    table.notify(removed, true);
    EXPECT_EQ(Got({"16:Vx_Link", "16:Vx_Link"}), drained(s));
    EXPECT_EQ(2u, table.getInstanceMapList()->entries());
}

TEST(LegacySubscription, SubscriptionsWithoutFilterAreCountedAndNeverMatched)
{
    CCIMOMSubscription table(10);
    WXNSmrPtr<CSubscriber> s = subscriber("h1");
    table.subscribe(Filter(), s, CLASS_LEVEL);
    table.subscribe(Filter(), s, CLASS_LEVEL);
    table.subscribe(creation(), s, CLASS_LEVEL);
    EXPECT_EQ(Counts({{2}, {1}}), counts(table.getClassMapList()));
    table.notify(indication(CREATE, instance("Vx_Disk", "d1")), false);
    EXPECT_EQ(Got({"8:Vx_Disk"}), drained(s));
    EXPECT_TRUE(table.unsubscribe(Filter(), s, CLASS_LEVEL));
    EXPECT_EQ(Counts({{1}, {1}}), counts(table.getClassMapList()));
}
