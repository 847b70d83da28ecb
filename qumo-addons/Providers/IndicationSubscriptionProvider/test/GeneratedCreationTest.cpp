// The object paths and creation of the generated classes: names from the
// subscription context, keys from the members, the association forms, the
// get-or-create of the served singletons and the refusals of create.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CIM_Dependency.h"
#include "CIM_ElementCapabilities.h"
#include "CIM_IndicationService.h"
#include "GeneratedTestSupport.h"
#include "QUMO_ElementCapabilities.h"
#include "QUMO_ElementConformsToProfile.h"
#include "QUMO_HostedService.h"
#include "VANTOR_ConcreteDependency.h"
#include "VANTOR_ElementSettingData.h"
#include "VANTOR_FilterCollection.h"
#include "VANTOR_FilterCollectionSubscription.h"
#include "VANTOR_IndicationFilter.h"
#include "VANTOR_IndicationServiceSettingData.h"
#include "VANTOR_IndicationSubscription.h"
#include "VANTOR_ListenerDestinationCIMXML.h"
#include "VANTOR_MemberOfCollection.h"
#include "VANTOR_OwningCollectionElement.h"
#include "VANTOR_ServiceAffectsElement.h"

using namespace qumo::isubp;
using isubgen::keys;
using isubgen::str;
using isubgen::text;
using isubgen::where;

namespace {

class GeneratedCreation : public ::testing::Test {
protected:
    GeneratedCreation()
    {
        ctx.SetSystemCreationClass("QUMO_System");
        ctx.SetSystemName("sys");
        ctx.SetCurrentFilterName("f1");
        ctx.SetCurrentDestinationName("d1");
    }
    size_t count(const char* className) { return bench.mgr().enumerateInstances(className)->entries(); }

    isubgen::Bench bench;
    ISubContext ctx;
};

struct NameCase {
    const char* label;
    const char* nameSpace;
    std::function<WXNSmrPtr<IWexaInstanceName>(qumo::pf::Context*, qumo::pf::InstanceManager&)> name;
    const char* keys;
    const char* where;
};

TEST_F(GeneratedCreation, NamesFromTheContextLieInItsNamespace)
{
    const NameCase cases[] = {
        {"filter, no namespace", "", VANTOR_IndicationFilter::createInstanceName,
         "SystemCreationClassName=QUMO_System*,SystemName=sys*,CreationClassName=VANTOR_IndicationFilter*,Name=f1*",
         "isubhost/interop"},
        {"filter, namespace", "root/cimv2", VANTOR_IndicationFilter::createInstanceName,
         "SystemCreationClassName=QUMO_System*,SystemName=sys*,CreationClassName=VANTOR_IndicationFilter*,Name=f1*",
         "isubhost/root/cimv2"},
        {"cimxml destination", "other", VANTOR_ListenerDestinationCIMXML::createInstanceName,
         "SystemCreationClassName=QUMO_System*,SystemName=sys*,CreationClassName=VANTOR_ListenerDestinationCIMXML*,"
         "Name=d1*",
         "isubhost/other"},
        {"base filter", "", CIM_IndicationFilter::createInstanceName,
         "SystemCreationClassName=QUMO_System*,SystemName=sys*,CreationClassName=CIM_IndicationFilter*,Name=f1*",
         "isubhost/interop"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        WXNString nameSpace(c.nameSpace);
        ctx.SetCurrentNameSpace(nameSpace);
        WXNSmrPtr<IWexaInstanceName> name = c.name(&ctx, bench.mgr());
        ASSERT_FALSE(name.IsNull());
        EXPECT_EQ(c.keys, keys(name));
        EXPECT_EQ(c.where, where(name));
        qumo::pf::Context plain;
        EXPECT_TRUE(c.name(&plain, bench.mgr()).IsNull());
        EXPECT_TRUE(c.name(NULL, bench.mgr()).IsNull());
    }
}

TEST_F(GeneratedCreation, MemberKeyedClassesLieInInteropWhateverTheContext)
{
    WXNString other("other");
    ctx.SetCurrentNameSpace(other);
    WXNSmrPtr<qumo::pf::Instance> destination = VANTOR_ListenerDestinationCIMXML::create(&ctx, bench.mgr());
    EXPECT_EQ("isubhost/interop", where(destination->getInstanceName()));
    EXPECT_EQ("SystemCreationClassName=QUMO_System*,SystemName=sys*,"
              "CreationClassName=VANTOR_ListenerDestinationCIMXML*,Name=d1*",
              keys(destination->getInstanceName()));

    ctx.SetCurrentInstanceID("collection-1");
    WXNSmrPtr<qumo::pf::Instance> collection = VANTOR_FilterCollection::create(bench.mgr(), &ctx);
    EXPECT_EQ("InstanceID=collection-1*", keys(collection->getInstanceName()));
    EXPECT_EQ("isubhost/interop", where(collection->getInstanceName()));

    WXNSmrPtr<qumo::pf::Instance> data = VANTOR_IndicationServiceSettingData::createInstance(bench.mgr(), &ctx);
    EXPECT_EQ("InstanceID=VANTOR:IndicationServiceSettingData*", keys(data->getInstanceName()));
    EXPECT_EQ("isubhost/interop", where(data->getInstanceName()));
    EXPECT_EQ(data.Get(), VANTOR_IndicationServiceSettingData::createInstance(bench.mgr(), &ctx).Get());
    EXPECT_EQ(1u, count("VANTOR_IndicationServiceSettingData"));
}

TEST_F(GeneratedCreation, BaseServiceHasNoNamespacePath)
{
    WXNSmrPtr<qumo::pf::Instance> service = CIM_IndicationService::create(bench.mgr(), &ctx);
    EXPECT_EQ("-", where(service->getInstanceName()));
    EXPECT_EQ("SystemCreationClassName=*,SystemName=*,CreationClassName=*,Name=*", keys(service->getInstanceName()));
}

typedef std::function<WXNSmrPtr<qumo::pf::Instance>(WXNSmrPtr<IWexaValue>&, WXNSmrPtr<IWexaValue>&,
                                                    qumo::pf::InstanceManager&, bool, bool, qumo::pf::Context*)>
    AssocCreate;

struct AssocCase {
    const char* label;
    AssocCreate create;
    const char* first;
    const char* second;
    const char* keys;
    const char* where;
    bool sharesValues;
};

TEST_F(GeneratedCreation, AssociationFormsNameTheirEnds)
{
    const AssocCase cases[] = {
        {"caller form", QUMO_HostedService::create, "QUMO_System", "VANTOR_IndicationService",
         "Antecedent=QUMO_System,Dependent=VANTOR_IndicationService", "-", true},
        {"caller form root", CIM_Dependency::create, "CIM_System", "CIM_Service",
         "Antecedent=CIM_System,Dependent=CIM_Service", "-", true},
        {"caller interop form", QUMO_ElementCapabilities::create, "VANTOR_IndicationService",
         "VANTOR_IndicationServiceCapabilities",
         "ManagedElement=VANTOR_IndicationService*,Capabilities=VANTOR_IndicationServiceCapabilities*",
         "isubhost/interop", true},
        {"membership", VANTOR_MemberOfCollection::create, "VANTOR_FilterCollection", "VANTOR_IndicationFilter",
         "Collection=VANTOR_FilterCollection*,Member=VANTOR_IndicationFilter*", "isubhost/interop", true},
        {"collection subscription", VANTOR_FilterCollectionSubscription::create, "VANTOR_FilterCollection",
         "VANTOR_ListenerDestinationCIMXML",
         "Filter=VANTOR_FilterCollection*,Handler=VANTOR_ListenerDestinationCIMXML*",
         "isubhost/interop", true},
        {"interop path form", VANTOR_ServiceAffectsElement::create, "VANTOR_IndicationFilter",
         "VANTOR_IndicationService",
         "AffectedElement=VANTOR_IndicationFilter*,AffectingElement=VANTOR_IndicationService*",
         "isubhost/interop", false},
        {"setting data first", VANTOR_ElementSettingData::create, "VANTOR_IndicationServiceSettingData",
         "VANTOR_IndicationService",
         "SettingData=VANTOR_IndicationServiceSettingData*,ManagedElement=VANTOR_IndicationService*",
         "isubhost/interop", false},
        {"owned element first", VANTOR_OwningCollectionElement::create, "VANTOR_FilterCollection",
         "VANTOR_IndicationService", "OwnedElement=VANTOR_FilterCollection*,OwningElement=VANTOR_IndicationService*",
         "isubhost/interop", false},
        {"concrete dependency", VANTOR_ConcreteDependency::create, "VANTOR_FilterCollection", "QUMO_RegisteredProfile",
         "Antecedent=VANTOR_FilterCollection*,Dependent=QUMO_RegisteredProfile*", "isubhost/interop", false},
        {"conforms to profile", QUMO_ElementConformsToProfile::create, "QUMO_RegisteredProfile",
         "VANTOR_IndicationService",
         "ConformantStandard=QUMO_RegisteredProfile*,ManagedElement=VANTOR_IndicationService*",
         "isubhost/interop", false},
    };
    for (const AssocCase& c : cases) {
        SCOPED_TRACE(c.label);
        WXNSmrPtr<IWexaValue> first = isubgen::ref(c.first, "one");
        WXNSmrPtr<IWexaValue> second = isubgen::ref(c.second, "two");
        IWexaValue* firstBefore = first.Get();
        WXNSmrPtr<qumo::pf::Instance> link = c.create(first, second, bench.mgr(), false, false, &ctx);
        // Unresolved ends are left as the caller gave them.
        EXPECT_EQ(firstBefore, first.Get());
        WXNSmrPtr<IWexaInstanceName> name = link->getInstanceName();
        EXPECT_EQ(c.keys, keys(name));
        EXPECT_EQ(c.where, where(name));
        EXPECT_EQ(c.sharesValues, name->getKeyPropertyAt(0)->getValue().Get() == first.Get());
        EXPECT_FALSE(bench.mgr().getInstance(name).IsNull());
    }
}

TEST_F(GeneratedCreation, InteropPathFormRefusesAMissingEnd)
{
    WXNSmrPtr<IWexaValue> missing;
    WXNSmrPtr<IWexaValue> capabilities = isubgen::ref("CIM_Capabilities", "c");
    EXPECT_ANY_THROW(CIM_ElementCapabilities::create(missing, capabilities, bench.mgr(), false, false, &ctx));
    EXPECT_EQ(0u, count("CIM_ElementCapabilities"));
}

TEST_F(GeneratedCreation, SubscriptionTakesTheResolvedEndsAsItsKeys)
{
    WXNSmrPtr<qumo::pf::Instance> filter = VANTOR_IndicationFilter::create(&ctx, bench.mgr());
    WXNSmrPtr<qumo::pf::Instance> destination = VANTOR_ListenerDestinationCIMXML::create(&ctx, bench.mgr());
    WXNSmrPtr<IWexaValue> filterRef(new CWexaValue(filter->getInstanceName()));
    WXNSmrPtr<IWexaValue> handlerRef(new CWexaValue(destination->getInstanceName()));
    IWexaValue* given = filterRef.Get();
    WXNSmrPtr<qumo::pf::Instance> subscription =
        VANTOR_IndicationSubscription::create(bench.mgr(), filterRef, handlerRef, true, true, &ctx);
    EXPECT_NE(given, filterRef.Get());
    WXNSmrPtr<IWexaInstanceName> name = subscription->getInstanceName();
    EXPECT_EQ(filterRef.Get(), name->getKeyPropertyAt(0)->getValue().Get());
    EXPECT_EQ(handlerRef.Get(), name->getKeyPropertyAt(1)->getValue().Get());
    EXPECT_EQ(filterRef.Get(), ctx.GetSubscriptionFilter().Get());
    EXPECT_EQ(handlerRef.Get(), ctx.GetSubscriptionHandler().Get());
    EXPECT_EQ("isubhost/interop", where(name));
    EXPECT_EQ("VANTOR_IndicationSubscription", str(name->getClassname()));
    EXPECT_EQ(filterRef.Get(), subscription->getPropertyByName("Filter", true)->getValue().Get());
}

TEST_F(GeneratedCreation, CallerFormKeysAreTheResolvedValues)
{
    WXNSmrPtr<qumo::pf::Instance> filter = VANTOR_IndicationFilter::create(&ctx, bench.mgr());
    WXNSmrPtr<qumo::pf::Instance> destination = VANTOR_ListenerDestinationCIMXML::create(&ctx, bench.mgr());
    WXNSmrPtr<IWexaValue> first(new CWexaValue(filter->getInstanceName()));
    WXNSmrPtr<IWexaValue> second(new CWexaValue(destination->getInstanceName()));
    IWexaValue* given = first.Get();
    WXNSmrPtr<qumo::pf::Instance> link = QUMO_HostedService::create(first, second, bench.mgr(), true, true, &ctx);
    EXPECT_NE(given, first.Get());
    EXPECT_EQ(first.Get(), link->getInstanceName()->getKeyPropertyAt(0)->getValue().Get());
    EXPECT_EQ(second.Get(), link->getInstanceName()->getKeyPropertyAt(1)->getValue().Get());
    EXPECT_EQ(first.Get(), link->getPropertyByName("Antecedent", true)->getValue().Get());
}

TEST_F(GeneratedCreation, SubscriptionRefusesAForeignContextBeforeBuildingAnything)
{
    struct Case {
        const char* label;
        std::function<void(qumo::pf::Context*)> create;
        const char* unit;
        unsigned line;
    };
    WXNSmrPtr<IWexaValue> filterRef = isubgen::ref("VANTOR_IndicationFilter", "f");
    WXNSmrPtr<IWexaValue> handlerRef = isubgen::ref("VANTOR_ListenerDestinationCIMXML", "d");
    const Case cases[] = {
        {"vendor",
         [&](qumo::pf::Context* c) {
             VANTOR_IndicationSubscription::create(bench.mgr(), filterRef, handlerRef, false, false, c);
         },
         "VANTOR_IndicationSubscription", 211},
        {"base",
         [&](qumo::pf::Context* c) {
             CIM_IndicationSubscription::create(bench.mgr(), filterRef, handlerRef, false, false, c);
         },
         "CIM_IndicationSubscription", 259},
    };
    qumo::pf::Context plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qumo::pf::Context* contexts[] = {&plain, NULL};
        for (qumo::pf::Context* context : contexts) {
            try {
                c.create(context);
                ADD_FAILURE() << "no assertion";
            } catch (const CI_Exception_& e) {
                EXPECT_EQ(CI_EASSERTFAIL, e.getCode());
                EXPECT_EQ(std::string("qumo-addons/Providers/IndicationSubscriptionProvider/Generated/") + c.unit,
                          e.getFile().data());
                EXPECT_EQ(c.line, e.getLine());
                EXPECT_STREQ("subContext != NULL", e.getArg(1).data());
            }
        }
        EXPECT_EQ(0u, count(c.unit));
    }
}

TEST_F(GeneratedCreation, FilterWithAForeignContextHasNoPathToRegister)
{
    // Named with a null path, which the registry refuses: nothing is left.
    qumo::pf::Context plain;
    EXPECT_ANY_THROW(VANTOR_IndicationFilter::create(&plain, bench.mgr()));
    EXPECT_EQ(0u, count("VANTOR_IndicationFilter"));
}

}  // namespace
