// The subscription context: its defaults, that each accessor reaches its own
// field, and what a copy shares.
#include <string>

#include <gtest/gtest.h>

#include "CWexaValue.h"
#include "FrameworkTestSupport.h"
#include "ISubContext.h"

namespace {

using qumo::isubp::ISubContext;
using pftest::str;

typedef WXNString& (ISubContext::*StringGetter)();
typedef void (ISubContext::*StringSetter)(const WXNString&);

struct StringField {
    const char* name;
    StringGetter get;
    StringSetter set;
};

// The fields whose getter hands out the field itself.
const StringField stringFields[] = {
    {"SystemCreationClass", &ISubContext::GetSystemCreationClass, &ISubContext::SetSystemCreationClass},
    {"SystemName", &ISubContext::GetSystemName, &ISubContext::SetSystemName},
    {"CurrentFilterName", &ISubContext::GetCurrentFilterName, &ISubContext::SetCurrentFilterName},
    {"SourceNameSpace", &ISubContext::GetSourceNameSpace, &ISubContext::SetSourceNameSpace},
    {"CurrentFilterQuery", &ISubContext::GetCurrentFilterQuery, &ISubContext::SetCurrentFilterQuery},
    {"CurrentQueryLanguage", &ISubContext::GetCurrentQueryLanguage, &ISubContext::SetCurrentQueryLanguage},
    {"CurrentElementName", &ISubContext::GetCurrentElementName, &ISubContext::SetCurrentElementName},
    {"CurrentDescription", &ISubContext::GetCurrentDescription, &ISubContext::SetCurrentDescription},
    {"CurrentCaption", &ISubContext::GetCurrentCaption, &ISubContext::SetCurrentCaption},
    {"CurrentInstanceID", &ISubContext::GetCurrentInstanceID, &ISubContext::SetCurrentInstanceID},
    {"CurrentCollectionName", &ISubContext::GetCurrentCollectionName, &ISubContext::SetCurrentCollectionName},
    {"CurrentDestination", &ISubContext::GetCurrentDestination, &ISubContext::SetCurrentDestination},
    {"CurrentDestinationName", &ISubContext::GetCurrentDestinationName, &ISubContext::SetCurrentDestinationName},
    {"CurrentDestinationOtherPersistenceType", &ISubContext::GetCurrentDestinationOtherPersistenceType,
     &ISubContext::SetCurrentDestinationOtherPersistenceType},
    {"CurrentDestinationOtherProtocol", &ISubContext::GetCurrentDestinationOtherProtocol,
     &ISubContext::SetCurrentDestinationOtherProtocol},
    {"CurrentOtherOnFatalErrorPolicy", &ISubContext::GetCurrentOtherOnFatalErrorPolicy,
     &ISubContext::SetCurrentOtherOnFatalErrorPolicy},
    {"CurrentOtherSubscriptionState", &ISubContext::GetCurrentOtherSubscriptionState,
     &ISubContext::SetCurrentOtherSubscriptionState},
    {"CurrentOtherRepeatNotificationPolicy", &ISubContext::GetCurrentOtherRepeatNotificationPolicy,
     &ISubContext::SetCurrentOtherRepeatNotificationPolicy},
};

typedef WXNSmrPtr<IWexaValue>& (ISubContext::*RefGetter)();
typedef void (ISubContext::*RefSetter)(const WXNSmrPtr<IWexaValue>&);

struct RefField {
    const char* name;
    RefGetter get;
    RefSetter set;
};

const RefField refFields[] = {
    {"SubscriptionFilter", &ISubContext::GetSubscriptionFilter, &ISubContext::SetSubscriptionFilter},
    {"SubscriptionHandler", &ISubContext::GetSubscriptionHandler, &ISubContext::SetSubscriptionHandler},
    {"CurrentMember", &ISubContext::GetCurrentMember, &ISubContext::SetCurrentMember},
    {"CurrentCollection", &ISubContext::GetCurrentCollection, &ISubContext::SetCurrentCollection},
};

WXNSmrPtr<IWexaValue> text(const char* s)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(s)));
}

ISubContext::ValueList list()
{
    return ISubContext::ValueList(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
}

TEST(ISubContext, DefaultsAreInteropAndEmpty)
{
    ISubContext context;
    EXPECT_EQ(str(context.GetCurrentNameSpace()), "interop");
    for (const StringField& field : stringFields)
        EXPECT_TRUE((context.*field.get)().isNull()) << field.name;
    for (const RefField& field : refFields)
        EXPECT_TRUE((context.*field.get)().IsNull()) << field.name;
    EXPECT_TRUE(context.GetCurrentSourceNameSpaces().IsNull());
    EXPECT_TRUE(context.GetCurrentTemplateVariable().IsNull());
    EXPECT_FALSE(context.GetCurrentIndividualSubscriptionSupported());
    EXPECT_FALSE(context.GetCurrentAlertOnStateChange());
    EXPECT_FALSE(context.GetIsSessionBased());
    EXPECT_EQ(context.GetCurrentDestinationPersistenceType(), 0);
    EXPECT_EQ(context.GetCurrentDestinationProtocol(), 0);
    EXPECT_EQ(context.GetCurrentOnFatalErrorPolicy(), 0);
    EXPECT_EQ(context.GetCurrentSubscriptionState(), 0);
    EXPECT_EQ(context.GetCurrentRepeatNotificationPolicy(), 0);
    EXPECT_EQ(context.GetCurrentRepeatNotificationCount(), 0);
    EXPECT_EQ(context.GetCurrentFailureTriggerTimeInterval(), 0u);
    EXPECT_EQ(context.GetCurrentSubscriptionDuration(), 0u);
    EXPECT_EQ(context.GetCurrentSubscriptionTimeRemaining(), 0u);
    EXPECT_EQ(context.GetCurrentRepeatNotificationInterval(), 0u);
    EXPECT_EQ(context.GetCurrentRepeatNotificationGap(), 0u);
    EXPECT_TRUE(context.GetCurrentTimeOfLastStateChange().isNull());
    EXPECT_TRUE(context.GetCurrentSubscriptionStartTime().isNull());
    EXPECT_TRUE(context.GetCurrentLastIndicationProductionDateTime().isNull());
    EXPECT_TRUE(context.GetCurrentLastIndicationIdentifier().isNull());
    EXPECT_TRUE(context.GetCurrentSubscriptionInfo().isNull());
}

TEST(ISubContext, EachAccessorReachesItsOwnField)
{
    ISubContext context;
    for (const StringField& field : stringFields)
        (context.*field.set)(WXNString(field.name));
    for (const StringField& field : stringFields)
        EXPECT_EQ(str((context.*field.get)()), field.name);

    WXNSmrPtr<IWexaValue> values[4];
    for (size_t i = 0; i < 4; ++i) {
        values[i] = text(refFields[i].name);
        (context.*refFields[i].set)(values[i]);
    }
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ((context.*refFields[i].get)().Get(), values[i].Get()) << refFields[i].name;

    context.SetCurrentDestinationPersistenceType(2);
    context.SetCurrentDestinationProtocol(3);
    context.SetCurrentOnFatalErrorPolicy(4);
    context.SetCurrentSubscriptionState(5);
    context.SetCurrentRepeatNotificationPolicy(6);
    context.SetCurrentRepeatNotificationCount(7);
    context.SetCurrentFailureTriggerTimeInterval(8);
    context.SetCurrentSubscriptionDuration(9);
    context.SetCurrentSubscriptionTimeRemaining(10);
    context.SetCurrentRepeatNotificationInterval(11);
    context.SetCurrentRepeatNotificationGap(12);
    const unsigned long long numbers[] = {
        context.GetCurrentDestinationPersistenceType(), context.GetCurrentDestinationProtocol(),
        context.GetCurrentOnFatalErrorPolicy(), context.GetCurrentSubscriptionState(),
        context.GetCurrentRepeatNotificationPolicy(), context.GetCurrentRepeatNotificationCount(),
        context.GetCurrentFailureTriggerTimeInterval(), context.GetCurrentSubscriptionDuration(),
        context.GetCurrentSubscriptionTimeRemaining(), context.GetCurrentRepeatNotificationInterval(),
        context.GetCurrentRepeatNotificationGap()};
    for (size_t i = 0; i < sizeof(numbers) / sizeof(numbers[0]); ++i)
        EXPECT_EQ(numbers[i], i + 2) << "numeric field " << i;

    context.SetCurrentTimeOfLastStateChange(WXNdatetime("20260101000000.000000+000"));
    context.SetCurrentSubscriptionStartTime(WXNdatetime("20260202000000.000000+000"));
    context.SetCurrentLastIndicationProductionDateTime(WXNdatetime("20260303000000.000000+000"));
    context.SetCurrentLastIndicationIdentifier("id");
    context.SetCurrentSubscriptionInfo("info");
    EXPECT_EQ(str(context.GetCurrentTimeOfLastStateChange()), "20260101000000.000000+000");
    EXPECT_EQ(str(context.GetCurrentSubscriptionStartTime()), "20260202000000.000000+000");
    EXPECT_EQ(str(context.GetCurrentLastIndicationProductionDateTime()), "20260303000000.000000+000");
    EXPECT_EQ(str(context.GetCurrentLastIndicationIdentifier()), "id");
    EXPECT_EQ(str(context.GetCurrentSubscriptionInfo()), "info");

    ISubContext::ValueList sources = list();
    ISubContext::ValueList variables = list();
    context.SetCurrentSourceNameSpaces(sources);
    context.SetCurrentTemplateVariable(variables);
    EXPECT_EQ(context.GetCurrentSourceNameSpaces().Get(), sources.Get());
    EXPECT_EQ(context.GetCurrentTemplateVariable().Get(), variables.Get());

    context.SetCurrentIndividualSubscriptionSupported(true);
    context.SetIsSessionBased(true);
    EXPECT_TRUE(context.GetCurrentIndividualSubscriptionSupported());
    EXPECT_FALSE(context.GetCurrentAlertOnStateChange());
    context.SetCurrentAlertOnStateChange(true);
    EXPECT_TRUE(context.GetCurrentAlertOnStateChange());
    EXPECT_TRUE(context.GetIsSessionBased());
}

TEST(ISubContext, ReferenceGettersReachTheFieldAndCopyGettersDoNot)
{
    ISubContext context;
    context.GetCurrentFilterName() = "changed";
    EXPECT_EQ(str(context.GetCurrentFilterName()), "changed");
    context.GetCurrentDestinationProtocol() = 2;
    EXPECT_EQ(context.GetCurrentDestinationProtocol(), 2);

    context.SetCurrentSubscriptionInfo("kept");
    WXNString copy = context.GetCurrentSubscriptionInfo();
    copy = "other";
    EXPECT_EQ(str(context.GetCurrentSubscriptionInfo()), "kept");
}

TEST(ISubContext, CopySharesReferencesAndListsButNotStrings)
{
    ISubContext original;
    WXNSmrPtr<IWexaValue> filter = text("filter");
    ISubContext::ValueList sources = list();
    original.SetSubscriptionFilter(filter);
    original.SetCurrentSourceNameSpaces(sources);
    original.SetCurrentFilterName("before");
    original.SetIsSessionBased(true);

    ISubContext copy(original);
    EXPECT_EQ(copy.GetSubscriptionFilter().Get(), filter.Get());
    EXPECT_EQ(copy.GetCurrentSourceNameSpaces().Get(), sources.Get());
    EXPECT_TRUE(copy.GetIsSessionBased());
    EXPECT_EQ(copy.getCurrentTimeStamp(), original.getCurrentTimeStamp());

    copy.GetCurrentFilterName() = "after";
    EXPECT_EQ(str(original.GetCurrentFilterName()), "before");
    sources->append(text("root/cimv2"));
    EXPECT_EQ(copy.GetCurrentSourceNameSpaces()->entries(), 1u);
}

TEST(ISubContext, SetCurrentNameSpaceLeavesItsArgument)
{
    ISubContext context;
    WXNString nameSpace("root/cimv2");
    context.SetCurrentNameSpace(nameSpace);
    context.GetCurrentNameSpace() = "changed";
    EXPECT_EQ(str(nameSpace), "root/cimv2");
}

}  // namespace
