// The generated halves: property views by index and name, counts, initial
// values, identity, methods, creation, refresh and role-based removal.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "CIM_CIMXMLCommunicationMechanism.h"
#include "CIM_Component.h"
#include "CIM_Dependency.h"
#include "CIM_ElementCapabilities.h"
#include "CIM_ElementSoftwareIdentity.h"
#include "CIM_EnabledLogicalElement.h"
#include "CIM_ManagedSystemElement.h"
#include "CIM_NamespaceInManager.h"
#include "CIM_ObjectManagerCommunicationMechanism.h"
#include "CIM_QueryCapabilities.h"
#include "CIM_RegisteredProfile.h"
#include "CIM_RegisteredSubProfile.h"
#include "CIM_Service.h"
#include "CIM_SoftwareIdentity.h"
#include "CIM_SubProfileRequiresProfile.h"
#include "CIM_System.h"
#include "CIM_WBEMService.h"
#include "QUMO_ElementSoftwareIdentity.h"
#include "QUMO_ProductSoftwareComponent.h"
#include "QUMO_SubProfileRequiresProfile.h"
#include "QUMO_System.h"
#include "ServerProfileStrings.h"
#include "WxnObjectTestSupport.h"

using namespace qumo::srvprof;

using sptest::text;

namespace {

typedef std::function<qumo::pf::Instance*(qumo::pf::InstanceManager&)> Maker;

template <class T>
Maker make()
{
    return [](qumo::pf::InstanceManager& m) { return new T(m); };
}

struct ViewCase {
    const char* label;
    Maker maker;
    size_t index;
    bool withBase;
    const char* name;  // NULL: no property
    bool key;
};

class BindingPattern : public ::testing::Test {
protected:
    sptest::Bench bench;
};

TEST_F(BindingPattern, IndexViewsRunFromTheClassTowardsTheRoot)
{
    const ViewCase cases[] = {
        {"xml own 0", make<CIM_CIMXMLCommunicationMechanism>(), 0, false, "CIMXMLProtocolVersion", false},
        {"xml own 1", make<CIM_CIMXMLCommunicationMechanism>(), 1, false, "CIMValidated", false},
        {"xml 2 own view", make<CIM_CIMXMLCommunicationMechanism>(), 2, false, NULL, false},
        {"xml 2 whole", make<CIM_CIMXMLCommunicationMechanism>(), 2, true, "CommunicationMechanism", false},
        {"xml 22", make<CIM_CIMXMLCommunicationMechanism>(), 22, true, "Caption", false},
        {"xml 24", make<CIM_CIMXMLCommunicationMechanism>(), 24, true, "ElementName", false},
        {"xml 25", make<CIM_CIMXMLCommunicationMechanism>(), 25, true, NULL, false},
        {"system 0", make<CIM_System>(), 0, false, "CreationClassName", true},
        {"system 4", make<CIM_System>(), 4, false, "Roles", false},
        // Name is a key of systems, services and access points, listed after
        // their own properties, and a plain property of a software identity.
        {"system 5 whole", make<CIM_System>(), 5, true, "Name", true},
        {"system 6 whole", make<CIM_System>(), 6, true, "EnabledState", false},
        {"system 12 whole", make<CIM_System>(), 12, true, "Caption", false},
        {"service 7 whole", make<CIM_Service>(), 7, true, "Name", true},
        {"service 13 whole", make<CIM_Service>(), 13, true, "StatusDescriptions", false},
        {"sap 3 whole", make<CIM_ServiceAccessPoint>(), 3, true, "Name", true},
        {"xml 15 whole", make<CIM_CIMXMLCommunicationMechanism>(), 15, true, "Name", true},
        {"wbem own view", make<CIM_WBEMService>(), 0, false, NULL, false},
        {"wbem whole", make<CIM_WBEMService>(), 0, true, "SystemCreationClassName", true},
        {"subprofile own view", make<CIM_RegisteredSubProfile>(), 0, false, NULL, false},
        {"subprofile whole", make<CIM_RegisteredSubProfile>(), 0, true, "InstanceID", true},
        {"query 0", make<CIM_QueryCapabilities>(), 0, false, "CQLFeatures", false},
        {"query 1 whole", make<CIM_QueryCapabilities>(), 1, true, "InstanceID", true},
        {"element caps 2", make<CIM_ElementCapabilities>(), 2, true, NULL, false},
        {"service 5", make<CIM_Service>(), 5, false, "StartMode", false},
        {"service 6", make<CIM_Service>(), 6, true, "Started", false},
        {"software 7", make<CIM_SoftwareIdentity>(), 7, true, "InstanceID", true},
        {"software 14", make<CIM_SoftwareIdentity>(), 14, true, "Name", false},
        {"omcm 10", make<CIM_ObjectManagerCommunicationMechanism>(), 10, true, "SystemCreationClassName", true},
        {"omcm 22", make<CIM_ObjectManagerCommunicationMechanism>(), 22, true, "ElementName", false},
        {"omcm 23", make<CIM_ObjectManagerCommunicationMechanism>(), 23, true, NULL, false},
        {"profile 6", make<CIM_RegisteredProfile>(), 6, false, "AdvertiseTypeDescriptions", false},
        {"mse 2", make<CIM_ManagedSystemElement>(), 2, false, "Name", false},
        {"mse 0", make<CIM_ManagedSystemElement>(), 0, false, "OperationalStatus", false},
        {"ele 3", make<CIM_EnabledLogicalElement>(), 3, true, "EnabledDefault", false},
        {"ele 6", make<CIM_EnabledLogicalElement>(), 6, true, "Name", false},
        {"ele 9", make<CIM_EnabledLogicalElement>(), 9, true, "ElementName", false},
        {"qumo system own view", make<QUMO_System>(), 0, false, NULL, false},
        {"qumo system whole", make<QUMO_System>(), 0, true, "CreationClassName", true},
        {"qumo psc 1", make<QUMO_ProductSoftwareComponent>(), 1, true, "Dependent", true},
        {"qumo psc 2", make<QUMO_ProductSoftwareComponent>(), 2, true, "GroupComponent", true},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.label);
        WXNSmrPtr<qumo::pf::Instance> object(c.maker(bench.mgr()));
        WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(c.index, c.withBase);
        if (c.name == NULL) {
            EXPECT_TRUE(property.IsNull());
            continue;
        }
        ASSERT_FALSE(property.IsNull());
        EXPECT_EQ(str(property->getName()), c.name);
        EXPECT_EQ(property->isKey(), c.key);
    }
}

TEST_F(BindingPattern, CountsOwnAndWithInheritedProperties)
{
    const struct {
        const char* label;
        Maker maker;
        size_t own;
        size_t all;
    } cases[] = {
        {"CIM_CIMXMLCommunicationMechanism", make<CIM_CIMXMLCommunicationMechanism>(), 2, 25},
        {"CIM_ObjectManagerCommunicationMechanism", make<CIM_ObjectManagerCommunicationMechanism>(), 10, 23},
        {"CIM_System", make<CIM_System>(), 5, 15},
        {"CIM_WBEMService", make<CIM_WBEMService>(), 0, 17},
        {"CIM_SubProfileRequiresProfile", make<CIM_SubProfileRequiresProfile>(), 0, 2},
        {"CIM_RegisteredSubProfile", make<CIM_RegisteredSubProfile>(), 0, 10},
        {"CIM_QueryCapabilities", make<CIM_QueryCapabilities>(), 1, 5},
        {"CIM_ElementCapabilities", make<CIM_ElementCapabilities>(), 2, 2},
        {"CIM_SoftwareIdentity", make<CIM_SoftwareIdentity>(), 12, 18},
        {"CIM_ElementSoftwareIdentity", make<CIM_ElementSoftwareIdentity>(), 2, 4},
        {"CIM_EnabledLogicalElement", make<CIM_EnabledLogicalElement>(), 4, 10},
        {"QUMO_System", make<QUMO_System>(), 0, 15},
        {"QUMO_ProductSoftwareComponent", make<QUMO_ProductSoftwareComponent>(), 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WXNSmrPtr<qumo::pf::Instance> object(c.maker(bench.mgr()));
        EXPECT_EQ(object->getNumberOfProperties(false), c.own);
        EXPECT_EQ(object->getNumberOfProperties(true), c.all);
        // The framework walks every index below the count and finds a property.
        for (size_t i = 0; i < c.all; ++i)
            EXPECT_FALSE(object->getPropertyAt(i, true).IsNull()) << i;
    }
}

TEST_F(BindingPattern, NamesAreFoundIgnoringCaseInTheClassThatStoresThem)
{
    CIM_CIMXMLCommunicationMechanism xml(bench.mgr());
    EXPECT_EQ(str(xml.getPropertyByName("cimvalidated", false)->getName()), "CIMValidated");
    EXPECT_TRUE(xml.getPropertyByName("Caption", false).IsNull());
    EXPECT_EQ(str(xml.getPropertyByName("Caption", true)->getName()), "Caption");
    EXPECT_EQ(str(xml.getPropertyByName("Version", true)->getName()), "Version");
    EXPECT_TRUE(xml.getPropertyByName("NoSuchProperty", true).IsNull());
    EXPECT_EQ(CIM_ElementCapabilities::_getPropertyIndex("capabilities"), 1);
    EXPECT_EQ(QUMO_ProductSoftwareComponent::_getPropertyIndex("DEPENDENT"), 1);
    EXPECT_EQ(QUMO_System::_getPropertyIndex("Name"), -1);
    QUMO_System system(bench.mgr());
    EXPECT_TRUE(system.getPropertyByName("Name", false).IsNull());
    EXPECT_EQ(str(system.getPropertyByName("Name", true)->getName()), "Name");
    EXPECT_TRUE(system.getPropertyByName("name", true)->isKey());
    CIM_SoftwareIdentity software(bench.mgr());
    EXPECT_FALSE(software.getPropertyByName("Name", true)->isKey());
}

TEST_F(BindingPattern, UnsetAndInitialValues)
{
    CIM_SoftwareIdentity software(bench.mgr());
    const std::pair<const char*, const char*> seeded[] = {
        {"MajorVersion", "2"}, {"MinorVersion", "7"}, {"RevisionNumber", "3"}, {"BuildNumber", "5"}};
    for (const auto& s : seeded) {
        WXNSmrPtr<IWexaProperty> p = software.getPropertyByName(s.first, false);
        EXPECT_EQ(text(p), s.second) << s.first;
        EXPECT_FALSE(p->isKey());
        EXPECT_TRUE(p->getValue()->getType()->getName() == "uint16") << s.first;
    }
    // The seeded numbers are those of the version text.
    std::string version = str(ServerProfileStrings::serverVersion());
    EXPECT_EQ(text(software.getPropertyByName("VersionString", false)), version);
    EXPECT_EQ(version.substr(0, 6), "2.7.3.");
    EXPECT_EQ(version.substr(version.size() - 2), "5D");
    WXNSmrPtr<IWexaProperty> id = software.getPropertyByName("InstanceID", false);
    EXPECT_TRUE(id->isKey());
    ASSERT_FALSE(id->getValue().IsNull());
    EXPECT_EQ(text(id), "");
    for (const char* array : {"TargetOperatingSystems", "Languages", "Classifications", "ClassificationDescriptions"}) {
        WXNSmrPtr<IWexaValue> v = software.getPropertyByName(array, false)->getValue();
        ASSERT_FALSE(v.IsNull()) << array;
        EXPECT_TRUE(v->getArray().IsNull()) << array;
        EXPECT_TRUE(v->getType()->isArray()) << array;
    }

    CIM_EnabledLogicalElement element(bench.mgr());
    EXPECT_EQ(text(element.getPropertyByName("EnabledState", false)), "5");
    EXPECT_EQ(text(element.getPropertyByName("RequestedState", false)), "12");
    EXPECT_EQ(text(element.getPropertyByName("EnabledDefault", false)), "2");
    CIM_ElementSoftwareIdentity plain(bench.mgr());
    EXPECT_EQ(text(plain.getPropertyByName("UpgradeCondition", false)), "0");
    QUMO_ElementSoftwareIdentity served(bench.mgr());
    EXPECT_EQ(text(served.getPropertyByName("UpgradeCondition", true)), "4");
    EXPECT_TRUE(served.getPropertyByName("Antecedent", true)->getValue().IsNull());
}

TEST_F(BindingPattern, IdentityAndMethods)
{
    QUMO_System system(bench.mgr());
    EXPECT_EQ(str(system.getClassName()), "QUMO_System");
    EXPECT_EQ(str(system.getKey()), "QUMO_System");
    EXPECT_EQ(str(system.getBaseClasses()), "QUMO_System");
    CIM_System& base = system;
    EXPECT_EQ(str(base.getClassName()), "QUMO_System");
    EXPECT_EQ(str(base.CIM_System::getBaseClasses()), "CIM_System");

    WXNParameterList out(new WXNValSlist<WXNParameter>());
    for (qumo::pf::Instance* object : std::vector<qumo::pf::Instance*>{&system, new CIM_ElementCapabilities(bench.mgr())}) {
        EXPECT_TRUE(object->executeMethod("Reset", WXNParameterList(), out, WXNTransaction()).IsNull());
        if (object != &system)
            delete object;
    }
    EXPECT_EQ(out->entries(), 0u);
}

// A generated-update class whose hook hands back what the test sets.
class QueryProbe : public CIM_QueryCapabilities {
public:
    explicit QueryProbe(qumo::pf::InstanceManager& m) : CIM_QueryCapabilities(m) {}
    using CIM_QueryCapabilities::updatePropertyValues;
    void updatePropertyValues(qumo::pf::Context*, ClassBinding::ValueList& features) override
    {
        if (fill)
            features = next;
    }
    ClassBinding::ValueList stored() const { return _CQLFeatures; }
    bool fill = true;
    ClassBinding::ValueList next;
};

TEST_F(BindingPattern, GeneratedUpdateStampsAndComparesListsByIdentity)
{
    QueryProbe probe(bench.mgr());
    probe.next = ClassBinding::newList();
    probe.update(&bench.context);
    EXPECT_EQ(probe.getUpdateStamp(), static_cast<time_t>(bench.context.getCurrentTimeStamp()));
    EXPECT_TRUE((void*)probe.stored() == (void*)probe.next);
    probe.next = ClassBinding::newList();  // equal contents, another list
    probe.update(&bench.context);
    EXPECT_TRUE((void*)probe.stored() == (void*)probe.next);
    probe.fill = false;  // the hook leaves the local null
    probe.update(&bench.context);
    EXPECT_TRUE(probe.stored().IsNull());
}

TEST_F(BindingPattern, NullContextUpdateLogsOnceAndChangesNothing)
{
    ServerLogCapture log;
    QueryProbe probe(bench.mgr());
    probe.setUpdateStamp(77);
    probe.next = ClassBinding::newList();
    probe.update(NULL);
    EXPECT_EQ(probe.getUpdateStamp(), 77);
    EXPECT_TRUE(probe.stored().IsNull());
    CIM_ElementCapabilities association(bench.mgr());
    association.setUpdateStamp(78);
    association.update(NULL);
    EXPECT_EQ(association.getUpdateStamp(), 78);
    EXPECT_EQ(log.count("ServerProfileProvider", 1), 2u);
    // The user-update form ignores it silently.
    CIM_System system(bench.mgr());
    system.setUpdateStamp(79);
    system.update(NULL);
    EXPECT_EQ(system.getUpdateStamp(), 79);
    EXPECT_EQ(log.count("ServerProfileProvider", 1), 2u);
    // An association of the variant keeps the framework's updateInstance.
    association.updateInstance(&bench.context);
    EXPECT_EQ(association.getUpdateStamp(), 78);
}

TEST_F(BindingPattern, CIMXMLProtocolVersionIsOneOnlyForExactlyOnePointZero)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.0", "1"}, {"1.1", "0"}, {"1.00", "0"}, {" 1.0", "0"}, {"", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        bench.adapter->version = c.first;
        bench.adapter->validated = true;
        CIM_CIMXMLCommunicationMechanism xml(bench.mgr());
        xml.update(&bench.context);
        EXPECT_EQ(text(xml.getPropertyByName("CIMXMLProtocolVersion", false)), c.second);
        EXPECT_EQ(text(xml.getPropertyByName("Version", true)), c.first);
        EXPECT_EQ(text(xml.getPropertyByName("CIMValidated", false)), "true");
        EXPECT_EQ(text(xml.getPropertyByName("CommunicationMechanism", true)), "2");
    }
}

TEST_F(BindingPattern, CreateNamesTheInstanceWithItsChainKeys)
{
    WXNSmrPtr<qumo::pf::Instance> xml = CIM_CIMXMLCommunicationMechanism::create(bench.mgr(), &bench.context);
    WXNSmrPtr<IWexaInstanceName> name = xml->getInstanceName();
    ASSERT_FALSE(name.IsNull());
    ASSERT_EQ(name->getNumberOfKeyProperties(), 4u);
    const char* keys[] = {"SystemCreationClassName", "SystemName", "CreationClassName", "Name"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(str(name->getKeyPropertyAt(i)->getName()), keys[i]);
    EXPECT_EQ(text(name->getKeyPropertyAt(1)), "sphost");
    EXPECT_TRUE(name->getNameSpacePath().IsNull());
    EXPECT_FALSE(bench.mgr().getInstance(name).IsNull());

    // Classes of the variant name their instances with their own keys only.
    WXNSmrPtr<qumo::pf::Instance> query = CIM_QueryCapabilities::create(bench.mgr(), &bench.context);
    EXPECT_EQ(query->getInstanceName()->getNumberOfKeyProperties(), 0u);
    // The user-update form names with no key.
    WXNSmrPtr<qumo::pf::Instance> system = CIM_System::create(&bench.context, bench.mgr());
    EXPECT_EQ(system->getInstanceName()->getNumberOfKeyProperties(), 0u);
    EXPECT_EQ(system->getUpdateStamp(), static_cast<time_t>(bench.context.getCurrentTimeStamp()));
}

struct Ends {
    WXNSmrPtr<IWexaValue> first;
    WXNSmrPtr<IWexaValue> second;
};

Ends ends(const char* a, const char* b)
{
    return Ends{WXNSmrPtr<IWexaValue>(new qumo::pf::Reference(pftest::path("QUMO_System", a))),
                WXNSmrPtr<IWexaValue>(new qumo::pf::Reference(pftest::path("QUMO_System", b)))};
}

TEST_F(BindingPattern, AssociationsKeepUnresolvedReferencesInMembersAndKeys)
{
    Ends e = ends("a", "b");
    void* first = (void*)e.first;
    WXNSmrPtr<qumo::pf::Instance> component =
        CIM_Component::create(e.first, e.second, bench.mgr(), false, false, &bench.context);
    EXPECT_EQ((void*)e.first, first);
    WXNSmrPtr<IWexaInstanceName> name = component->getInstanceName();
    ASSERT_EQ(name->getNumberOfKeyProperties(), 2u);
    EXPECT_EQ(str(name->getKeyPropertyAt(0)->getName()), "GroupComponent");
    EXPECT_EQ((void*)name->getKeyPropertyAt(0)->getValue(), first);
    EXPECT_EQ(str(name->getKeyPropertyAt(1)->getName()), "PartComponent");
    EXPECT_EQ((void*)component->getPropertyByName("PartComponent", true)->getValue(), (void*)e.second);

    Ends d = ends("c", "d");
    WXNSmrPtr<qumo::pf::Instance> dependency =
        CIM_Dependency::create(d.first, d.second, bench.mgr(), false, false, &bench.context);
    EXPECT_EQ(dependency->getInstanceName()->getNumberOfKeyProperties(), 0u);
    EXPECT_EQ((void*)dependency->getPropertyByName("Antecedent", true)->getValue(), (void*)d.first);
}

// An end that records the associations it is told about.
class End : public CIM_System {
public:
    End(qumo::pf::InstanceManager& m, std::vector<std::string>* log, const char* tag)
        : CIM_System(m), _log(log), _tag(tag)
    {
    }
    void disAssociate(const WXNString& assocClassName, WXNSmrPtr<qumo::pf::Instance>) override
    {
        _log->push_back(_tag + ":" + str(assocClassName));
    }

private:
    std::vector<std::string>* _log;
    std::string _tag;
};

TEST_F(BindingPattern, RoleBasedDestroyUnlinksTheNamedEndsAndDeregisters)
{
    const struct {
        const char* role;
        std::vector<std::string> unlinked;
    } cases[] = {{"", {"first:CIM_SubProfileRequiresProfile", "second:CIM_SubProfileRequiresProfile"}},
                 {"Dependent", {"second:CIM_SubProfileRequiresProfile"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        std::vector<std::string> log;
        End* firstEnd = new End(bench.mgr(), &log, "first");
        End* secondEnd = new End(bench.mgr(), &log, "second");
        firstEnd->setInstanceName(pftest::path("QUMO_System", "first"));
        secondEnd->setInstanceName(pftest::path("QUMO_System", "second"));
        WXNSmrPtr<IWexaObject> first(firstEnd);
        WXNSmrPtr<IWexaObject> second(secondEnd);
        WXNSmrPtr<IWexaValue> a(new qumo::pf::Reference(first));
        WXNSmrPtr<IWexaValue> b(new qumo::pf::Reference(second));
        WXNSmrPtr<qumo::pf::Instance> association =
            QUMO_SubProfileRequiresProfile::create(a, b, bench.mgr(), false, false, &bench.context);
        ASSERT_FALSE(bench.mgr().getInstance(association->getInstanceName()).IsNull());
        association->destroy(WXNString(c.role));
        EXPECT_EQ(log, c.unlinked);
        EXPECT_TRUE(bench.mgr().getInstance(association->getInstanceName()).IsNull());
    }
}

TEST_F(BindingPattern, DestroyWithAnUnknownRoleFailsAndKeepsTheAssociation)
{
    Ends e = ends("a", "b");
    WXNSmrPtr<qumo::pf::Instance> dependency =
        QUMO_SubProfileRequiresProfile::create(e.first, e.second, bench.mgr(), false, false, &bench.context);
    EXPECT_ANY_THROW(dependency->destroy(WXNString("Bogus")));
    EXPECT_FALSE(bench.mgr().getInstance(dependency->getInstanceName()).IsNull());
}

}  // namespace
