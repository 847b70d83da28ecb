// One observer's registrations on one object: unfiltered counts and
// per-type property filters, the differences reported to the layer below,
// delivery decisions and the subscription that pairs it with a subscriber.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "CNotificationSubscription.h"
#include "CWexaIndicationFilterProcessor.h"
#include "CWexaSubscriptionFilter.h"
#include "WexaBaseException.h"
#include "WxnFilterTestSupport.h"

namespace {

typedef IWexaIndication I;

I::IndicationType types(int mask)
{
    return static_cast<I::IndicationType>(mask);
}

const unsigned int kUnwritten = 12345;

TEST(WxnIndicationFilterProcessor, UnfilteredRegistrationsAreCounted)
{
    CWexaIndicationFilterProcessor p;
    EXPECT_FALSE(p.willTriggerNotification());
    unsigned int count = kUnwritten;
    p.subscribe(I::IndicationChange, Filter(), Filter(), &count);
    EXPECT_EQ(1u, count);
    p.subscribe(I::IndicationChange, Filter(), Filter(), &count);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(2u, p.getChangeSubscriptionReferenceCount());
    EXPECT_TRUE(p.notificationNeeded(I::IndicationChange, listOf({})));
    EXPECT_TRUE(p.notificationNeeded(I::IndicationChange, WXNString("anything")));
    EXPECT_FALSE(p.notificationNeeded(I::IndicationAddition, listOf({"x"})));
    EXPECT_TRUE(p.willTriggerChangeNotification());
    EXPECT_TRUE(p.getChangeFilter().IsNull());

    p.unsubscribe(I::IndicationChange, Filter(), Filter(), &count);
    EXPECT_EQ(1u, count);
    p.unsubscribe(I::IndicationChange, Filter(), Filter(), &count);
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(p.notificationNeeded(I::IndicationChange, listOf({})));
    EXPECT_FALSE(p.willTriggerNotification());

    // Nothing left to remove: the count stays and is not reported.
    count = kUnwritten;
    p.unsubscribe(I::IndicationChange, Filter(), Filter(), &count);
    EXPECT_EQ(kUnwritten, count);
    EXPECT_EQ(0u, p.getChangeSubscriptionReferenceCount());
    p.unsubscribe(I::IndicationChange, Filter(), Filter(), nullptr);
    EXPECT_EQ(0u, p.getChangeSubscriptionReferenceCount());
}

TEST(WxnIndicationFilterProcessor, FilteredRegistrationsReportTheirDifferences)
{
    CWexaIndicationFilterProcessor p;
    Filter diff(new CWexaSubscriptionFilter);
    p.subscribe(I::IndicationChange, filterOf({"Size"}), diff, nullptr);
    EXPECT_EQ("Size (1) ", str(diff->toString()));
    Filter diff2(new CWexaSubscriptionFilter);
    p.subscribe(I::IndicationChange, filterOf({"Size"}), diff2, nullptr);
    EXPECT_TRUE(diff2->isEmpty());
    EXPECT_EQ("Size (2) ", str(p.getChangeFilter()->toString()));
    EXPECT_EQ(0u, p.getChangeSubscriptionReferenceCount());

    EXPECT_TRUE(p.notificationNeeded(I::IndicationChange, listOf({"name", "size"})));
    EXPECT_FALSE(p.notificationNeeded(I::IndicationChange, listOf({"name"})));
    EXPECT_FALSE(p.notificationNeeded(I::IndicationChange, listOf({})));
    EXPECT_TRUE(p.notificationNeeded(I::IndicationChange, WXNString("SIZE")));
    EXPECT_FALSE(p.notificationNeeded(I::IndicationRemoval, listOf({"Size"})));

    Filter gone(new CWexaSubscriptionFilter);
    p.unsubscribe(I::IndicationChange, filterOf({"Size"}), gone, nullptr);
    EXPECT_TRUE(gone->isEmpty());
    EXPECT_TRUE(p.willTriggerNotification());
    p.unsubscribe(I::IndicationChange, filterOf({"Size"}), gone, nullptr);
    EXPECT_EQ("Size (1) ", str(gone->toString()));
    EXPECT_TRUE(p.getChangeFilter().IsNull());
    EXPECT_FALSE(p.willTriggerNotification());

    // A filtered deregistration with no filter left is passed over.
    p.unsubscribe(I::IndicationChange, filterOf({"Size"}), gone, nullptr);
    EXPECT_EQ("Size (1) ", str(gone->toString()));
}

TEST(WxnIndicationFilterProcessor, SeveralTypesInOneMask)
{
    CWexaIndicationFilterProcessor p;
    unsigned int count = kUnwritten;
    p.subscribe(types(I::IndicationChange | I::IndicationRemoval), Filter(), Filter(), &count);
    EXPECT_EQ(1u, p.getChangeSubscriptionReferenceCount());
    EXPECT_EQ(1u, p.getRemovalSubscriptionReferenceCount());
    p.subscribe(I::IndicationRemoval, Filter(), Filter(), nullptr);
    p.subscribe(types(I::IndicationChange | I::IndicationRemoval), Filter(), Filter(), &count);
    // The count of the highest type written.
    EXPECT_EQ(3u, count);
    EXPECT_EQ(2u, p.getChangeSubscriptionReferenceCount());

    // One difference collects the names of every type visited.
    Filter diff(new CWexaSubscriptionFilter);
    p.subscribe(types(I::IndicationAddition | I::IndicationLeaveRelationship),
                filterOf({"A"}), diff, nullptr);
    EXPECT_EQ("A (2) ", str(diff->toString()));
    EXPECT_EQ("A (1) ", str(p.getAdditionFilter()->toString()));
    EXPECT_EQ("A (1) ", str(p.getLeaveRelationshipFilter()->toString()));
    EXPECT_TRUE(p.notificationNeeded(types(I::IndicationCreation | I::IndicationAddition),
                                     listOf({"a"})));
}

TEST(WxnIndicationFilterProcessor, EachTypeHasItsOwnSlot)
{
    struct Case {
        I::IndicationType type;
        unsigned int (CWexaIndicationFilterProcessor::*count)() const;
        Filter (CWexaIndicationFilterProcessor::*filter)() const;
        bool (CWexaIndicationFilterProcessor::*trigger)() const;
    } cases[] = {
        {I::IndicationChange, &CWexaIndicationFilterProcessor::getChangeSubscriptionReferenceCount,
         &CWexaIndicationFilterProcessor::getChangeFilter,
         &CWexaIndicationFilterProcessor::willTriggerChangeNotification},
        {I::IndicationAddition,
         &CWexaIndicationFilterProcessor::getAdditionSubscriptionReferenceCount,
         &CWexaIndicationFilterProcessor::getAdditionFilter,
         &CWexaIndicationFilterProcessor::willTriggerAdditionNotification},
        {I::IndicationRemoval, &CWexaIndicationFilterProcessor::getRemovalSubscriptionReferenceCount,
         &CWexaIndicationFilterProcessor::getRemovalFilter,
         &CWexaIndicationFilterProcessor::willTriggerRemovalNotification},
        {I::IndicationCreation,
         &CWexaIndicationFilterProcessor::getCreationSubscriptionReferenceCount,
         &CWexaIndicationFilterProcessor::getCreationFilter,
         &CWexaIndicationFilterProcessor::willTriggerCreationNotification},
        {I::IndicationDestruction,
         &CWexaIndicationFilterProcessor::getDestroySubscriptionReferenceCount,
         &CWexaIndicationFilterProcessor::getDestroyFilter,
         &CWexaIndicationFilterProcessor::willTriggerDestroyNotification},
        {I::IndicationEnterRelationship,
         &CWexaIndicationFilterProcessor::getEnterRelationshipReferenceCount,
         &CWexaIndicationFilterProcessor::getEnterRelationshipFilter,
         &CWexaIndicationFilterProcessor::willTriggerEnterRelationshipNotification},
        {I::IndicationLeaveRelationship,
         &CWexaIndicationFilterProcessor::getLeaveRelationshipReferenceCount,
         &CWexaIndicationFilterProcessor::getLeaveRelationshipFilter,
         &CWexaIndicationFilterProcessor::willTriggerLeaveRelationshipNotification},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CWexaIndicationFilterProcessor p;
        p.subscribe(c.type, Filter(), Filter(), nullptr);
        p.subscribe(c.type, filterOf({"P"}), Filter(), nullptr);
        EXPECT_EQ(1u, (p.*c.count)());
        ASSERT_FALSE((p.*c.filter)().IsNull());
        EXPECT_TRUE((p.*c.filter)()->contains("P"));
        EXPECT_TRUE((p.*c.trigger)());
        for (const Case& other : cases) {
            if (other.type == c.type)
                continue;
            EXPECT_EQ(0u, (p.*other.count)()) << other.type;
            EXPECT_TRUE((p.*other.filter)().IsNull()) << other.type;
            EXPECT_FALSE((p.*other.trigger)()) << other.type;
            EXPECT_FALSE(p.notificationNeeded(other.type, listOf({"P"}))) << other.type;
        }
        EXPECT_TRUE(p.notificationNeeded(c.type, listOf({})));
        p.unsubscribe(c.type, Filter(), Filter(), nullptr);
        EXPECT_FALSE(p.notificationNeeded(c.type, listOf({})));
        EXPECT_TRUE(p.notificationNeeded(c.type, listOf({"p"})));
        p.unsubscribe(c.type, filterOf({"P"}), Filter(), nullptr);
        EXPECT_FALSE(p.willTriggerNotification());
    }
}

TEST(WxnIndicationFilterProcessor, AssociationBitsHaveNoSlot)
{
    CWexaIndicationFilterProcessor p;
    const I::IndicationType unslotted[] = {I::IndicationEnterAssociation,
                                           I::IndicationLeaveAssociation, types(512)};
    for (I::IndicationType t : unslotted) {
        unsigned int count = kUnwritten;
        p.subscribe(t, Filter(), Filter(), &count);
        p.subscribe(t, filterOf({"A"}), Filter(), &count);
        EXPECT_EQ(kUnwritten, count) << t;
        EXPECT_FALSE(p.notificationNeeded(t, listOf({"A"}))) << t;
        EXPECT_FALSE(p.willTriggerNotification()) << t;
    }
}

TEST(WxnIndicationFilterProcessor, EmptyFilterTriggersNothing)
{
    CWexaIndicationFilterProcessor p;
    Filter diff(new CWexaSubscriptionFilter);
    p.subscribe(I::IndicationChange, filterOf({}), diff, nullptr);
    EXPECT_FALSE(p.getChangeFilter().IsNull());
    EXPECT_TRUE(diff->isEmpty());
    EXPECT_FALSE(p.willTriggerChangeNotification());
    EXPECT_FALSE(p.willTriggerNotification());
    EXPECT_FALSE(p.notificationNeeded(I::IndicationChange, listOf({"A"})));
}

TEST(WxnIndicationFilterProcessor, FullConstructorSharesFiltersAndComparesNameSets)
{
    Filter change = filterOf({"A"});
    Filter others[6];
    for (Filter& f : others)
        f = filterOf({});
    CWexaIndicationFilterProcessor p(types(I::IndicationChange | I::IndicationAddition), change,
                                     others[0], others[1], others[2], others[3], others[4],
                                     others[5]);
    EXPECT_EQ(types(3), p.getIndicationMask());
    EXPECT_EQ(change.Get(), p.getChangeFilter().Get());
    EXPECT_EQ(0u, p.getChangeSubscriptionReferenceCount());
    EXPECT_TRUE(p.notificationNeeded(I::IndicationChange, listOf({"a"})));
    // Registrations do not change the mask.
    p.subscribe(I::IndicationRemoval, Filter(), Filter(), nullptr);
    EXPECT_EQ(types(3), p.getIndicationMask());

    CWexaIndicationFilterProcessor same(types(3), filterOf({"a", "a"}), filterOf({}), filterOf({}),
                                        filterOf({}), filterOf({}), filterOf({}), filterOf({}));
    EXPECT_TRUE(p == same) << "counts and case do not count";
    CWexaIndicationFilterProcessor otherMask(types(1), filterOf({"A"}), filterOf({}), filterOf({}),
                                             filterOf({}), filterOf({}), filterOf({}),
                                             filterOf({}));
    EXPECT_FALSE(p == otherMask);
    CWexaIndicationFilterProcessor otherNames(types(3), filterOf({"A"}), filterOf({}),
                                              filterOf({}), filterOf({}), filterOf({}),
                                              filterOf({"B"}), filterOf({}));
    EXPECT_FALSE(p == otherNames);
    CWexaIndicationFilterProcessor nullThere(types(3), filterOf({"A"}), Filter(), filterOf({}),
                                             filterOf({}), filterOf({}), filterOf({}),
                                             filterOf({}));
    EXPECT_FALSE(p == nullThere);
    EXPECT_THROW(static_cast<void>(nullThere == p), WexaBaseException);
}

class CountingSubscriber : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication>) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

TEST(WxnNotificationSubscription, PairsSubscriberAndItsRegistrations)
{
    WXNSmrPtr<IWexaSubscriber> subscriber(new CountingSubscriber);
    WXNSmrPtr<CNotificationSubscription> s(
        new CNotificationSubscription(subscriber, I::IndicationChange));
    EXPECT_EQ(subscriber.Get(), s->getSubscriber().Get());
    // The first registration's type is not kept.
    EXPECT_FALSE(s->getIndicationFilterProcessor().willTriggerNotification());
    s->getIndicationFilterProcessor().subscribe(I::IndicationChange, Filter(), Filter(), nullptr);
    EXPECT_TRUE(s->getIndicationFilterProcessor().willTriggerNotification());
    EXPECT_EQ(1u, s->getIndicationFilterProcessor().getChangeSubscriptionReferenceCount());
}

}  // namespace
