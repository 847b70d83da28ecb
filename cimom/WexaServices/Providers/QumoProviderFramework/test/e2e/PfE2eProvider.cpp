// A provider written on the framework for the end-to-end tests: disks and
// volumes joined by an association, a method that grows a disk, and two
// that add and remove volumes (the instance manager's creation and
// deletion indications).
#include <mutex>
#include <vector>

#include "CWexaActualParameter.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Class.h"
#include "Helper.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "Reference.h"
#include "WexaProviderArgument.h"

namespace {

const char kNameSpace[] = "root/pftest";

using qumo::pf::Instance;
using qumo::pf::InstanceManager;

// An instance over a property list; its path is made of the key properties.
class PfInstance : public Instance {
public:
    PfInstance(InstanceManager& owner, const char* className, std::vector<WXNProperty> properties)
        : Instance(owner), _className(className), _properties(std::move(properties))
    {
        WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
        for (const WXNProperty& p : _properties)
            if (p->isKey())
                keys->append(p);
        setInstanceName(WXNInstanceName(new qumo::pf::InstanceName(
            className, keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", kNameSpace)))));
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

protected:
    WXNString _className;
    std::vector<WXNProperty> _properties;
};

WXNProperty text(const char* name, const char* value, bool isKey)
{
    return WXNProperty(new CWexaProperty(name, WXNValue(new CWexaValue(WXNString(value))), isKey));
}

class PfDisk : public PfInstance {
public:
    PfDisk(InstanceManager& owner, const char* id, unsigned int size)
        : PfInstance(owner, "PF_Disk",
                     {text("DeviceID", id, true),
                      WXNProperty(new CWexaProperty("Size", WXNValue(new CWexaValue(size, CWexaType::uint32)), false))}),
          _size(size)
    {
    }

    // Grow(By): the size grows by By; NewSize is handed back.
    // AddVolume(Name), RemoveVolume(Name): 0 when done, 1 when the volume
    // exists already or does not exist.
    WXNValue executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList& out,
                           const WXNTransaction&) override
    {
        if (method.equalsIgnoreCase("AddVolume") || method.equalsIgnoreCase("RemoveVolume"))
            return changeVolume(method.equalsIgnoreCase("AddVolume"),
                                qumo::pf::Helper::getParameterByName("Name", in)->getValue()->getAsString());
        if (!method.equalsIgnoreCase("Grow"))
            return WXNValue(new CWexaValue(1u, CWexaType::uint32));
        WXNParameter by = qumo::pf::Helper::getParameterByName("By", in);
        _size += by->getValue()->getAsUInt();
        _properties[1] = WXNProperty(
            new CWexaProperty("Size", WXNValue(new CWexaValue(_size, CWexaType::uint32)), false));
        if (out.IsNull())
            out = new WXNValSlist<WXNParameter>();
        out->append(WXNParameter(
            new CWexaActualParameter("NewSize", WXNValue(new CWexaValue(_size, CWexaType::uint32)))));
        return WXNValue(new CWexaValue(0u, CWexaType::uint32));
    }

private:
    WXNValue changeVolume(bool add, const WXNString& name)
    {
        InstanceManager& manager = getInstanceManager();
        WXNSmrPtr<Instance> volume(new PfInstance(
            manager, "PF_Volume", {text("Name", name.data(), true), text("Label", "Added", false)}));
        WXNSmrPtr<Instance> existing = manager.getPFInstance(volume->getInstanceName(), nullptr);
        unsigned int status = 1;
        if (add && existing.IsNull()) {
            manager.registerInstance(volume);
            status = 0;
        } else if (!add && !existing.IsNull()) {
            manager.deregisterInstance(existing);
            status = 0;
        }
        return WXNValue(new CWexaValue(status, CWexaType::uint32));
    }

    unsigned int _size;
};

class PfE2eProvider : public qumo::pf::Provider {
public:
    PfE2eProvider()
    {
        InstanceManager& manager = getInstanceManager();
        manager.registerClass(classOf("PF_Disk", false));
        manager.registerClass(classOf("PF_Volume", false));
        manager.registerClass(classOf("PF_DiskVolume", true));
        manager.addAssociation("PF_Disk", "PF_DiskVolume");
        manager.addAssociation("PF_Volume", "PF_DiskVolume");

        WXNSmrPtr<Instance> d1(new PfDisk(manager, "d1", 100));
        WXNSmrPtr<Instance> d2(new PfDisk(manager, "d2", 200));
        WXNSmrPtr<Instance> v1(new PfInstance(manager, "PF_Volume",
                                              {text("Name", "v1", true), text("Label", "Data", false)}));
        manager.registerInstance(d1);
        manager.registerInstance(d2);
        manager.registerInstance(v1);
        link(d1, v1);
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
    WXNString getProviderName() override { return WXNString("PfE2eProvider"); }
    void logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&,
                      const WXNString&) override
    {
    }

private:
    static WXNSmrPtr<qumo::pf::Class> classOf(const char* name, bool isAssociation)
    {
        return WXNSmrPtr<qumo::pf::Class>(new qumo::pf::Class(name, nullptr, nullptr, isAssociation, nullptr));
    }

    void link(const WXNSmrPtr<Instance>& disk, const WXNSmrPtr<Instance>& volume)
    {
        InstanceManager& manager = getInstanceManager();
        WXNValue diskEnd(new qumo::pf::Reference(disk->getInstanceName()));
        WXNValue volumeEnd(new qumo::pf::Reference(volume->getInstanceName()));
        WXNSmrPtr<Instance> association(new PfInstance(
            manager, "PF_DiskVolume",
            {WXNProperty(new CWexaProperty("Disk", diskEnd, true)),
             WXNProperty(new CWexaProperty("Volume", volumeEnd, true))}));
        manager.registerInstance(association);
        manager.associate(diskEnd, volumeEnd, association, "PF_DiskVolume", true, true);
    }
};

std::mutex g_lock;
PfE2eProvider* g_provider = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaPfE2eProvider(
    WexaProviderArgument*)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_provider == nullptr)
        g_provider = new PfE2eProvider();
    return g_provider;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaPfE2eProvider()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_provider;
    g_provider = nullptr;
}
