#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "CommunicationMechanismPass.h"
#include "SPBuilder.h"
#include "SPContext.h"

using namespace qumo::srvprof;

namespace {

// Keeps the listening URL the pass stores, as the server's context does.
class UrlContext : public pftest::RecordingContext {
public:
    WXNString getAdvertisedHostName() const override { return WXNString("h"); }
    WXNString getListeningUrl() const override { return _url; }
    void setListeningUrl(const WXNString& url) override { _url = url; }

private:
    WXNString _url;
};

std::string prop(const WXNObject& object, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(name, true);
    if (property.IsNull() || property->getValue().IsNull())
        return "<null>";
    return pftest::str(property->getValue()->getAsString());
}

std::string first(const WXNObject& object, const char* name)
{
    WXNValue value = object->getPropertyByName(name, true)->getValue();
    if (value->getArray().IsNull() || value->getArray()->isEmpty())
        return "<empty>";
    return pftest::str(value->getArray()->at(0)->getAsString());
}

class Fixture {
public:
    Fixture() : context(new UrlContext()), adapters(new WXNValSlist<WXNSmrPtr<IWexaProtocolAdapter> >())
    {
        provider.setProviderContext(context);
        ServerProfileProviderClassRegistration::initialize(provider.getInstanceManager());
        SPContext::GetInstance()->setInstanceManager(provider.getInstanceManager());
        objectManager = SPBuilder::referenceTo(WXNSmrPtr<IWexaInstanceName>(new qumo::pf::InstanceName(
            "QUMO_ObjectManager", qumo::pf::WXNPropertyList(), WXNSmrPtr<IWexaNameSpacePath>())));
    }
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
    sptest::FakeAdapter* add(const char* protocol, uint16_t mechanism)
    {
        sptest::FakeAdapter* adapter = new sptest::FakeAdapter();
        adapter->protocol = protocol;
        adapter->mechanism = mechanism;
        adapters->append(WXNSmrPtr<IWexaProtocolAdapter>(adapter));
        return adapter;
    }
    qumo::pf::InstanceList run(const std::vector<WXNString>& urls)
    {
        return CommunicationMechanismPass::run(objectManager, adapters, urls);
    }
    WXNObjectList all(const char* cls) { return provider.getInstanceManager().enumerateInstances(cls); }

    pftest::TestProvider provider;
    WXNSmrPtr<qumo::IProviderContext> context;
    CommunicationMechanismPass::AdapterList adapters;
    WXNSmrPtr<IWexaValue> objectManager;
};

TEST(CommunicationMechanismPassTest, OnePerAdapterAndUrlByProtocol)
{
    Fixture f;
    f.add("CIM-XML", 2);
    f.add("WS-Management", 4);
    std::vector<WXNString> urls = {"http://h:5988", "slp:https://h:5989"};
    EXPECT_EQ(4u, f.run(urls)->entries());
    WXNObjectList xml = f.all("QUMO_CIMXMLCommunicationMechanism");
    WXNObjectList other = f.all("QUMO_OtherCommunicationMechanism");
    ASSERT_EQ(2u, xml->entries());
    ASSERT_EQ(2u, other->entries());
    EXPECT_EQ(4u, f.all("QUMO_CommMechanismForManager")->entries());
    struct Expect {
        WXNObjectList list;
        const char* creationClass;
        const char* mechanism;
    } groups[] = {{xml, "QUMO_CIMXMLCommunicationMechanism", "2"}, {other, "QUMO_OtherCommunicationMechanism", "4"}};
    for (const Expect& g : groups) {
        for (uint64_t i = 0; i < g.list->entries(); ++i) {
            WXNObject m = g.list->at(i);
            std::string name = prop(m, "Name");
            EXPECT_EQ(g.creationClass, prop(m, "CreationClassName")) << name;
            EXPECT_EQ(g.mechanism, prop(m, "CommunicationMechanism")) << name;
            EXPECT_EQ("QUMO_System", prop(m, "SystemCreationClassName")) << name;
            EXPECT_EQ("h", prop(m, "SystemName")) << name;
            EXPECT_EQ(name.rfind("slp:", 0) == 0 ? "3" : "2", first(m, "AdvertiseTypes")) << name;
            EXPECT_EQ("2", first(m, "OperationalStatus")) << name;
            EXPECT_EQ("OK", first(m, "StatusDescriptions")) << name;
        }
    }
    // A second pass refreshes the same instances and links nothing new.
    EXPECT_EQ(4u, f.run(urls)->entries());
    EXPECT_EQ(2u, f.all("QUMO_CIMXMLCommunicationMechanism")->entries());
    EXPECT_EQ(4u, f.all("QUMO_CommMechanismForManager")->entries());
}

TEST(CommunicationMechanismPassTest, OtherAdaptersShareOneMechanismPerUrl)
{
    Fixture f;
    f.add("WS-Management", 4);
    f.add("Other", 1);
    qumo::pf::InstanceList list = f.run({"http://h:5988"});
    ASSERT_EQ(2u, list->entries());
    EXPECT_TRUE(list->at(0) == list->at(1));
    EXPECT_EQ(1u, f.all("QUMO_OtherCommunicationMechanism")->entries());
    EXPECT_EQ(1u, f.all("QUMO_CommMechanismForManager")->entries());
    // The later adapter's values win.
    EXPECT_EQ("1", prop(f.all("QUMO_OtherCommunicationMechanism")->at(0), "CommunicationMechanism"));
}

TEST(CommunicationMechanismPassTest, NoUrlMakesNothingAndEmptyUrlTakesProtocol)
{
    Fixture f;
    f.add("cim-xml", 2);
    EXPECT_EQ(0u, f.run({})->entries());
    EXPECT_EQ(0u, f.all("QUMO_CIMXMLCommunicationMechanism")->entries());
    f.run({WXNString("")});
    ASSERT_EQ(1u, f.all("QUMO_CIMXMLCommunicationMechanism")->entries());
    EXPECT_EQ("cim-xml", prop(f.all("QUMO_CIMXMLCommunicationMechanism")->at(0), "Name"));
}

}  // namespace
