// The providers of the SMI-S indications' end-to-end test
// (libsmise2eprovider.so):
//
//   SmisE2eInterop   registered as "ServerProfileProvider" in "interop", so
//                    that the indication manager takes its namespace for the
//                    interop namespace. It keeps filters (key Name),
//                    CIM-XML listener destinations (key Name) and
//                    subscriptions (keys Filter and Handler) in memory, and
//                    activates each subscription it creates through the
//                    indication manager with the creating caller's token;
//                    its CIM_IndicationService asks for one retry after 1 s.
//   SmisE2eAlerts    a framework provider in "root/smise2e": the indication
//                    class E2E_Alert (Seq uint32, Kind string) and
//                    E2E_Source.Id="s", whose method Raise(Count, Kind,
//                    Batch) raises Count alerts numbered from 1 on, each
//                    handed over alone, or Batch at a time when it is given
//                    (IProviderContext::deliverIndications).
//
// Thread-safety: the interop store takes its lock for every operation.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Class.h"
#include "Helper.h"
#include "IWexaProvider.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "ProviderCallRequestor.h"
#include "ProviderContext.h"
#include "WXNCIMStatus.h"
#include "WexaProviderArgument.h"

namespace {

const char kInterop[] = "interop";
const char kAlerts[] = "root/smise2e";
const char kInteropProvider[] = "ServerProfileProvider";

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

[[noreturn]] void fail(const char* function, const WXNString& message, int code)
{
    throw CWexaProviderException(kInteropProvider, function, message, code);
}

WXNSmrPtr<IWexaNameSpacePath> nameSpacePath(const char* nameSpace)
{
    return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", nameSpace));
}

// The family an interop class belongs to: "filter", "destination",
// "subscription", or empty.
std::string familyOf(const WXNString& className)
{
    const std::string c = lower(str(className));
    if (c == "cim_indicationfilter")
        return "filter";
    if (c == "cim_listenerdestination" || c == "cim_listenerdestinationcimxml")
        return "destination";
    if (c == "cim_abstractindicationsubscription" || c == "cim_indicationsubscription")
        return "subscription";
    return "";
}

std::string keyText(const WXNSmrPtr<IWexaValue>& value);

// The identity of an interop instance: its family and key values.
std::string identityOf(const WXNSmrPtr<IWexaInstanceName>& name)
{
    if (name.IsNull())
        return "";
    const std::string family = familyOf(name->getClassname());
    if (family.empty())
        return "";
    std::map<std::string, std::string> keys;
    for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        if (!key.IsNull())
            keys[lower(str(key->getName()))] = keyText(key->getValue());
    }
    if (family == "subscription")
        return family + ":" + keys["filter"] + "|" + keys["handler"];
    return family + ":" + keys["name"];
}

std::string keyText(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull() || !value->isAssigned())
        return "";
    if (!value->getType().IsNull() && value->getType()->isReference())
        return identityOf(value->getReference());
    return str(value->getAsString());
}

class SmisE2eInterop : public IWexaProvider {
public:
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter,
                                                 transaction);
    }
    WXNString getProviderName() override { return kInteropProvider; }

    void enumerateInstances(IInstanceCollector& results, const WXNString&,
                            const WXNString& className, const WXNTransaction&,
                            const PropertyList&) override
    {
        for (const WXNObject& o : instancesOf(className))
            results.add(o);
    }
    WXNObjectList enumerateInstances(WXNString, WXNString className, WXNTransaction) override
    {
        WXNObjectList list(new WXNValSlist<WXNObject>());
        for (const WXNObject& o : instancesOf(className))
            list->append(o);
        return list;
    }
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString&,
                                const WXNString& className, const WXNTransaction&) override
    {
        for (const WXNObject& o : instancesOf(className))
            results.add(o->getInstanceName());
    }
    void getInstance(WXNObject& result, const WXNString&, WXNInstanceName instanceName,
                     WXNTransaction, const PropertyList&) override
    {
        result = find(identityOf(instanceName));
    }
    WXNObject getInstance(WXNString, WXNInstanceName instanceName, WXNTransaction) override
    {
        return find(identityOf(instanceName));
    }

    WXNInstanceName createInstance(WXNString, WXNObject instance, WXNTransaction) override
    {
        if (instance.IsNull())
            fail("createInstance", "No instance given", CIM_ERR_INVALID_PARAMETER);
        const std::string family = familyOf(instance->getClassName());
        if (family.empty())
            fail("createInstance", "Not an interop class: " + instance->getClassName(),
                 CIM_ERR_NOT_SUPPORTED);
        WXNSmrPtr<Properties> all(new Properties());
        WXNSmrPtr<Properties> keys(new Properties());
        for (size_t i = 0; i < instance->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> given = instance->getPropertyAt(i, true);
            if (given.IsNull())
                continue;
            const std::string name = lower(str(given->getName()));
            const bool key = family == "subscription" ? name == "filter" || name == "handler"
                                                      : name == "name";
            WXNSmrPtr<IWexaProperty> copy(
                new CWexaProperty(given->getName(), qualified(given->getValue()), key));
            all->append(copy);
            if (key)
                keys->append(copy);
        }
        WXNInstanceName path(new CWexaInstanceName(instance->getClassName(), keys,
                                                   nameSpacePath(kInterop)));
        WXNObject stored(new CWexaObject(nameSpacePath(kInterop), instance->getClassName(), "", all));
        const std::string identity = identityOf(path);
        WXNObject filter;
        {
            std::lock_guard<std::mutex> guard(_lock);
            if (_objects.count(identity) != 0)
                fail("createInstance", "The instance exists", CIM_ERR_ALREADY_EXISTS);
            if (family == "subscription") {
                WXNSmrPtr<IWexaProperty> ref = instance->getPropertyByName("Filter", true);
                auto it = _objects.find(ref.IsNull() ? std::string() : keyText(ref->getValue()));
                if (it == _objects.end())
                    fail("createInstance", "No such filter", CIM_ERR_INVALID_PARAMETER);
                filter = it->second;
            }
            _objects[identity] = stored;
        }
        if (family == "subscription" && !activate(path, filter)) {
            std::lock_guard<std::mutex> guard(_lock);
            _objects.erase(identity);
            fail("createInstance", "The subscription was refused", CIM_ERR_ACCESS_DENIED);
        }
        return path;
    }

    void modifyInstance(const WXNString&, const WXNObject& changed, const PropertyList&,
                        const WXNTransaction&) override
    {
        if (changed.IsNull())
            fail("modifyInstance", "No instance given", CIM_ERR_INVALID_PARAMETER);
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _objects.find(identityOf(changed->getInstanceName()));
        if (it == _objects.end())
            fail("modifyInstance", "No such instance", CIM_ERR_NOT_FOUND);
        // Only the state changes: the manager disables a subscription.
        WXNSmrPtr<IWexaProperty> state = changed->getPropertyByName("SubscriptionState", true);
        if (state.IsNull())
            return;
        WXNSmrPtr<Properties> p(new Properties());
        WXNObject old = it->second;
        for (size_t i = 0; i < old->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> was = old->getPropertyAt(i, true);
            if (!was->getName().equalsIgnoreCase("SubscriptionState"))
                p->append(was);
        }
        p->append(WXNSmrPtr<IWexaProperty>(
            new CWexaProperty("SubscriptionState", state->getValue(), false)));
        it->second = WXNObject(new CWexaObject(nameSpacePath(kInterop), old->getClassName(), "", p));
    }

    void deleteInstance(const WXNString&, const WXNInstanceName& instanceName,
                        const WXNTransaction&) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_objects.erase(identityOf(instanceName)) == 0)
            fail("deleteInstance", "No such instance", CIM_ERR_NOT_FOUND);
    }

private:
    // A reference as a client gives it names no namespace; stored so, the
    // instance's own path could not be written back as an instance path.
    static WXNValue qualified(const WXNValue& value)
    {
        if (value.IsNull() || !value->isAssigned() || value->getType().IsNull() ||
            !value->getType()->isReference())
            return value;
        WXNInstanceName target = value->getReference();
        if (target.IsNull() || !target->getNameSpacePath().IsNull())
            return value;
        WXNSmrPtr<Properties> keys(new Properties());
        for (size_t i = 0; i < target->getNumberOfKeyProperties(); ++i)
            keys->append(target->getKeyPropertyAt(i));
        return WXNValue(new CWexaValue(WXNInstanceName(
            new CWexaInstanceName(target->getClassname(), keys, nameSpacePath(kInterop)))));
    }

    bool activate(const WXNInstanceName& path, const WXNObject& filter)
    {
        qumo::ProviderContext* context =
            dynamic_cast<qumo::ProviderContext*>(getProviderContext().Get());
        if (context == nullptr || context->getSmisIndicationManager().IsNull())
            return false;
        return context->getSmisIndicationManager()->subscribe(path, filter,
                                                              ProviderCallRequestor::getToken());
    }

    // The one indication service: a failed delivery is tried once more,
    // a second later.
    static WXNObject indicationService()
    {
        WXNSmrPtr<Properties> p(new Properties());
        p->append(WXNSmrPtr<IWexaProperty>(
            new CWexaProperty("Name", WXNValue(new CWexaValue(WXNString("e2e"))), true)));
        p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            "DeliveryRetryAttempts",
            WXNValue(new CWexaValue(static_cast<unsigned short>(1), CWexaType::uint16)), false)));
        p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            "DeliveryRetryInterval", WXNValue(new CWexaValue(1u, CWexaType::uint32)), false)));
        return WXNObject(
            new CWexaObject(nameSpacePath(kInterop), "CIM_IndicationService", "", p));
    }

    std::vector<WXNObject> instancesOf(const WXNString& className)
    {
        if (className.equalsIgnoreCase("CIM_IndicationService"))
            return {indicationService()};
        const std::string family = familyOf(className);
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<WXNObject> found;
        for (const auto& entry : _objects)
            if (!family.empty() && entry.first.compare(0, family.size() + 1, family + ":") == 0)
                found.push_back(entry.second);
        return found;
    }

    WXNObject find(const std::string& identity)
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _objects.find(identity);
        return it == _objects.end() ? WXNObject() : it->second;
    }

    std::mutex _lock;
    std::map<std::string, WXNObject> _objects;
};

using qumo::pf::Instance;
using qumo::pf::InstanceManager;

WXNProperty property(const char* name, const WXNValue& value, bool isKey = false)
{
    return WXNProperty(new CWexaProperty(name, value, isKey));
}

// E2E_Source.Id="s": Raise(Count uint32, Kind string, Batch uint32) raises
// Count alerts of that kind, numbered 1 to Count, Batch at a time when
// given, and answers 0.
class AlertSource : public Instance {
public:
    explicit AlertSource(InstanceManager& owner)
        : Instance(owner), _className("E2E_Source"),
          _id(property("Id", WXNValue(new CWexaValue(WXNString("s"))), true))
    {
        WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
        keys->append(_id);
        setInstanceName(WXNInstanceName(
            new qumo::pf::InstanceName(_className, keys, nameSpacePath(kAlerts))));
    }
    const WXNString& getClassName() const override { return _className; }
    size_t getNumberOfProperties(bool) const override { return 1; }
    WXNProperty getPropertyAt(size_t, bool) override { return _id; }
    WXNProperty getPropertyByName(const WXNString& name, bool) override
    {
        return name.equalsIgnoreCase("Id") ? _id : WXNProperty();
    }

    WXNValue executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList&,
                           const WXNTransaction&) override
    {
        if (!method.equalsIgnoreCase("Raise"))
            return WXNValue(new CWexaValue(1u, CWexaType::uint32));
        const unsigned int count =
            qumo::pf::Helper::getParameterByName("Count", in)->getValue()->getAsUInt();
        const WXNString kind =
            qumo::pf::Helper::getParameterByName("Kind", in)->getValue()->getAsString();
        WXNValue batchValue;
        const unsigned int batch =
            qumo::pf::Helper::getOptionalParameterByName("Batch", in, batchValue) && !batchValue.IsNull()
                ? batchValue->getAsUInt()
                : 0;
        WXNSmrPtr<qumo::IProviderContext> context =
            getInstanceManager().getProvider()->getProviderContext();
        qumo::RaisedIndications together;
        for (unsigned int seq = 1; seq <= count; ++seq) {
            WXNSmrPtr<Properties> p(new Properties());
            p->append(property("Seq", WXNValue(new CWexaValue(seq, CWexaType::uint32))));
            p->append(property("Kind", WXNValue(new CWexaValue(kind))));
            const WXNObject alert(new CWexaObject(nameSpacePath(kAlerts), "E2E_Alert", "", p));
            if (batch == 0) {
                context->deliverIndication(kAlerts, alert);
                continue;
            }
            together.push_back(qumo::RaisedIndication{kAlerts, alert});
            if (together.size() == batch || seq == count) {
                context->deliverIndications(together);
                together.clear();
            }
        }
        return WXNValue(new CWexaValue(0u, CWexaType::uint32));
    }

private:
    WXNString _className;
    WXNProperty _id;
};

class SmisE2eAlerts : public qumo::pf::Provider {
public:
    SmisE2eAlerts()
    {
        InstanceManager& manager = getInstanceManager();
        for (const char* name : {"E2E_Source", "E2E_Alert"})
            manager.registerClass(WXNSmrPtr<qumo::pf::Class>(
                new qumo::pf::Class(name, nullptr, nullptr, false, nullptr)));
        manager.registerInstance(WXNSmrPtr<Instance>(new AlertSource(manager)));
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
    WXNString getProviderName() override { return WXNString("SmisE2eAlerts"); }
    void logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&,
                      const WXNString&) override
    {
    }
};

template <class P>
class Holder {
public:
    qumo::IProvider* get()
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_provider == nullptr)
            _provider = new P();
        return _provider;
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(_lock);
        delete _provider;
        _provider = nullptr;
    }

private:
    std::mutex _lock;
    P* _provider = nullptr;
};

Holder<SmisE2eInterop> interop;
Holder<SmisE2eAlerts> alerts;

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaServerProfileProvider(
    WexaProviderArgument*)
{
    return interop.get();
}

extern "C" __attribute__((visibility("default"))) void deleteWexaServerProfileProvider()
{
    interop.release();
}

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaSmisE2eAlerts(
    WexaProviderArgument*)
{
    return alerts.get();
}

extern "C" __attribute__((visibility("default"))) void deleteWexaSmisE2eAlerts()
{
    alerts.release();
}
