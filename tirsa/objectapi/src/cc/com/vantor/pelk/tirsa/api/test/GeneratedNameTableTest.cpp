// The shared name table against its description: the class, property,
// method and parameter names and the call-marker texts of every generated
// view, each constant holding exactly its own text.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/ApiStringTable.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;

struct Entry {
    std::string want;  // the text the constant's name gives
    const char* got;
};

#define N(X) Entry{#X, api::kStrApi_##X}
#define MARKER(X) Entry{#X "()", api::kStrApi_##X##_01_02}
#define ACCESSORS(P) MARKER(get##P), MARKER(has##P), MARKER(set##P), MARKER(remove##P)

const std::vector<Entry>& classNames()
{
    static const std::vector<Entry> all = {
        N(CIM_AbstractIndicationSubscription), N(CIM_AlertIndication), N(CIM_ComputerSystem),
        N(CIM_ConcreteJob), N(CIM_EnabledLogicalElement), N(CIM_Error), N(CIM_Indication),
        N(CIM_IndicationFilter), N(CIM_IndicationSubscription), N(CIM_InstCreation),
        N(CIM_InstDeletion), N(CIM_InstIndication), N(CIM_InstModification), N(CIM_Job),
        N(CIM_ListenerDestination), N(CIM_LogicalElement), N(CIM_ManagedElement),
        N(CIM_ManagedSystemElement), N(CIM_Message), N(CIM_ProcessIndication), N(CIM_System),
        N(VANTOR_AlertIndication), N(VANTOR_ComputerSystem), N(VANTOR_Error),
        N(VANTOR_IndicationFilter), N(VANTOR_IndicationSubscription), N(VANTOR_InstCreation),
        N(VANTOR_InstDeletion), N(VANTOR_InstModification), N(VANTOR_JobCompletion),
        N(VANTOR_JobInstCreation), N(VANTOR_JobInstDeletion), N(VANTOR_JobInstModification),
        N(VANTOR_ListenerDestination), N(VANTOR_Log),
    };
    return all;
}

const std::vector<Entry>& propertyNames()
{
    static const std::vector<Entry> all = {
        N(AlertOnStateChange), N(AlertType), N(AlertingElementFormat), N(AlertingManagedElement),
        N(AvailableRequestedStates), N(CIMStatusCode), N(CIMStatusCodeDescription), N(Caption),
        N(ChangedPropertyNames), N(CommunicationStatus), N(ContinuedInNextMessage),
        N(CorrelatedIndications), N(CreationClassName), N(Dedicated), N(DeleteOnCompletion),
        N(Description), N(Destination), N(DetailedStatus), N(ElapsedTime), N(ElementName),
        N(EnabledDefault), N(EnabledState), N(ErrorCode), N(ErrorDescription), N(ErrorSource),
        N(ErrorSourceFormat), N(ErrorType), N(EventID), N(EventTime),
        N(FailureTriggerTimeInterval), N(Filter), N(Generation), N(Handler), N(HealthState),
        N(IdentifyingDescriptions), N(IndicationFilterName), N(IndicationIdentifier),
        N(IndicationTime), N(IndividualSubscriptionSupported), N(InstallDate), N(InstanceID),
        N(JobInParameters), N(JobOutParameters), N(JobRunTimes), N(JobState), N(JobStatus),
        N(LastIndicationIdentifier), N(LastIndicationProductionDateTime), N(LocalOrUtcTime),
        N(Message), N(MessageArguments), N(MessageID), N(MethodName), N(Name), N(NameFormat),
        N(Notify), N(OnFatalErrorPolicy), N(OperatingStatus), N(OperationalStatus),
        N(OtherAlertType), N(OtherAlertingElementFormat), N(OtherDedicatedDescriptions),
        N(OtherEnabledState), N(OtherErrorSourceFormat), N(OtherErrorType),
        N(OtherIdentifyingInfo), N(OtherOnFatalErrorPolicy), N(OtherPersistenceType),
        N(OtherProtocol), N(OtherRecoveryAction), N(OtherRepeatNotificationPolicy),
        N(OtherSeverity), N(OtherSubscriptionState), N(Owner), N(OwningEntity),
        N(PerceivedSeverity), N(PercentComplete), N(PersistenceType),
        N(PowerManagementCapabilities), N(PreviousInstance), N(PrimaryOwnerContact),
        N(PrimaryOwnerName), N(PrimaryStatus), N(Priority), N(ProbableCause),
        N(ProbableCauseDescription), N(Protocol), N(ProviderName), N(Query), N(QueryLanguage),
        N(RecommendedActions), N(RecoveryAction), N(RepeatNotificationCount),
        N(RepeatNotificationGap), N(RepeatNotificationInterval), N(RepeatNotificationPolicy),
        N(RequestedState), N(ResetCapability), N(Roles), N(RunDay), N(RunDayOfWeek), N(RunMonth),
        N(RunStartInterval), N(ScheduledStartTime), N(SequenceContext), N(SequenceNumber),
        N(SourceInstance), N(SourceInstanceHost), N(SourceInstanceModelPath), N(SourceNamespace),
        N(SourceNamespaces), N(StartTime), N(Status), N(StatusDescriptions),
        N(SubscriptionDuration), N(SubscriptionInfo), N(SubscriptionStartTime),
        N(SubscriptionState), N(SubscriptionTimeRemaining), N(SystemCreationClassName),
        N(SystemName), N(TemplateVariable), N(TimeBeforeRemoval), N(TimeOfLastStateChange),
        N(TimeSubmitted), N(TransitioningToState), N(Trending), N(UntilTime),
        N(VantorIsSessionBased), N(VantorModulesAvailable), N(VantorModulesRequested),
        N(VantorSeverityId), N(VantorSeverityMask),
    };
    return all;
}

const std::vector<Entry>& methodNames()
{
    static const std::vector<Entry> all = {
        N(GetError), N(GetErrors), N(KillJob), N(RequestStateChange), N(ResumeWithAction),
        N(ResumeWithInput), N(SetPowerState),
    };
    return all;
}

const std::vector<Entry>& parameterNames()
{
    static const std::vector<Entry> all = {
        N(DeleteOnKill), N(Error), N(Errors), N(Inputs), N(Job), N(PowerState), N(Time),
        N(TimeoutPeriod),
    };
    return all;
}

const std::vector<Entry>& markers()
{
    static const std::vector<Entry> all = {
        MARKER(classDef), MARKER(getClass),
        ACCESSORS(AlertOnStateChange),
        ACCESSORS(AlertType),
        ACCESSORS(AlertingElementFormat),
        ACCESSORS(AlertingManagedElement),
        ACCESSORS(AvailableRequestedStates),
        ACCESSORS(CIMStatusCode),
        ACCESSORS(CIMStatusCodeDescription),
        ACCESSORS(Caption),
        ACCESSORS(ChangedPropertyNames),
        ACCESSORS(CommunicationStatus),
        ACCESSORS(ContinuedInNextMessage),
        ACCESSORS(CorrelatedIndications),
        ACCESSORS(CreationClassName),
        ACCESSORS(Dedicated),
        ACCESSORS(DeleteOnCompletion),
        ACCESSORS(Description),
        ACCESSORS(Destination),
        ACCESSORS(DetailedStatus),
        ACCESSORS(ElapsedTime),
        ACCESSORS(ElementName),
        ACCESSORS(EnabledDefault),
        ACCESSORS(EnabledState),
        ACCESSORS(ErrorCode),
        ACCESSORS(ErrorDescription),
        ACCESSORS(ErrorSource),
        ACCESSORS(ErrorSourceFormat),
        ACCESSORS(ErrorType),
        ACCESSORS(EventID),
        ACCESSORS(EventTime),
        ACCESSORS(FailureTriggerTimeInterval),
        ACCESSORS(Generation),
        ACCESSORS(HealthState),
        ACCESSORS(IdentifyingDescriptions),
        ACCESSORS(IndicationFilterName),
        ACCESSORS(IndicationIdentifier),
        ACCESSORS(IndicationTime),
        ACCESSORS(IndividualSubscriptionSupported),
        ACCESSORS(InstallDate),
        ACCESSORS(InstanceID),
        ACCESSORS(JobInParameters),
        ACCESSORS(JobOutParameters),
        ACCESSORS(JobRunTimes),
        ACCESSORS(JobState),
        ACCESSORS(JobStatus),
        ACCESSORS(LastIndicationIdentifier),
        ACCESSORS(LastIndicationProductionDateTime),
        ACCESSORS(LocalOrUtcTime),
        ACCESSORS(Message),
        ACCESSORS(MessageArguments),
        ACCESSORS(MessageID),
        ACCESSORS(MethodName),
        ACCESSORS(Name),
        ACCESSORS(NameFormat),
        ACCESSORS(Notify),
        ACCESSORS(OnFatalErrorPolicy),
        ACCESSORS(OperatingStatus),
        ACCESSORS(OperationalStatus),
        ACCESSORS(OtherAlertType),
        ACCESSORS(OtherAlertingElementFormat),
        ACCESSORS(OtherDedicatedDescriptions),
        ACCESSORS(OtherEnabledState),
        ACCESSORS(OtherErrorSourceFormat),
        ACCESSORS(OtherErrorType),
        ACCESSORS(OtherIdentifyingInfo),
        ACCESSORS(OtherOnFatalErrorPolicy),
        ACCESSORS(OtherPersistenceType),
        ACCESSORS(OtherProtocol),
        ACCESSORS(OtherRecoveryAction),
        ACCESSORS(OtherRepeatNotificationPolicy),
        ACCESSORS(OtherSeverity),
        ACCESSORS(OtherSubscriptionState),
        ACCESSORS(Owner),
        ACCESSORS(OwningEntity),
        ACCESSORS(PerceivedSeverity),
        ACCESSORS(PercentComplete),
        ACCESSORS(PersistenceType),
        ACCESSORS(PowerManagementCapabilities),
        ACCESSORS(PreviousInstance),
        ACCESSORS(PrimaryOwnerContact),
        ACCESSORS(PrimaryOwnerName),
        ACCESSORS(PrimaryStatus),
        ACCESSORS(Priority),
        ACCESSORS(ProbableCause),
        ACCESSORS(ProbableCauseDescription),
        ACCESSORS(Protocol),
        ACCESSORS(ProviderName),
        ACCESSORS(Query),
        ACCESSORS(QueryLanguage),
        ACCESSORS(RecommendedActions),
        ACCESSORS(RecoveryAction),
        ACCESSORS(RepeatNotificationCount),
        ACCESSORS(RepeatNotificationGap),
        ACCESSORS(RepeatNotificationInterval),
        ACCESSORS(RepeatNotificationPolicy),
        ACCESSORS(RequestedState),
        ACCESSORS(ResetCapability),
        ACCESSORS(Roles),
        ACCESSORS(RunDay),
        ACCESSORS(RunDayOfWeek),
        ACCESSORS(RunMonth),
        ACCESSORS(RunStartInterval),
        ACCESSORS(ScheduledStartTime),
        ACCESSORS(SequenceContext),
        ACCESSORS(SequenceNumber),
        ACCESSORS(SourceInstance),
        ACCESSORS(SourceInstanceHost),
        ACCESSORS(SourceInstanceModelPath),
        ACCESSORS(SourceNamespace),
        ACCESSORS(SourceNamespaces),
        ACCESSORS(StartTime),
        ACCESSORS(Status),
        ACCESSORS(StatusDescriptions),
        ACCESSORS(SubscriptionDuration),
        ACCESSORS(SubscriptionInfo),
        ACCESSORS(SubscriptionStartTime),
        ACCESSORS(SubscriptionState),
        ACCESSORS(SubscriptionTimeRemaining),
        ACCESSORS(SystemCreationClassName),
        ACCESSORS(SystemName),
        ACCESSORS(TemplateVariable),
        ACCESSORS(TimeBeforeRemoval),
        ACCESSORS(TimeOfLastStateChange),
        ACCESSORS(TimeSubmitted),
        ACCESSORS(TransitioningToState),
        ACCESSORS(Trending),
        ACCESSORS(UntilTime),
        ACCESSORS(VantorIsSessionBased),
        ACCESSORS(VantorModulesAvailable),
        ACCESSORS(VantorModulesRequested),
        ACCESSORS(VantorSeverityId),
        ACCESSORS(VantorSeverityMask),
    };
    return all;
}

#undef N
#undef MARKER
#undef ACCESSORS

void expectTexts(const std::vector<Entry>& entries, std::set<std::string>& seen)
{
    for (const Entry& e : entries) {
        ASSERT_NE(nullptr, e.got) << e.want;
        EXPECT_EQ(e.want, e.got);
        EXPECT_EQ(e.want.size(), std::strlen(e.got)) << e.want;
        EXPECT_TRUE(seen.insert(e.want).second) << e.want << " listed twice";
    }
}

TEST(GeneratedNameTableTest, EachCategoryHoldsItsNames)
{
    std::set<std::string> seen;
    expectTexts(classNames(), seen);
    expectTexts(propertyNames(), seen);
    expectTexts(methodNames(), seen);
    expectTexts(parameterNames(), seen);
    EXPECT_EQ(35u, classNames().size());
    EXPECT_EQ(133u, propertyNames().size());
    EXPECT_EQ(7u, methodNames().size());
    EXPECT_EQ(8u, parameterNames().size());
    EXPECT_EQ(183u, seen.size());
    size_t cim = 0, vantor = 0;
    for (const Entry& e : classNames()) {
        cim += e.want.compare(0, 4, "CIM_") == 0;
        vantor += e.want.compare(0, 7, "VANTOR_") == 0;
    }
    EXPECT_EQ(21u, cim);
    EXPECT_EQ(14u, vantor);

    expectTexts(markers(), seen);
    // "classDef()", "getClass()" and four per property but the two ends.
    EXPECT_EQ(2u + 4u * 131u, markers().size());
    EXPECT_EQ(526u, markers().size());
    EXPECT_EQ(709u, seen.size());
}

TEST(GeneratedNameTableTest, SharedTextsHaveOneConstant)
{
    // getClass() has its marker but Class no name; the ends have names only.
    EXPECT_STREQ("getClass()", api::kStrApi_getClass_01_02);
    EXPECT_STREQ("Filter", api::kStrApi_Filter);
    EXPECT_STREQ("Handler", api::kStrApi_Handler);
    // One constant serves the property and the parameter of that name; the
    // table holds no second one (the generator test checks the whole table).
    EXPECT_STREQ("RequestedState", api::kStrApi_RequestedState);
}

}  // namespace
