// The refresh of the generated classes: change tracking from the
// subscription context with its comparison orders and rules, the hook form
// with its locals, the fixed values of the served classes, and what a null
// or foreign context does.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CIM_IndicationServiceCapabilities.h"
#include "GeneratedTestSupport.h"
#include "VANTOR_ConcreteDependency.h"
#include "VANTOR_IndicationFilter.h"
#include "VANTOR_IndicationService.h"
#include "VANTOR_IndicationServiceCapabilities.h"
#include "VANTOR_IndicationServiceSettingData.h"
#include "VANTOR_IndicationSubscription.h"
#include "VANTOR_ListenerDestination.h"
#include "VANTOR_ListenerDestinationCIMXML.h"

using namespace qumo::isubp;
using isubgen::str;
using isubgen::text;

namespace {

typedef std::vector<std::string> Names;
const char* const UNIT = "qumo-addons/Providers/IndicationSubscriptionProvider/Generated/";

class GeneratedRefresh : public ::testing::Test {
protected:
    GeneratedRefresh()
    {
        ctx.SetSystemCreationClass("QUMO_System");
        ctx.SetSystemName("isubhost");
    }
    // Registers an instance under a path of its own, as create would.
    void enroll(const WXNSmrPtr<qumo::pf::Instance>& instance, const char* name)
    {
        instance->setInstanceName(pftest::path(str(instance->getClassName()).c_str(), name));
        bench.mgr().registerInstance(instance);
    }
    // The fatal assertion an action raises: "<unit>:<line>:<expression>".
    template <class F>
    static std::string assertion(F action)
    {
        try {
            action();
        } catch (const CI_Exception_& e) {
            EXPECT_EQ(CI_EASSERTFAIL, e.getCode());
            return std::string(e.getFile().data()) + ":" + std::to_string(e.getLine()) + ":" +
                   std::string(e.getArg(1).data());
        }
        return "no assertion";
    }

    isubgen::Bench bench;
    ISubContext ctx;
};

ClassBinding::ValueList list(const char* text)
{
    ClassBinding::ValueList out = ClassBinding::newList();
    out->append(ClassBinding::stringValue(text));
    return out;
}

TEST_F(GeneratedRefresh, FilterComparesInItsOwnOrderThenTheRoot)
{
    ctx.SetCurrentFilterName("f1");
    ctx.SetCurrentFilterQuery("SELECT * FROM CIM_AlertIndication");
    ctx.SetCurrentQueryLanguage("DMTF:CQL");
    ctx.SetCurrentIndividualSubscriptionSupported(true);
    WXNSmrPtr<qumo::pf::Instance> filter = VANTOR_IndicationFilter::create(&ctx, bench.mgr());
    EXPECT_EQ("VANTOR_IndicationFilter", text(filter->getPropertyByName("CreationClassName", true)));
    EXPECT_EQ("DMTF:CQL", text(filter->getPropertyByName("QueryLanguage", true)));
    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *filter);

    // Lists never set count as changed on every refresh.
    filter->update(&ctx);
    ctx.SetCurrentFilterQuery("SELECT * FROM CIM_AlertIndication WHERE PerceivedSeverity = 6");
    ctx.SetCurrentIndividualSubscriptionSupported(false);
    ctx.SetCurrentSourceNameSpaces(list("root/a"));
    ctx.SetCurrentElementName("shown");
    filter->update(&ctx);
    ctx.SetCurrentTemplateVariable(list("x"));
    filter->update(&ctx);
    // Both lists held: the same lists change nothing and nothing is announced.
    filter->update(&ctx);
    // A context without the list takes it away rather than failing.
    ctx.SetCurrentTemplateVariable(ClassBinding::ValueList());
    filter->update(&ctx);
    std::vector<Names> expected = {
        {"SourceNamespaces", "TemplateVariable"},
        {"Query", "SourceNamespaces", "IndividualSubscriptionSupported", "TemplateVariable", "ElementName"},
        {"TemplateVariable"},
        {"TemplateVariable"},
    };
    EXPECT_EQ(expected, changes->lists);
    EXPECT_TRUE(filter->getPropertyByName("TemplateVariable", true)->getValue()->getArray().IsNull());
    EXPECT_FALSE(filter->getPropertyByName("SourceNamespaces", true)->getValue()->getArray().IsNull());
}

TEST_F(GeneratedRefresh, FilterIgnoresAForeignOrMissingContext)
{
    ctx.SetCurrentFilterName("f1");
    WXNSmrPtr<qumo::pf::Instance> filter = VANTOR_IndicationFilter::create(&ctx, bench.mgr());
    time_t stamp = filter->getUpdateStamp();
    qumo::pf::Context plain;
    filter->update(&plain);
    filter->update(NULL);
    EXPECT_EQ(stamp, filter->getUpdateStamp());
    EXPECT_EQ("f1", text(filter->getPropertyByName("Name", true)));
}

TEST_F(GeneratedRefresh, SubscriptionKeepsStateTextsOnlyWhenTheContextHasNone)
{
    WXNSmrPtr<IWexaValue> filterRef = isubgen::ref("VANTOR_IndicationFilter", "f");
    WXNSmrPtr<IWexaValue> handlerRef = isubgen::ref("VANTOR_ListenerDestinationCIMXML", "d");
    ctx.SetCurrentOtherSubscriptionState("paused");
    ctx.SetCurrentLastIndicationIdentifier("id-1");
    ctx.SetCurrentSubscriptionState(2);
    WXNSmrPtr<qumo::pf::Instance> subscription =
        VANTOR_IndicationSubscription::create(bench.mgr(), filterRef, handlerRef, false, false, &ctx);
    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *subscription);

    ctx.SetCurrentOtherSubscriptionState("");
    ctx.SetCurrentLastIndicationIdentifier("");
    subscription->update(&ctx);
    EXPECT_EQ("paused", text(subscription->getPropertyByName("OtherSubscriptionState", true)));
    EXPECT_EQ("", text(subscription->getPropertyByName("LastIndicationIdentifier", true)));
    EXPECT_EQ("2", text(subscription->getPropertyByName("SubscriptionState", true)));
    EXPECT_EQ(std::vector<Names>({{"LastIndicationIdentifier"}}), changes->lists);

    // A foreign context is logged and changes no property.
    ctx.SetCurrentSubscriptionState(4);
    qumo::pf::Context plain;
    EXPECT_NO_THROW(subscription->update(&plain));
    EXPECT_EQ(1u, changes->lists.size());
    EXPECT_EQ("2", text(subscription->getPropertyByName("SubscriptionState", true)));
}

TEST_F(GeneratedRefresh, CimxmlDestinationReportsItsOwnFlagAndDestinationFirst)
{
    ctx.SetCurrentDestinationName("d1");
    ctx.SetCurrentDestination("http://listener:5990");
    WXNSmrPtr<qumo::pf::Instance> destination = VANTOR_ListenerDestinationCIMXML::create(&ctx, bench.mgr());
    EXPECT_EQ("VANTOR_ListenerDestinationCIMXML", text(destination->getPropertyByName("CreationClassName", true)));
    EXPECT_EQ("http://listener:5990", text(destination->getPropertyByName("Destination", true)));
    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *destination);

    ctx.SetIsSessionBased(true);
    ctx.SetCurrentDestination("https://listener:5991");
    ctx.SetCurrentDestinationPersistenceType(3);
    destination->update(&ctx);
    destination->update(&ctx);
    EXPECT_EQ(std::vector<Names>({{"IsSessionBased", "Destination", "PersistenceType"}}), changes->lists);
    EXPECT_EQ("true", text(destination->getPropertyByName("IsSessionBased", false)));

    qumo::pf::Context plain;
    EXPECT_EQ(std::string(UNIT) + "CIM_ListenerDestinationCIMXML:94:iContext != NULL",
              assertion([&] { destination->update(&plain); }));
}

TEST_F(GeneratedRefresh, PlainDestinationNeverTakesTheDestination)
{
    ctx.SetCurrentDestinationName("d2");
    ctx.SetCurrentDestination("http://listener:5990");
    WXNSmrPtr<qumo::pf::Instance> destination = VANTOR_ListenerDestination::create(bench.mgr(), &ctx);
    destination->update(&ctx);
    EXPECT_EQ("", text(destination->getPropertyByName("Destination", true)));
    EXPECT_EQ("d2", text(destination->getPropertyByName("Name", true)));
}

// A capabilities instance the test can register itself.
class OpenCapabilities : public CIM_IndicationServiceCapabilities {
public:
    explicit OpenCapabilities(qumo::pf::InstanceManager& m) : CIM_IndicationServiceCapabilities(m) {}
};

TEST_F(GeneratedRefresh, HookFormStartsCapabilitiesFromTheClassConstants)
{
    WXNSmrPtr<qumo::pf::Instance> capabilities(new OpenCapabilities(bench.mgr()));
    enroll(capabilities, "caps");
    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *capabilities);
    capabilities->update(&ctx);
    capabilities->update(&ctx);
    // One report per level that changed something. First: the capabilities
    // level names its ElementName, then this class its constants. Again: the
    // root takes the context's empty ElementName and the capabilities level
    // sets its own once more; this class has nothing left to change.
    std::vector<Names> expected = {
        {"ElementName"},
        {"FilterCreationEnabledIsSettable", "MaxListenerDestinations", "MaxActiveSubscriptions",
         "SubscriptionsPersisted"},
        {"ElementName"},
        {"ElementName"},
    };
    EXPECT_EQ(expected, changes->lists);
    EXPECT_EQ("1024", text(capabilities->getPropertyByName("MaxActiveSubscriptions", false)));
    EXPECT_EQ("false", text(capabilities->getPropertyByName("DeliveryRetryAttemptsIsSettable", false)));
}

TEST_F(GeneratedRefresh, ServedCapabilitiesKeepTheirKeyOnEveryRefresh)
{
    WXNSmrPtr<qumo::pf::Instance> capabilities =
        VANTOR_IndicationServiceCapabilities::createInstance(bench.mgr(), &ctx);
    EXPECT_EQ("VANTOR:IndicationServiceCapabilities", text(capabilities->getPropertyByName("InstanceID", true)));
    EXPECT_EQ("true", text(capabilities->getPropertyByName("SubscriptionsPersisted", true)));
    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *capabilities);
    capabilities->update(&ctx);
    // Only the ElementName that the root and the capabilities level pass
    // between them; the key is never reported.
    EXPECT_EQ(std::vector<Names>({{"ElementName"}, {"ElementName"}}), changes->lists);
    EXPECT_EQ("VANTOR:IndicationServiceCapabilities", text(capabilities->getPropertyByName("InstanceID", true)));
    EXPECT_EQ("DMTF Indication Service Capabilities", text(capabilities->getPropertyByName("ElementName", true)));
}

// Setting data whose superclass hook sets the retry attempts to 5.
class DriftingSettingData : public VANTOR_IndicationServiceSettingData {
public:
    explicit DriftingSettingData(qumo::pf::InstanceManager& m) : VANTOR_IndicationServiceSettingData(m) {}
    using VANTOR_IndicationServiceSettingData::updatePropertyValues;
    void updatePropertyValues(qumo::pf::Context*, bool&, unsigned short& attempts, unsigned int&, unsigned short&,
                              unsigned int&) override
    {
        attempts = 5;
    }
};

TEST_F(GeneratedRefresh, SettingDataDefaultsWinOverTheSuperclassRefresh)
{
    WXNSmrPtr<qumo::pf::Instance> data(new DriftingSettingData(bench.mgr()));
    enroll(data, "data");
    data->update(&ctx);
    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *data);
    data->update(&ctx);
    ASSERT_FALSE(changes->lists.empty());
    EXPECT_EQ(Names({"DeliveryRetryAttempts"}), changes->lists.back());
    EXPECT_EQ("3", text(data->getPropertyByName("DeliveryRetryAttempts", true)));
    EXPECT_EQ("VANTOR:IndicationServiceSettingData", text(data->getPropertyByName("InstanceID", true)));
    EXPECT_EQ("3", text(data->getPropertyByName("SubscriptionRemovalAction", true)));
    EXPECT_EQ("true", text(data->getPropertyByName("FilterCreationEnabled", true)));
}

TEST_F(GeneratedRefresh, ServiceTakesFixedValuesAndTheSystemName)
{
    WXNSmrPtr<qumo::pf::Instance> service = VANTOR_IndicationService::createInstance(bench.mgr(), &ctx);
    struct Expect {
        const char* name;
        const char* value;
    };
    const Expect values[] = {
        {"Name", "VANTOR:IndicationService"}, {"SystemCreationClassName", "QUMO_System"},
        {"SystemName", "isubhost"},           {"CreationClassName", "VANTOR_IndicationService"},
        {"FilterCreationEnabled", "true"},   {"DeliveryRetryAttempts", "3"},
        {"DeliveryRetryInterval", "30"},      {"SubscriptionRemovalAction", "3"},
        {"SubscriptionRemovalTimeInterval", "0"}, {"Started", "true"},
    };
    for (const Expect& e : values)
        EXPECT_EQ(e.value, text(service->getPropertyByName(e.name, true))) << e.name;
    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *service);
    service->update(&ctx);
    EXPECT_TRUE(changes->lists.empty());
    // Found again under its path, refreshed and not made twice.
    EXPECT_EQ(service.Get(), VANTOR_IndicationService::createInstance(bench.mgr(), &ctx).Get());

    qumo::pf::Context plain;
    EXPECT_EQ(std::string(UNIT) + "VANTOR_IndicationService:86:iContext != NULL",
              assertion([&] { service->update(&plain); }));
    EXPECT_EQ("isubhost", text(service->getPropertyByName("SystemName", true)));
}

TEST_F(GeneratedRefresh, NullContextChangesNothing)
{
    WXNSmrPtr<IWexaValue> a = isubgen::ref("CIM_ManagedElement", "a");
    WXNSmrPtr<IWexaValue> b = isubgen::ref("CIM_ManagedElement", "b");
    // Still linked, named and registered; only the stamp is skipped.
    WXNSmrPtr<qumo::pf::Instance> link = VANTOR_ConcreteDependency::create(a, b, bench.mgr(), false, false, NULL);
    EXPECT_EQ(0, link->getUpdateStamp());
    EXPECT_FALSE(bench.mgr().getInstance(link->getInstanceName()).IsNull());

    WXNSmrPtr<qumo::pf::Instance> capabilities =
        VANTOR_IndicationServiceCapabilities::createInstance(bench.mgr(), &ctx);
    time_t stamp = capabilities->getUpdateStamp();
    bench.log.lines.clear();
    capabilities->update(NULL);
    EXPECT_EQ(stamp, capabilities->getUpdateStamp());
    EXPECT_EQ("1024", text(capabilities->getPropertyByName("MaxListenerDestinations", true)));
    ASSERT_EQ(1u, bench.log.lines.size());
    EXPECT_EQ("IndicationSubscriptionProvider", bench.log.lines[0].source);
    EXPECT_EQ("update() called with NULL context argument", bench.log.lines[0].text);
    EXPECT_EQ(static_cast<int>(WexaTraceLog::WEXA_ERROR), bench.log.lines[0].severity);
}

}  // namespace
