// Two providers of the server profile provider's end-to-end test, in one
// library:
// - SpTestProfileProvider, in "root/sptest": widgets, its own registered
//   profile and the widgets that conform to it; at start-up it registers a
//   "Widget" profile with the server's profile manager, with a software
//   identity record, a subprofile, a reference to the Server profile and a
//   list of conformant widgets that differs from what it answers
//   (SPT_Widget.SetConformant(On) changes the answer while the server runs);
// - SpTestIndicationProvider, in "interop": one CIM_IndicationService.
#include <mutex>
#include <vector>

#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Class.h"
#include "Helper.h"
#include "IManager.h"
#include "IProviderContext.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "Reference.h"
#include "WexaProviderArgument.h"

namespace {

using qumo::pf::Instance;
using qumo::pf::InstanceManager;

const char ProfileNameSpace[] = "root/sptest";
const char ConformsClass[] = "CIM_ElementConformsToProfile";

// An instance over a property list, named by its key properties.
class SpInstance : public Instance {
public:
    SpInstance(InstanceManager& owner, const char* nameSpace, const char* className,
               std::vector<WXNProperty> properties)
        : Instance(owner), _className(className), _properties(std::move(properties))
    {
        WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
        for (const WXNProperty& p : _properties)
            if (p->isKey())
                keys->append(p);
        setInstanceName(WXNInstanceName(new qumo::pf::InstanceName(
            className, keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", nameSpace)))));
    }
    const WXNString& getClassName() const override { return _className; }
    size_t getNumberOfProperties(bool) const override { return _properties.size(); }
    WXNProperty getPropertyAt(size_t i, bool) override { return _properties.at(i); }
    WXNProperty getPropertyByName(const WXNString& name, bool) override
    {
        for (const WXNProperty& p : _properties)
            if (p->getName().equalsIgnoreCase(name))
                return p;
        return WXNProperty();
    }

private:
    WXNString _className;
    std::vector<WXNProperty> _properties;
};

WXNProperty text(const char* name, const char* value, bool isKey = false)
{
    return WXNProperty(new CWexaProperty(name, WXNValue(new CWexaValue(WXNString(value))), isKey));
}

WXNProperty number(const char* name, unsigned short value)
{
    return WXNProperty(new CWexaProperty(name, WXNValue(new CWexaValue(value, CWexaType::uint16)), false));
}

WXNSmrPtr<qumo::pf::Class> classOf(const char* name, bool isAssociation)
{
    return WXNSmrPtr<qumo::pf::Class>(new qumo::pf::Class(name, nullptr, nullptr, isAssociation, nullptr));
}

// Serves the widgets and its registered profile; the provider owns them.
class SpTestProfileProvider : public qumo::pf::Provider {
public:
    SpTestProfileProvider()
    {
        InstanceManager& manager = getInstanceManager();
        manager.registerClass(classOf("CIM_RegisteredProfile", false));
        manager.registerClass(classOf("SPT_Widget", false));
        manager.registerClass(classOf(ConformsClass, true));
        manager.addAssociation("CIM_RegisteredProfile", ConformsClass);
        manager.addAssociation("SPT_Widget", ConformsClass);

        _profile = new SpInstance(manager, ProfileNameSpace, "CIM_RegisteredProfile",
                                  {text("InstanceID", "SPT:Widget", true), text("RegisteredName", "Widget")});
        manager.registerInstance(_profile);
        for (const char* id : {"w1", "w2", "w3"}) {
            WXNSmrPtr<Instance> widget = newWidget(id);
            manager.registerInstance(widget);
            _widgets.push_back(widget);
        }
        setConformant(_widgets[0]->getInstanceName(), true);
        setConformant(_widgets[1]->getInstanceName(), true);
    }

    WXNSmrPtr<Instance> newWidget(const char* id);

    // Links the widget to the profile or removes the link; true when that
    // changed something.
    bool setConformant(const WXNInstanceName& widget, bool on)
    {
        InstanceManager& manager = getInstanceManager();
        WXNValue standard(new qumo::pf::Reference(_profile->getInstanceName()));
        WXNValue element(new qumo::pf::Reference(widget));
        WXNSmrPtr<Instance> association(new SpInstance(
            manager, ProfileNameSpace, ConformsClass,
            {WXNProperty(new CWexaProperty("ConformantStandard", standard, true)),
             WXNProperty(new CWexaProperty("ManagedElement", element, true))}));
        WXNSmrPtr<Instance> existing = manager.getPFInstance(association->getInstanceName(), nullptr);
        if (on == !existing.IsNull())
            return false;
        if (on) {
            manager.registerInstance(association);
            manager.associate(standard, element, association, ConformsClass, true, true);
        } else {
            manager.deregisterInstance(existing);
        }
        return true;
    }

    WXNTransaction startTransaction(WXNSmrPtr<WexaTransactionInfo>) override { return WXNTransaction(); }
    void endTransaction(WXNTransaction) override {}
    void startup() override
    {
        WXNSmrPtr<qumo::IProviderContext> context = getProviderContext();
        if (context.IsNull() || context->getProfileManager().IsNull())
            return;
        WXNSmrPtr<qumo::profile::IManager> profiles = context->getProfileManager();
        WXNSmrPtr<qumo::profile::IProfile> p = profiles->createProfileInstance();
        p->setCaption("Widget");
        p->setDescription("Widgets of the tests");
        p->setElementName("Widget");
        p->setInstanceID("SPT:Widget Profile:1.5.0");
        p->setRegisteredName("Widget");
        p->setRegisteredVersion("1.5.0");
        p->setRegisteredOrganization(11);
        p->setAdvertiseType(2);
        p->setAdvertiseTypeDescription("Not Advertised");
        p->setProviderName("SpTestProfileProvider");
        p->setProfileInstance(_profile->getInstanceName());
        // What the provider names at first: w1 and w3; it answers w1 and w2.
        p->setInstanceName(_widgets[0]->getInstanceName());
        p->setInstanceName(_widgets[2]->getInstanceName());
        p->addReference("SERVER+1.3.0");
        WXNSmrPtr<IWexaObject> record(new SpInstance(
            getInstanceManager(), ProfileNameSpace, "CIM_SoftwareIdentity",
            {text("InstanceID", "SPT:Identity", true), text("VersionString", "4.2.0"),
             text("ElementName", "Spt widgets"), text("Caption", "Spt caption"), text("Name", "SptWidgets"),
             text("Description", "Widget instrumentation"), number("MajorVersion", 4), number("MinorVersion", 2),
             number("RevisionNumber", 0), number("BuildNumber", 7), number("Classifications", 2),
             text("ClassificationDescriptions", "Driver")}));
        p->addSoftwareIdentity(record);
        WXNSmrPtr<qumo::profile::ISubProfile> sub = p->createSubProfileInstance();
        sub->setInstanceID("SPT:Widget Sizes:1.5.0");
        sub->setRegisteredName("Widget Sizes");
        sub->setRegisteredVersion("1.5.0");
        sub->setRegisteredOrganization(11);
        sub->setProviderName("SpTestProfileProvider");
        p->addSubProfile(sub);
        profiles->addProfile(p);
    }
    void postStartup() override {}
    void shutdown() override {}
    bool getVersion(WXNString& version) override
    {
        version = "1.0.0";
        return true;
    }
    WXNString getProviderName() override { return WXNString("SpTestProfileProvider"); }
    void logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&, const WXNString&) override {}

private:
    WXNSmrPtr<Instance> _profile;
    std::vector<WXNSmrPtr<Instance> > _widgets;
};

// SetConformant(On): links the widget to the profile or unlinks it; 0 when
// that changed something, 1 otherwise.
class SpWidget : public SpInstance {
public:
    SpWidget(SpTestProfileProvider& provider, const char* id)
        : SpInstance(provider.getInstanceManager(), ProfileNameSpace, "SPT_Widget",
                     {text("Id", id, true), text("Label", id)}),
          _provider(provider)
    {
    }
    WXNValue executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList&,
                           const WXNTransaction&) override
    {
        unsigned int status = 1;
        if (method.equalsIgnoreCase("SetConformant")) {
            const bool on = qumo::pf::Helper::getParameterByName("On", in)->getValue()->getAsBool();
            status = _provider.setConformant(getInstanceName(), on) ? 0 : 1;
        }
        return WXNValue(new CWexaValue(status, CWexaType::uint32));
    }

private:
    SpTestProfileProvider& _provider;
};

WXNSmrPtr<Instance> SpTestProfileProvider::newWidget(const char* id)
{
    return WXNSmrPtr<Instance>(new SpWidget(*this, id));
}

// One indication service in "interop", for the system that hosts it.
class SpTestIndicationProvider : public qumo::pf::Provider {
public:
    SpTestIndicationProvider()
    {
        InstanceManager& manager = getInstanceManager();
        manager.registerClass(classOf("CIM_IndicationService", false));
        manager.registerInstance(WXNSmrPtr<Instance>(new SpInstance(
            manager, "interop", "CIM_IndicationService",
            {text("SystemCreationClassName", "QUMO_System", true), text("SystemName", "sptest", true),
             text("CreationClassName", "CIM_IndicationService", true), text("Name", "SPT:Indications", true)})));
    }
    WXNTransaction startTransaction(WXNSmrPtr<WexaTransactionInfo>) override { return WXNTransaction(); }
    void endTransaction(WXNTransaction) override {}
    void startup() override {}
    void postStartup() override {}
    void shutdown() override {}
    bool getVersion(WXNString& version) override
    {
        version = "1.0.0";
        return true;
    }
    WXNString getProviderName() override { return WXNString("SpTestIndicationProvider"); }
    void logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&, const WXNString&) override {}
};

std::mutex g_lock;
SpTestProfileProvider* g_profiles = nullptr;
SpTestIndicationProvider* g_indications = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaSpTestProfileProvider(
    WexaProviderArgument*)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_profiles == nullptr)
        g_profiles = new SpTestProfileProvider();
    return g_profiles;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaSpTestProfileProvider()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_profiles;
    g_profiles = nullptr;
}

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaSpTestIndicationProvider(
    WexaProviderArgument*)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_indications == nullptr)
        g_indications = new SpTestIndicationProvider();
    return g_indications;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaSpTestIndicationProvider()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_indications;
    g_indications = nullptr;
}
