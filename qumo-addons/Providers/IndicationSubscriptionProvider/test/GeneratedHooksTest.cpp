// The hand-filled hooks of the subscription provider's classes: the
// change-tracking refresh of the element root, the object paths the provider
// builds to find its singletons and refuse duplicates, the value hooks, and
// what the removal of an association tells its ends.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CIM_Capabilities.h"
#include "CIM_IndicationSubscription.h"
#include "CIM_ManagedElement.h"
#include "GeneratedTestSupport.h"
#include "VANTOR_ElementSettingData.h"
#include "VANTOR_FilterCollection.h"
#include "VANTOR_FilterCollectionSubscription.h"
#include "VANTOR_IndicationService.h"
#include "VANTOR_IndicationServiceCapabilities.h"
#include "VANTOR_IndicationServiceSettingData.h"
#include "VANTOR_IndicationSubscription.h"
#include "VANTOR_ListenerDestinationCIMXML.h"
#include "VANTOR_MemberOfCollection.h"
#include "VANTOR_OwningCollectionElement.h"

using namespace qumo::isubp;

namespace {

using isubgen::keys;
using isubgen::text;
using isubgen::where;

typedef std::vector<std::string> Lines;
const char UNIT[] = "qumo-addons/Providers/IndicationSubscriptionProvider/Generated/";

class Hooks : public ::testing::Test {
protected:
    Hooks()
    {
        ctx.SetSystemName("isubhost");
        ctx.SetCurrentCaption("caption");
        ctx.SetCurrentDescription("description");
        ctx.SetCurrentElementName("element");
        ctx.SetCurrentInstanceID("fc1");
        ctx.SetCurrentCollectionName("alerts");
    }

    // A registered element that logs what its associations tell it.
    WXNSmrPtr<IWexaValue> end(const char* className, const char* name)
    {
        WXNSmrPtr<qumo::pf::Instance> widget(new pftest::Widget(bench.mgr(), className, name, &told));
        bench.mgr().registerInstance(widget);
        return isubgen::ref(className, name);
    }

    bool registered(const WXNSmrPtr<qumo::pf::Instance>& instance)
    {
        return !bench.mgr().getInstance(instance->getInstanceName()).IsNull();
    }

    // "<unit file>:<expression>" of the fatal assertion an action raises.
    static std::string assertion(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const CI_Exception_& e) {
            EXPECT_EQ(CI_EASSERTFAIL, e.getCode());
            EXPECT_GT(e.getLine(), 0);
            return std::string(e.getFile().data()) + ":" + std::string(e.getArg(1).data());
        }
        return "no assertion";
    }

    isubgen::Bench bench;
    ISubContext ctx;
    Lines told;
};

TEST_F(Hooks, ElementRefreshTakesTheDescriptionsAndReportsOnlyWhatChanged)
{
    WXNSmrPtr<qumo::pf::Instance> collection = VANTOR_FilterCollection::create(bench.mgr(), &ctx);
    EXPECT_EQ("caption", text(collection->getPropertyByName("Caption", true)));
    EXPECT_EQ("description", text(collection->getPropertyByName("Description", true)));
    EXPECT_EQ("element", text(collection->getPropertyByName("ElementName", true)));
    EXPECT_EQ(ctx.getCurrentTimeStamp(), collection->getUpdateStamp());

    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *collection);
    collection->update(&ctx);
    EXPECT_TRUE(changes->lists.empty());

    // The element level reports first, on its own.
    ISubContext next(ctx);
    next.SetCurrentDescription("other");
    next.SetCurrentElementName("");
    next.SetCurrentCollectionName("renamed");
    collection->update(&next);
    ASSERT_EQ(2u, changes->lists.size());
    EXPECT_EQ(Lines({"Description", "ElementName"}), changes->lists[0]);
    EXPECT_EQ(Lines({"CollectionName"}), changes->lists[1]);
    EXPECT_EQ("caption", text(collection->getPropertyByName("Caption", true)));
    EXPECT_EQ("", text(collection->getPropertyByName("ElementName", true)));
    bool handled = false;
    EXPECT_EQ(0u, collection->associators("", "", handled, &ctx)->entries());
}

TEST_F(Hooks, ElementRefreshNeedsTheSubscriptionContext)
{
    WXNSmrPtr<qumo::pf::Instance> element = CIM_ManagedElement::create(&ctx, bench.mgr());
    EXPECT_EQ("CIM_ManagedElement", pftest::str(element->getInstanceName()->getClassname()));
    EXPECT_EQ(0u, element->getInstanceName()->getNumberOfKeyProperties());
    EXPECT_EQ("-", where(element->getInstanceName()));
    time_t stamp = element->getUpdateStamp();

    element->update(NULL);
    EXPECT_EQ(stamp, element->getUpdateStamp());

    qumo::pf::Context plain;
    EXPECT_EQ(std::string(UNIT) + "MyCIM_ManagedElement:iContext != NULL",
              assertion([&] { element->update(&plain); }));
    EXPECT_EQ("caption", text(element->getPropertyByName("Caption", false)));
    EXPECT_TRUE(CIM_ManagedElement::createInstance().IsNull());
    EXPECT_TRUE(CIM_ManagedElement::createAllInstances().IsNull());
}

TEST_F(Hooks, CallersChangeListCollectsTheElementNames)
{
    WXNSmrPtr<qumo::pf::Instance> created = CIM_ManagedElement::create(&ctx, bench.mgr());
    CIM_ManagedElement* element = static_cast<CIM_ManagedElement*>(created.Get());
    isubgen::ChangeRecorder* changes = isubgen::watch(bench.provider, *element);
    WXNSmrPtr<WXNValSlist<WXNString> > list(new WXNValSlist<WXNString>());
    list->append("Own");
    ISubContext next;
    next.SetCurrentCaption("caption");
    next.SetCurrentDescription("description");
    element->update(&next, list, WXNSmrPtr<IWexaObject>());
    ASSERT_EQ(2u, list->entries());
    EXPECT_EQ("ElementName", pftest::str(list->at(1)));
    ASSERT_EQ(1u, changes->lists.size());
    EXPECT_EQ(Lines({"Own", "ElementName"}), changes->lists[0]);
}

struct Singleton {
    const char* className;
    std::function<WXNSmrPtr<IWexaInstanceName>(qumo::pf::Context*)> build;
    std::function<WXNSmrPtr<qumo::pf::Instance>(qumo::pf::InstanceManager&, qumo::pf::Context*)> make;
    const char* keys;
    const char* keysWithoutSystem;
};

const Singleton singletons[] = {
    {"VANTOR_IndicationService", &VANTOR_IndicationService::createInstanceName,
     [](qumo::pf::InstanceManager& m, qumo::pf::Context* c) { return VANTOR_IndicationService::createInstance(m, c); },
     "SystemCreationClassName=QUMO_System*,SystemName=isubhost*,CreationClassName=VANTOR_IndicationService*,"
     "Name=VANTOR:IndicationService*",
     "SystemCreationClassName=QUMO_System*,SystemName=*,CreationClassName=VANTOR_IndicationService*,"
     "Name=VANTOR:IndicationService*"},
    {"VANTOR_IndicationServiceSettingData", &VANTOR_IndicationServiceSettingData::createInstanceName,
     [](qumo::pf::InstanceManager& m, qumo::pf::Context* c) {
         return VANTOR_IndicationServiceSettingData::createInstance(m, c);
     },
     "InstanceID=VANTOR:IndicationServiceSettingData*", "InstanceID=VANTOR:IndicationServiceSettingData*"},
    {"VANTOR_IndicationServiceCapabilities", &VANTOR_IndicationServiceCapabilities::createInstanceName,
     [](qumo::pf::InstanceManager& m, qumo::pf::Context* c) {
         return VANTOR_IndicationServiceCapabilities::createInstance(m, c);
     },
     "InstanceID=VANTOR:IndicationServiceCapabilities*", "InstanceID=VANTOR:IndicationServiceCapabilities*"},
};

TEST_F(Hooks, SingletonPathsNameTheRegisteredInstanceOnTheSystemHost)
{
    for (const Singleton& s : singletons) {
        SCOPED_TRACE(s.className);
        WXNSmrPtr<IWexaInstanceName> path = s.build(&ctx);
        EXPECT_EQ(s.className, pftest::str(path->getClassname()));
        EXPECT_EQ(s.keys, keys(path));
        EXPECT_EQ("isubhost/interop", where(path));
        // The path finds what the get-or-create entry made, so a second
        // post-start-up refreshes instead of adding.
        WXNSmrPtr<qumo::pf::Instance> made = s.make(bench.mgr(), &ctx);
        EXPECT_EQ(made.Get(), bench.mgr().getInstance(s.build(&ctx)).Get());
        EXPECT_EQ(made.Get(), s.make(bench.mgr(), &ctx).Get());

        ISubContext noSystem;
        WXNSmrPtr<IWexaInstanceName> bare = s.build(&noSystem);
        EXPECT_EQ(s.keysWithoutSystem, keys(bare));
        EXPECT_EQ("/interop", where(bare));

        qumo::pf::Context plain;
        std::string expected = std::string(UNIT) + "My" + s.className + ":iContext != NULL";
        EXPECT_EQ(expected, assertion([&] { s.build(&plain); }));
        EXPECT_EQ(expected, assertion([&] { s.build(NULL); }));
    }
}

TEST_F(Hooks, CapabilitiesNameThemselvesAndKeepTheirKey)
{
    WXNSmrPtr<qumo::pf::Instance> made = CIM_Capabilities::create(bench.mgr(), &ctx);
    CIM_Capabilities* capabilities = static_cast<CIM_Capabilities*>(made.Get());
    EXPECT_EQ("DMTF Indication Service Capabilities", text(capabilities->getPropertyByName("ElementName", true)));
    WXNString instanceId("kept");
    WXNString elementName("before");
    capabilities->updatePropertyValues(&ctx, instanceId, elementName);
    EXPECT_EQ("kept", pftest::str(instanceId));
    EXPECT_EQ("DMTF Indication Service Capabilities", pftest::str(elementName));
}

TEST_F(Hooks, DuplicateTestPathsComeFromTheContextInItsNamespace)
{
    WXNSmrPtr<IWexaValue> collection = isubgen::ref("VANTOR_FilterCollection", "fc1");
    WXNSmrPtr<IWexaValue> filter = isubgen::ref("VANTOR_IndicationFilter", "f1");
    WXNSmrPtr<IWexaValue> handler = isubgen::ref("VANTOR_ListenerDestinationCIMXML", "d1");
    ctx.SetCurrentCollection(collection);
    ctx.SetCurrentMember(filter);
    ctx.SetSubscriptionFilter(collection);
    ctx.SetSubscriptionHandler(handler);

    struct Case {
        const char* className;
        std::function<WXNSmrPtr<IWexaInstanceName>(qumo::pf::Context*, qumo::pf::InstanceManager&)> build;
        const char* keys;
        std::vector<IWexaValue*> shared;
    };
    const Case cases[] = {
        {"VANTOR_FilterCollection", &VANTOR_FilterCollection::createInstanceName, "InstanceID=fc1*", {}},
        {"VANTOR_MemberOfCollection", &VANTOR_MemberOfCollection::createInstanceName,
         "Collection=VANTOR_FilterCollection*,Member=VANTOR_IndicationFilter*", {collection.Get(), filter.Get()}},
        {"VANTOR_FilterCollectionSubscription", &VANTOR_FilterCollectionSubscription::createInstanceName,
         "Filter=VANTOR_FilterCollection*,Handler=VANTOR_ListenerDestinationCIMXML*",
         {collection.Get(), handler.Get()}},
    };
    size_t logged = bench.log.lines.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        WXNString nameSpace("");
        ctx.SetCurrentNameSpace(nameSpace);
        WXNSmrPtr<IWexaInstanceName> path = c.build(&ctx, bench.mgr());
        EXPECT_EQ(c.className, pftest::str(path->getClassname()));
        EXPECT_EQ(c.keys, keys(path));
        EXPECT_EQ("isubhost/interop", where(path));
        for (size_t i = 0; i < c.shared.size(); ++i)
            EXPECT_EQ(c.shared[i], path->getKeyPropertyAt(i)->getValue().Get()) << i;

        nameSpace = "root/other";
        ctx.SetCurrentNameSpace(nameSpace);
        EXPECT_EQ("isubhost/root/other", where(c.build(&ctx, bench.mgr())));

        qumo::pf::Context plain;
        EXPECT_TRUE(c.build(&plain, bench.mgr()).IsNull());
        EXPECT_TRUE(c.build(NULL, bench.mgr()).IsNull());
    }
    EXPECT_EQ(logged, bench.log.lines.size());
}

TEST_F(Hooks, CollectionValuesComeFromTheContextAndAForeignOneKeepsThem)
{
    WXNSmrPtr<qumo::pf::Instance> made = VANTOR_FilterCollection::create(bench.mgr(), &ctx);
    EXPECT_EQ("fc1", text(made->getPropertyByName("InstanceID", true)));
    EXPECT_EQ("alerts", text(made->getPropertyByName("CollectionName", true)));
    EXPECT_EQ("InstanceID=fc1*", keys(made->getInstanceName()));

    CIM_FilterCollection* collection = static_cast<CIM_FilterCollection*>(made.Get());
    WXNString instanceId;
    WXNString collectionName;
    std::vector<isubgen::LoggedLine>& lines = bench.log.lines;
    lines.clear();
    qumo::pf::Context plain;
    collection->updatePropertyValues(&plain, instanceId, collectionName);
    EXPECT_EQ("fc1", pftest::str(instanceId));
    EXPECT_EQ("alerts", pftest::str(collectionName));
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("IndicationSubscriptionProvider", lines[0].source);
    EXPECT_EQ("update() called with NULL context argument", lines[0].text);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_ERROR, lines[0].severity);

    ISubContext next;
    next.SetCurrentInstanceID("fc2");
    collection->updatePropertyValues(&next, instanceId, collectionName);
    EXPECT_EQ("fc2", pftest::str(instanceId));
    EXPECT_EQ("", pftest::str(collectionName));
    EXPECT_EQ(1u, lines.size());
}

TEST_F(Hooks, SessionBasedFlagComesOnlyFromTheSubscriptionContext)
{
    ctx.SetCurrentDestinationName("d1");
    WXNSmrPtr<qumo::pf::Instance> plainDestination = VANTOR_ListenerDestinationCIMXML::create(&ctx, bench.mgr());
    EXPECT_EQ("false", text(plainDestination->getPropertyByName("IsSessionBased", true)));

    ISubContext session(ctx);
    session.SetCurrentDestinationName("d2");
    session.SetIsSessionBased(true);
    WXNSmrPtr<qumo::pf::Instance> made = VANTOR_ListenerDestinationCIMXML::create(&session, bench.mgr());
    EXPECT_EQ("true", text(made->getPropertyByName("IsSessionBased", true)));

    VANTOR_ListenerDestinationCIMXML* destination = static_cast<VANTOR_ListenerDestinationCIMXML*>(made.Get());
    qumo::pf::Context plain;
    for (bool handedIn : {false, true}) {
        bool flag = handedIn;
        destination->updatePropertyValues(&plain, flag);
        EXPECT_EQ(handedIn, flag);
    }
    bool flag = false;
    destination->updatePropertyValues(&session, flag);
    EXPECT_TRUE(flag);
}

TEST_F(Hooks, RemovalTellsTheEndsItsFormNames)
{
    struct Case {
        const char* name;
        std::function<WXNSmrPtr<qumo::pf::Instance>()> make;
        const char* role;
        Lines told;
    };
    auto subscription = [this](bool vantor) {
        return [this, vantor]() {
            WXNSmrPtr<IWexaValue> filter = end("VANTOR_IndicationFilter", "filter");
            WXNSmrPtr<IWexaValue> handler = end("VANTOR_ListenerDestinationCIMXML", "handler");
            return vantor ? VANTOR_IndicationSubscription::create(bench.mgr(), filter, handler, true, true, &ctx)
                          : CIM_IndicationSubscription::create(bench.mgr(), filter, handler, true, true, &ctx);
        };
    };
    auto collectionSubscription = [this]() {
        WXNSmrPtr<IWexaValue> collection = end("VANTOR_FilterCollection", "collection");
        WXNSmrPtr<IWexaValue> handler = end("VANTOR_ListenerDestinationCIMXML", "handler");
        return VANTOR_FilterCollectionSubscription::create(collection, handler, bench.mgr(), true, true, &ctx);
    };
    auto owning = [this]() {
        WXNSmrPtr<IWexaValue> collection = end("VANTOR_FilterCollection", "collection");
        WXNSmrPtr<IWexaValue> service = end("VANTOR_IndicationService", "service");
        return VANTOR_OwningCollectionElement::create(collection, service, bench.mgr(), true, true, &ctx);
    };
    auto setting = [this]() {
        WXNSmrPtr<IWexaValue> data = end("VANTOR_IndicationServiceSettingData", "data");
        WXNSmrPtr<IWexaValue> service = end("VANTOR_IndicationService", "service");
        return VANTOR_ElementSettingData::create(data, service, bench.mgr(), true, true, &ctx);
    };
    const Case cases[] = {
        {"VANTOR_IndicationSubscription, no role", subscription(true), "", {}},
        {"VANTOR_IndicationSubscription, Handler", subscription(true), "Handler",
         {"disAssociate VANTOR_IndicationSubscription handler"}},
        {"CIM_IndicationSubscription, no role", subscription(false), "",
         {"disAssociate CIM_IndicationSubscription filter", "disAssociate CIM_IndicationSubscription handler"}},
        {"CIM_IndicationSubscription, Handler", subscription(false), "Handler",
         {"disAssociate CIM_IndicationSubscription handler"}},
        {"VANTOR_FilterCollectionSubscription, no role", collectionSubscription, "", {}},
        {"VANTOR_FilterCollectionSubscription, Handler", collectionSubscription, "Handler",
         {"disAssociate VANTOR_FilterCollectionSubscription handler"}},
        {"VANTOR_OwningCollectionElement, no role", owning, "",
         {"disAssociate VANTOR_OwningCollectionElement collection",
          "disAssociate VANTOR_OwningCollectionElement service"}},
        {"VANTOR_ElementSettingData, no role", setting, "",
         {"disAssociate VANTOR_ElementSettingData data", "disAssociate VANTOR_ElementSettingData service"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WXNSmrPtr<qumo::pf::Instance> association = c.make();
        ASSERT_TRUE(registered(association));
        told.clear();
        association->destroy(WXNString(c.role));
        EXPECT_EQ(c.told, told);
        EXPECT_FALSE(registered(association));
        for (const char* className : {"VANTOR_IndicationFilter", "VANTOR_ListenerDestinationCIMXML",
                                      "VANTOR_FilterCollection", "VANTOR_IndicationService",
                                      "VANTOR_IndicationServiceSettingData"}) {
            WXNObjectList ends = bench.mgr().enumerateInstances(WXNString(className));
            for (size_t i = 0; !ends.IsNull() && i < ends->entries(); ++i) {
                WXNSmrPtr<qumo::pf::Instance> widget;
                ForceCopySmrPtr(widget, ends->at(i));
                bench.mgr().deregisterInstance(widget);
            }
        }
    }
}

}  // namespace
