#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "QUMO_CommMechanismForManager.h"
#include "QUMO_ElementConformsToProfile.h"
#include "QUMO_ElementSoftwareIdentity.h"
#include "QUMO_HostedService.h"
#include "QUMO_NamespaceInManager.h"
#include "QUMO_ObjectManager.h"
#include "QUMO_ReferencedProfile.h"
#include "SPBuilder.h"
#include "SPContext.h"
#include "ServerProfileProviderClassRegistration.h"
#include "WexaProviderPluginManager.h"

using namespace qumo::srvprof;
using namespace pftest;
using pftest::str;

namespace {

class HostContext : public RecordingContext {
public:
    explicit HostContext(const char* host) : _host(host) {}
    WXNString getAdvertisedHostName() const override { return _host; }

private:
    WXNString _host;
};

WXNSmrPtr<WexaProviderInfo> providerIn(const char* name, const char* nameSpace)
{
    WXNSmrPtr<WexaProviderInfo> info(new WexaProviderInfo());
    info->setName(name);
    info->setNameSpace(nameSpace);
    return info;
}

std::string prop(const WXNObject& object, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(name, true);
    if (property.IsNull() || property->getValue().IsNull())
        return "<null>";
    return str(property->getValue()->getAsString());
}

// A provider whose manager knows the classes of the object manager's tree.
class Fixture {
public:
    explicit Fixture(const char* host) : context(new HostContext(host))
    {
        provider.setProviderContext(context);
        ServerProfileProviderClassRegistration::initialize(provider.getInstanceManager());
        SPContext::GetInstance()->setInstanceManager(provider.getInstanceManager());
    }
    // A class and its subclasses hold each other: unlink them.
    ~Fixture()
    {
        for (const char* root : {"CIM_ManagedElement", "CIM_Component", "CIM_Dependency",
                                 "CIM_ElementConformsToProfile", "CIM_ElementCapabilities"}) {
            WXNSmrPtr<qumo::pf::Class> cls = provider.getInstanceManager().lookupClass(root);
            if (cls.IsNull())
                continue;
            qumo::pf::Class::ClassList all = cls->getDeepChildClasses(true);
            WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class> > it(*all);
            while (it())
                it.key()->setBaseClass(WXNSmrPtr<qumo::pf::Class>());
        }
    }
    WXNObjectList all(const char* cls) { return provider.getInstanceManager().enumerateInstances(cls); }
    WXNObject one(const char* cls)
    {
        WXNObjectList list = all(cls);
        EXPECT_EQ(1u, list->entries()) << cls;
        return list->at(0);
    }

    TestProvider provider;
    WXNSmrPtr<qumo::IProviderContext> context;
};

TEST(ObjectManagerPassTest, HostDecidesNamesAndNameFormat)
{
    struct Case {
        const char* host;
        const char* nameFormat;
    } cases[] = {
        {"10.1.2.3", "IP"},
        {"fe80::1", "IP"},
        {"1.2.3", "Other"},
        {"server.example.com", "Other"},
    };
    for (const Case& c : cases) {
        Fixture f(c.host);
        QUMO_ObjectManager::createAllInstances();
        WXNObject system = f.one("QUMO_System");
        EXPECT_EQ(c.host, prop(system, "Name")) << c.host;
        EXPECT_EQ(c.nameFormat, prop(system, "NameFormat")) << c.host;
        WXNObject om = f.one("QUMO_ObjectManager");
        EXPECT_EQ(std::string("VANTOR:") + c.host, prop(om, "Name")) << c.host;
        EXPECT_EQ(c.host, prop(om, "SystemName")) << c.host;
        EXPECT_EQ(std::string("VANTOR:") + c.host, str(om->getInstanceName()->getKeyPropertyAt(3)
                                                            ->getValue()->getAsString()));
        EXPECT_EQ(std::string(c.host), str(om->getInstanceName()->getNameSpacePath()->getHost()));
        EXPECT_TRUE(SPContext::GetInstance()->getCurrentSystem()->toString() ==
                    om->getInstanceName()->toString());
    }
}

TEST(ObjectManagerPassTest, ObjectManagerAndSystemValues)
{
    Fixture f("h1");
    QUMO_ObjectManager::createAllInstances();
    WXNObject om = f.one("QUMO_ObjectManager");
    struct Expect {
        WXNObject object;
        const char* property;
        std::string value;
    } expected[] = {
        {om, "SystemCreationClassName", "QUMO_System"},
        {om, "CreationClassName", "QUMO_ObjectManager"},
        {om, "ElementName", "Vantor CIM Server"},
        {om, "Description", "Vantor CIM Server Version 2.7.3.1.0.5D"},
        {om, "Started", "true"},
        {om, "GatherStatisticalData", "false"},
        {om, "StartMode", "Automatic"},
        {f.one("QUMO_System"), "Caption", "Computer System"},
        {f.one("QUMO_System"), "ElementName", "Computer System"},
        {f.one("QUMO_System"), "Description", "WBEM-enabled computer system"},
        {f.one("QUMO_System"), "CreationClassName", "QUMO_System"},
        {f.one("QUMO_System"), "PrimaryOwnerName", ""},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(e.value, prop(e.object, e.property)) << e.property;
    for (WXNObject object : {om, f.one("QUMO_System")}) {
        WXNValue status = object->getPropertyByName("OperationalStatus", true)->getValue();
        ASSERT_EQ(1u, status->getArray()->entries());
        EXPECT_EQ("2", str(status->getArray()->at(0)->getAsString()));
    }
    WXNValue roles = f.one("QUMO_System")->getPropertyByName("Roles", true)->getValue();
    ASSERT_FALSE(roles->getArray().IsNull());
    EXPECT_EQ(0u, roles->getArray()->entries());
}

TEST(ObjectManagerPassTest, NamespacesAndAssociationsOnceAcrossPasses)
{
    WexaProviderPluginManager providers{WXNSmrPtr<IWexaRepository>()};
    providers.addProvider(providerIn("a1", "root/a"));
    providers.addProvider(providerIn("i1", "interop"));
    providers.addProvider(providerIn("a2", "root/a"));
    Fixture f("h2");
    for (int pass = 0; pass < 2; ++pass) {
        QUMO_ObjectManager::createAllInstances();
        EXPECT_EQ(1u, f.all("QUMO_ObjectManager")->entries());
        EXPECT_EQ(1u, f.all("QUMO_System")->entries());
        EXPECT_EQ(1u, f.all("QUMO_HostedService")->entries()) << "pass " << pass;
        EXPECT_EQ(2u, f.all("QUMO_Namespace")->entries());
        EXPECT_EQ(2u, f.all("QUMO_NamespaceInManager")->entries()) << "pass " << pass;
    }
    // "interop" is listed first: its instance was registered first.
    WXNObjectList namespaces = f.all("QUMO_Namespace");
    std::vector<std::string> seen;
    for (uint64_t i = 0; i < namespaces->entries(); ++i) {
        WXNObject ns = namespaces->at(i);
        seen.push_back(prop(ns, "Name"));
        EXPECT_EQ("VANTOR:h2", prop(ns, "ObjectManagerName"));
        EXPECT_EQ("h2", prop(ns, "SystemName"));
        EXPECT_EQ("2", prop(ns, "ClassType"));
        EXPECT_EQ("CIM", prop(ns, "DescriptionOfClassType"));
        EXPECT_EQ("QUMO_Namespace", prop(ns, "CreationClassName"));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ((std::vector<std::string>{"interop", "root/a"}), seen);

    WXNObject hosted = f.one("QUMO_HostedService");
    WXNObject om = f.one("QUMO_ObjectManager");
    WXNObject system = f.one("QUMO_System");
    EXPECT_EQ(str(system->getInstanceName()->toString()),
              str(hosted->getPropertyByName("Antecedent", true)->getValue()->getReference()->toString()));
    EXPECT_EQ(str(om->getInstanceName()->toString()),
              str(hosted->getPropertyByName("Dependent", true)->getValue()->getReference()->toString()));
    EXPECT_EQ("h2", str(hosted->getInstanceName()->getNameSpacePath()->getHost()));

    // A provider in a new namespace shows at the next pass.
    providers.addProvider(providerIn("b1", "root/b"));
    QUMO_ObjectManager::createAllInstances();
    EXPECT_EQ(3u, f.all("QUMO_Namespace")->entries());
    EXPECT_EQ(3u, f.all("QUMO_NamespaceInManager")->entries());
}

TEST(ObjectManagerPassTest, NullContextChangesNothing)
{
    Fixture f("h3");
    QUMO_ObjectManager::createAllInstances();
    WXNSmrPtr<qumo::pf::Instance> om = f.provider.getInstanceManager().getPFInstance(
        f.one("QUMO_ObjectManager")->getInstanceName(), nullptr);
    om->setUpdateStamp(7);
    om->update(nullptr);
    EXPECT_EQ(7, om->getUpdateStamp());
    om->update(SPContext::GetInstance());
    EXPECT_NE(7, om->getUpdateStamp());
}

typedef WXNSmrPtr<qumo::pf::Instance> (*CreateAssociation)(WXNSmrPtr<IWexaValue>&, WXNSmrPtr<IWexaValue>&,
                                                           qumo::pf::InstanceManager&, bool, bool,
                                                           qumo::pf::Context*);

TEST(ObjectManagerPassTest, AssociationsKeyBothEndsInOrderAndDestroyByRole)
{
    struct Case {
        const char* cls;
        CreateAssociation create;
        const char* first;
        const char* second;
        const char* role;
    } cases[] = {
        {"QUMO_HostedService", &QUMO_HostedService::create, "Antecedent", "Dependent", ""},
        {"QUMO_NamespaceInManager", &QUMO_NamespaceInManager::create, "Antecedent", "Dependent", "Dependent"},
        {"QUMO_CommMechanismForManager", &QUMO_CommMechanismForManager::create, "Antecedent", "Dependent", ""},
        {"QUMO_ElementConformsToProfile", &QUMO_ElementConformsToProfile::create, "ConformantStandard",
         "ManagedElement", "ManagedElement"},
        {"QUMO_ElementSoftwareIdentity", &QUMO_ElementSoftwareIdentity::create, "Antecedent", "Dependent", ""},
        {"QUMO_ReferencedProfile", &QUMO_ReferencedProfile::create, "Antecedent", "Dependent", "Antecedent"},
    };
    Fixture f("h4");
    QUMO_ObjectManager::createAllInstances();
    WXNObject om = f.one("QUMO_ObjectManager");
    WXNObject system = f.one("QUMO_System");
    for (const Case& c : cases) {
        WXNSmrPtr<IWexaValue> a = SPBuilder::referenceTo(system->getInstanceName());
        WXNSmrPtr<IWexaValue> b = SPBuilder::referenceTo(om->getInstanceName());
        WXNSmrPtr<qumo::pf::Instance> link =
            c.create(a, b, f.provider.getInstanceManager(), false, false, SPContext::GetInstance());
        WXNInstanceName name = link->getInstanceName();
        ASSERT_EQ(2u, name->getNumberOfKeyProperties()) << c.cls;
        EXPECT_EQ(c.first, str(name->getKeyPropertyAt(0)->getName())) << c.cls;
        EXPECT_EQ(c.second, str(name->getKeyPropertyAt(1)->getName())) << c.cls;
        EXPECT_EQ(str(system->getInstanceName()->toString()),
                  str(name->getKeyPropertyAt(0)->getValue()->getReference()->toString()))
            << c.cls;
        EXPECT_EQ("h4", str(name->getNameSpacePath()->getHost())) << c.cls;
        EXPECT_NE(0, link->getUpdateStamp()) << c.cls;
        uint64_t before = f.all(c.cls)->entries();
        link->destroy(WXNString(c.role));
        EXPECT_EQ(before - 1, f.all(c.cls)->entries()) << c.cls << " role '" << c.role << "'";
    }
}

}  // namespace
