// A provider with a configurable provider context, a protocol adapter that
// answers what a test sets, and a server profile context of its own, for
// the class binding tests.
#ifndef SP_BINDING_TEST_SUPPORT_H
#define SP_BINDING_TEST_SUPPORT_H

#include <string>

#include "FrameworkTestSupport.h"
#include "IWexaProtocolAdapter.h"
#include "SPContext.h"
#include "ServerProfileProviderClassRegistration.h"

namespace sptest {

using pftest::str;

class HostContext : public pftest::RecordingContext {
public:
    WXNString getAdvertisedHostName() const override { return host; }
    WXNString getListeningUrl() const override { return url; }
    WXNString host = "sphost";
    WXNString url;
};

class FakeAdapter : public IWexaProtocolAdapter {
public:
    void processInput(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&, SecurityToken, bool&,
                      bool&) override
    {
    }
    bool canProcess(const WXNHTTPRequest&) const override { return false; }
    WXNString getProtocol() const override { return protocol; }
    WXNString getAdapterName() const override { return name; }
    WXNString getVersion() const override { return version; }
    bool getValidated() const override { return validated; }
    uint16_t getStatus() const override { return 0; }
    uint16_t getCommunicationMechanism() const override { return mechanism; }
    WXNString getCommunicationMechanismDescription() const override { return description; }
    bool isManagementCommunicationMechanism() const override { return true; }
    NumberList getFunctionalProfilesSupported() const override { return profiles; }
    TextList getFunctionalProfileDescriptions() const override { return profileTexts; }
    NumberList getAuthenticationMechanismsSupported() const override { return NumberList(); }
    TextList getAuthenticationMechanismDescriptions() const override { return TextList(); }
    uint16_t getAdvertisedType() const override { return 0; }
    URLList getURL() const override { return URLList(); }
    bool canDeliverIndication(const WXNSmrPtr<IWexaObject>&) const override { return false; }
    bool deliverIndication(WXNString, WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaObject>, PropertyList) override
    {
        return false;
    }

    WXNString protocol = "cim-xml";
    WXNString name = "cim-xml Adapter";
    WXNString version = "1.0";
    bool validated = false;
    uint16_t mechanism = 2;
    WXNString description = "CIM-XML";
    NumberList profiles;
    TextList profileTexts;
};

// The provider's context is a singleton; tests make their own.
class TestSPContext : public qumo::srvprof::SPContext {
public:
    TestSPContext() {}
};

// A provider on a host context, and a server profile context on its manager.
struct Bench {
    Bench()
    {
        hostContext = new HostContext();
        provider.setProviderContext(WXNSmrPtr<qumo::IProviderContext>(hostContext));
        qumo::srvprof::ServerProfileProviderClassRegistration::initialize(provider.getInstanceManager());
        context.setInstanceManager(provider.getInstanceManager());
        context.setCurrentProtocol(WXNSmrPtr<IWexaProtocolAdapter>(adapter = new FakeAdapter()));
    }
    // Class records and their subclasses hold each other: unlink the tree.
    ~Bench()
    {
        for (const char* root : {"CIM_ManagedElement", "CIM_Component", "CIM_Dependency",
                                 "CIM_ElementConformsToProfile", "CIM_ElementCapabilities"})
            unlink(provider.getInstanceManager().lookupClass(root));
    }
    static void unlink(WXNSmrPtr<qumo::pf::Class> cls)
    {
        if (cls.IsNull())
            return;
        cls->setBaseClass(WXNSmrPtr<qumo::pf::Class>());
        qumo::pf::Class::ClassList children = cls->getChildClasses();
        if (children.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class> > it(*children);
        while (it())
            unlink(it.key());
        children->clear();
    }
    qumo::pf::InstanceManager& mgr() { return provider.getInstanceManager(); }

    pftest::TestProvider provider;
    HostContext* hostContext;
    FakeAdapter* adapter;
    TestSPContext context;
};

using pftest::ChangeRecorder;
using pftest::text;
using pftest::watch;

}  // namespace sptest

#endif
