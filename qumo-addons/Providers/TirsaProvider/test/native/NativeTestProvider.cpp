// The native test provider (see NativeTestProvider.h), written on the
// server's provider framework: the framework's instance manager answers
// enumerations, look-ups and associations; changes, methods and observers
// are this provider's own.
#include "NativeTestProvider.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "CWexaActualParameter.h"
#include "CWexaBaseObject.h"
#include "CWexaIndication.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Class.h"
#include "Helper.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "Reference.h"
#include "ISecurityToken.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"
#include "WexaProviderArgument.h"

namespace {

using namespace nativetest;
using qumo::pf::Instance;
using qumo::pf::InstanceManager;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

[[noreturn]] void fail(const char* where, const std::string& text, int status)
{
    throw CWexaProviderException(PROVIDER_NAME, where, WXNString(text.c_str()), status);
}

WXNProperty property(const char* name, const WXNValue& value, bool isKey = false)
{
    return WXNProperty(new CWexaProperty(name, value, isKey));
}

WXNValue text(const std::string& value) { return WXNValue(new CWexaValue(WXNString(value.c_str()))); }
WXNValue uint64(WXNuint64 value) { return WXNValue(new CWexaValue(value, CWexaType::uint64)); }
WXNValue uint32(unsigned value) { return WXNValue(new CWexaValue(value, CWexaType::uint32)); }
WXNValue boolean(bool value) { return WXNValue(new CWexaValue(value, CWexaType::boolean)); }

// An instance over a property list, its path made of the key properties.
class NtInstance : public Instance {
public:
    NtInstance(InstanceManager& owner, const char* className, std::vector<WXNProperty> properties)
        : Instance(owner), _className(className), _properties(std::move(properties))
    {
        WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
        for (const WXNProperty& p : _properties)
            if (p->isKey())
                keys->append(p);
        setInstanceName(WXNInstanceName(new qumo::pf::InstanceName(
            className, keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NAMESPACE)))));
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
    // Replaces the value of a non-key property the instance has; false
    // when it has none of that name.
    bool replace(const WXNString& name, const WXNValue& value)
    {
        for (WXNProperty& p : _properties)
            if (!p->isKey() && p->getName().equalsIgnoreCase(name)) {
                p = property(p->getName().data(), value);
                return true;
            }
        return false;
    }

private:
    WXNString _className;
    std::vector<WXNProperty> _properties;
};

struct Observer {
    std::string target;  // the instance's key text, or the class name for a class
    WXNSmrPtr<IWexaSubscriber> subscriber;
    IWexaIndication::IndicationType type;
};

class NativeTest;
std::mutex g_lock;
// The one provider of the process; the bridge that wraps it deletes it.
NativeTest* g_provider = nullptr;

struct Notice {
    WXNSmrPtr<IWexaSubscriber> subscriber;
    WXNSmrPtr<IWexaIndication> indication;
};

class NativeTest : public qumo::pf::Provider {
public:
    NativeTest()
    {
        InstanceManager& manager = getInstanceManager();
        manager.registerClass(classOf(DISK, false));
        manager.registerClass(classOf(POOL, false));
        manager.registerClass(classOf(DISK_IN_POOL, true));
        manager.addAssociation(DISK, DISK_IN_POOL);
        manager.addAssociation(POOL, DISK_IN_POOL);
        std::vector<WXNSmrPtr<Instance> > pools;
        for (unsigned p = 0; p < 2; ++p) {
            pools.push_back(pool("np" + std::to_string(p), 1000 * (p + 1)));
            add(pools.back());
        }
        for (unsigned d = 0; d < 4; ++d) {
            const std::string id = "nd" + std::to_string(d);
            WXNSmrPtr<Instance> made = disk(id, "disk " + id, 100 * (d + 1));
            add(made);
            link(made, pools[d % 2]);
        }
    }

    ~NativeTest() override
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_provider == this)
            g_provider = nullptr;
    }

    WXNTransaction startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override
    {
        if (!info.IsNull()) {
            std::lock_guard<std::mutex> hold(_transactionsLock);
            if (_transactions.size() < 1000)
                _transactions.push_back(str(info->getMethodName()) + "(" + str(info->getObjectClass()) + ")");
            if (_callers.size() < 1000) {
                // The user the server authenticated, as its token names it.
                const WXNSmrPtr<WexaProviderAuthorization> caller = info->getProviderAuthorization();
                const WXNSmrPtr<qumo::security::ISecurityToken> token =
                    caller.IsNull() ? WXNSmrPtr<qumo::security::ISecurityToken>() : caller->getSecurityToken();
                WXNString name;
                const std::string user =
                    !token.IsNull() && token->getAttributeByName(WXNString("qumo::security::userName"), name)
                        ? str(name)
                        : std::string();
                _callers.push_back(str(info->getMethodName()) + "(" + str(info->getObjectClass()) + ") " +
                                   (user.empty() ? "-" : user));
            }
        }
        return WXNTransaction();
    }
    void endTransaction(WXNTransaction) override {}
    void startup() override {}
    void postStartup() override {}
    void shutdown() override {}
    bool getVersion(WXNString& version) override
    {
        version = "1.0.0";
        return true;
    }
    WXNString getProviderName() override { return WXNString(PROVIDER_NAME); }
    void logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&, const WXNString&) override {}

    // ---- reads, under the shared lock

    void getInstance(WXNObject& results, const WXNString& nameSpace, WXNInstanceName instanceName,
                     WXNTransaction transaction, const PropertyList& propertyList) override
    {
        std::shared_lock<std::shared_mutex> hold(_lock);
        qumo::pf::Provider::getInstance(results, nameSpace, instanceName, transaction, propertyList);
    }
    void enumerateInstances(IInstanceCollector& results, const WXNString& nameSpace, const WXNString& className,
                            const WXNTransaction& transaction, const PropertyList& propertyList) override
    {
        std::shared_lock<std::shared_mutex> hold(_lock);
        qumo::pf::Provider::enumerateInstances(results, nameSpace, className, transaction, propertyList);
    }
    void references(IInstanceCollector& results, const WXNString& nameSpace, const WXNInstanceName& instanceName,
                    const WXNTransaction& transaction, const WXNString& resultClassName, const WXNString& role,
                    const PropertyList& propertyList) override
    {
        std::shared_lock<std::shared_mutex> hold(_lock);
        qumo::pf::Provider::references(results, nameSpace, instanceName, transaction, resultClassName, role,
                                       propertyList);
    }
    void associators(IValueCollector& results, const WXNString& nameSpace, const WXNInstanceName& instanceName,
                     const WXNTransaction& transaction, const WXNString& assocClassName,
                     const WXNString& resultClassName, const WXNString& role, const WXNString& resultRole,
                     const PropertyList& propertyList) override
    {
        std::shared_lock<std::shared_mutex> hold(_lock);
        qumo::pf::Provider::associators(results, nameSpace, instanceName, transaction, assocClassName,
                                        resultClassName, role, resultRole, propertyList);
    }
    void associatorNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                         const WXNInstanceName& instanceName, const WXNTransaction& transaction,
                         const WXNString& assocClassName, const WXNString& resultClassName, const WXNString& role,
                         const WXNString& resultRole) override
    {
        std::shared_lock<std::shared_mutex> hold(_lock);
        qumo::pf::Provider::associatorNames(results, nameSpace, instanceName, transaction, assocClassName,
                                            resultClassName, role, resultRole);
    }

    // ---- changes

    WXNInstanceName createInstance(WXNString, WXNObject instance, WXNTransaction) override
    {
        if (instance.IsNull() || !instance->getClassName().equalsIgnoreCase(DISK))
            fail("createInstance", "NativeTest creates " + std::string(DISK) + " instances only", CIM_ERR_NOT_SUPPORTED);
        const std::string id = textOf(instance, "DeviceID");
        if (id.empty())
            fail("createInstance", "NativeTest needs a DeviceID", CIM_ERR_INVALID_PARAMETER);
        if (id.compare(0, 6, "refuse") == 0)
            fail("createInstance", "NativeTest refuses to create " + id, CIM_ERR_INVALID_PARAMETER);
        WXNProperty size = instance->getPropertyByName("Size", true);
        WXNSmrPtr<Instance> made = disk(id, textOf(instance, "Label"),
                                        size.IsNull() || size->getValue().IsNull() ? 0
                                                                                   : size->getValue()->getAsUInt64());
        std::vector<Notice> notices;
        {
            std::unique_lock<std::shared_mutex> hold(_lock);
            if (_instances.count(keyOf(made->getInstanceName())) != 0)
                fail("createInstance", "NativeTest already has " + id, CIM_ERR_ALREADY_EXISTS);
            add(made);
            notices = noticesFor(made, IWexaIndication::IndicationCreation, nullptr, WXNObject());
        }
        send(notices);
        return made->getInstanceName();
    }

    void modifyInstance(const WXNString&, const WXNObject& instance, const PropertyList& propertyList,
                        const WXNTransaction&) override
    {
        if (instance.IsNull())
            fail("modifyInstance", "no instance", CIM_ERR_INVALID_PARAMETER);
        std::vector<std::pair<WXNString, WXNValue> > changes;
        for (const char* name : {"Label", "Size"}) {
            if (!propertyList.IsNull() && !listed(*propertyList, name))
                continue;
            WXNProperty p = instance->getPropertyByName(name, true);
            if (!p.IsNull())
                changes.emplace_back(WXNString(name), p->getValue());
        }
        change("modifyInstance", instance->getInstanceName(), changes);
    }

    void setProperty(const WXNString&, const WXNInstanceName& instanceName, const WXNString& propertyName,
                     const WXNValue& value, const WXNTransaction&) override
    {
        change("setProperty", instanceName, {{propertyName, value}});
    }

    void deleteInstance(const WXNString&, const WXNInstanceName& instanceName, const WXNTransaction&) override
    {
        std::vector<Notice> notices;
        {
            std::unique_lock<std::shared_mutex> hold(_lock);
            WXNSmrPtr<Instance> found = held(instanceName);
            if (found.IsNull())
                fail("deleteInstance", "NativeTest has no " + str(instanceName->toString()), CIM_ERR_NOT_FOUND);
            if (!found->getClassName().equalsIgnoreCase(DISK))
                fail("deleteInstance", "NativeTest deletes " + std::string(DISK) + " instances only",
                     CIM_ERR_NOT_SUPPORTED);
            notices = noticesFor(found, IWexaIndication::IndicationDestruction, nullptr, WXNObject());
            const std::string key = keyOf(found->getInstanceName());
            // The disk's links go with it.
            for (auto it = _instances.begin(); it != _instances.end();) {
                if (it->second->getClassName().equalsIgnoreCase(DISK_IN_POOL) && refersTo(it->second, key)) {
                    getInstanceManager().deregisterInstance(it->second);
                    it = _instances.erase(it);
                } else {
                    ++it;
                }
            }
            getInstanceManager().deregisterInstance(found);
            _instances.erase(key);
            _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                            [&](const Observer& o) { return o.target == key; }),
                             _observers.end());
        }
        send(notices);
    }

    WXNValue executeMethod(WXNString, WXNInstanceName instanceName, WXNString methodName,
                           WXNParameterList inParameterList, WXNParameterList outParameterList,
                           WXNTransaction) override
    {
        if (instanceName.IsNull())
            fail("executeMethod", "no instance", CIM_ERR_INVALID_PARAMETER);
        if (instanceName->getClassname().equalsIgnoreCase(POOL) && methodName.equalsIgnoreCase("Census")) {
            unsigned instances = 0;
            unsigned observers = 0;
            {
                std::shared_lock<std::shared_mutex> hold(_lock);
                if (held(instanceName).IsNull())
                    fail("executeMethod", "NativeTest has no " + str(instanceName->toString()), CIM_ERR_NOT_FOUND);
                instances = static_cast<unsigned>(_instances.size());
                observers = static_cast<unsigned>(_observers.size());
            }
            output(outParameterList, "Instances", uint32(instances));
            output(outParameterList, "Observers", uint32(observers));
            return uint32(0);
        }
        if (instanceName->getClassname().equalsIgnoreCase(POOL) && methodName.equalsIgnoreCase("Transactions")) {
            std::string names;
            {
                std::lock_guard<std::mutex> hold(_transactionsLock);
                for (const std::string& t : _transactions)
                    names += (names.empty() ? "" : " ") + t;
                _transactions.clear();
            }
            output(outParameterList, "Names", text(names));
            return uint32(0);
        }
        if (instanceName->getClassname().equalsIgnoreCase(POOL) && methodName.equalsIgnoreCase("Callers")) {
            std::string names;
            {
                std::lock_guard<std::mutex> hold(_transactionsLock);
                for (const std::string& t : _callers)
                    names += (names.empty() ? "" : ", ") + t;
                _callers.clear();
            }
            output(outParameterList, "Names", text(names));
            return uint32(0);
        }
        if (instanceName->getClassname().equalsIgnoreCase(DISK) && methodName.equalsIgnoreCase("Resize")) {
            WXNParameter newSize = inParameterList.IsNull()
                                       ? WXNParameter()
                                       : qumo::pf::Helper::getParameterByName("NewSize", inParameterList);
            if (newSize.IsNull() || newSize->getValue().IsNull())
                fail("executeMethod", "Resize needs NewSize", CIM_ERR_INVALID_PARAMETER);
            WXNuint64 was = 0;
            {
                std::shared_lock<std::shared_mutex> hold(_lock);
                WXNSmrPtr<Instance> found = held(instanceName);
                if (found.IsNull())
                    fail("executeMethod", "NativeTest has no " + str(instanceName->toString()), CIM_ERR_NOT_FOUND);
                was = found->getPropertyByName("Size", true)->getValue()->getAsUInt64();
            }
            change("executeMethod", instanceName, {{WXNString("Size"), uint64(newSize->getValue()->getAsUInt64())}});
            output(outParameterList, "OldSize", uint64(was));
            return uint32(0);
        }
        fail("executeMethod", "NativeTest has no method " + str(instanceName->getClassname()) + "." + str(methodName),
             CIM_ERR_METHOD_NOT_FOUND);
    }

    // ---- observers

    WXNValue registerObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                              IWexaIndication::IndicationType type, WXNSmrPtr<IWexaSubscriptionFilter>,
                              WXNTransaction) override
    {
        if (subscriber.IsNull() || instanceName.IsNull() || !observable(type))
            return boolean(false);
        std::unique_lock<std::shared_mutex> hold(_lock);
        const std::string target = targetOf(instanceName);
        if (target.empty())
            return boolean(false);
        if (find(target, subscriber, type) == _observers.end())
            _observers.push_back(Observer{target, subscriber, type});
        return boolean(true);
    }

    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type, WXNSmrPtr<IWexaSubscriptionFilter>,
                                WXNTransaction) override
    {
        if (subscriber.IsNull() || instanceName.IsNull())
            return boolean(false);
        std::unique_lock<std::shared_mutex> hold(_lock);
        const auto it = find(targetOf(instanceName), subscriber, type);
        if (it == _observers.end())
            return boolean(false);
        _observers.erase(it);
        return boolean(true);
    }

private:
    static WXNSmrPtr<qumo::pf::Class> classOf(const char* name, bool isAssociation)
    {
        return WXNSmrPtr<qumo::pf::Class>(new qumo::pf::Class(name, nullptr, nullptr, isAssociation, nullptr));
    }

    static bool observable(IWexaIndication::IndicationType type)
    {
        return type == IWexaIndication::IndicationChange || type == IWexaIndication::IndicationCreation ||
               type == IWexaIndication::IndicationDestruction;
    }

    // The class and the key values, without regard to case.
    static std::string keyOf(const WXNInstanceName& name)
    {
        return lower(str(name->getClassname()) + "." + str(name->toKeyString()));
    }

    static std::string textOf(const WXNObject& object, const char* name)
    {
        WXNProperty p = object->getPropertyByName(name, true);
        return p.IsNull() || p->getValue().IsNull() ? std::string() : str(p->getValue()->getAsString());
    }

    static bool listed(const WXNValSlist<WXNString>& list, const char* name)
    {
        WXNValSlistIterator<WXNString> it(list);
        while (it())
            if (it.key().equalsIgnoreCase(name))
                return true;
        return false;
    }

    static void output(WXNParameterList& out, const char* name, const WXNValue& value)
    {
        if (out.IsNull())
            out = new WXNValSlist<WXNParameter>();
        out->append(WXNParameter(new CWexaActualParameter(name, value)));
    }

    WXNSmrPtr<Instance> disk(const std::string& id, const std::string& label, WXNuint64 size)
    {
        return WXNSmrPtr<Instance>(new NtInstance(
            getInstanceManager(), DISK,
            {property("DeviceID", text(id), true), property("Label", text(label)), property("Size", uint64(size))}));
    }

    WXNSmrPtr<Instance> pool(const std::string& id, WXNuint64 capacity)
    {
        return WXNSmrPtr<Instance>(new NtInstance(getInstanceManager(), POOL,
                                                  {property("PoolID", text(id), true),
                                                   property("Capacity", uint64(capacity))}));
    }

    void add(const WXNSmrPtr<Instance>& instance)
    {
        getInstanceManager().registerInstance(instance);
        _instances[keyOf(instance->getInstanceName())] = instance;
    }

    void link(const WXNSmrPtr<Instance>& diskInstance, const WXNSmrPtr<Instance>& poolInstance)
    {
        WXNValue diskEnd(new qumo::pf::Reference(diskInstance->getInstanceName()));
        WXNValue poolEnd(new qumo::pf::Reference(poolInstance->getInstanceName()));
        WXNSmrPtr<Instance> association(new NtInstance(
            getInstanceManager(), DISK_IN_POOL, {property("Disk", diskEnd, true), property("Pool", poolEnd, true)}));
        add(association);
        getInstanceManager().associate(diskEnd, poolEnd, association, DISK_IN_POOL, true, true);
    }

    static bool refersTo(const WXNSmrPtr<Instance>& association, const std::string& key)
    {
        WXNProperty end = association->getPropertyByName("Disk", true);
        if (end.IsNull() || end->getValue().IsNull())
            return false;
        WXNSmrPtr<IWexaInstanceName> name = end->getValue()->getReference();
        return !name.IsNull() && keyOf(name) == key;
    }

    // Under the lock.
    WXNSmrPtr<Instance> held(const WXNInstanceName& name) const
    {
        if (name.IsNull())
            return WXNSmrPtr<Instance>();
        const auto it = _instances.find(keyOf(name));
        return it == _instances.end() ? WXNSmrPtr<Instance>() : it->second;
    }

    // The key text of a held instance, the class name of a class of this
    // provider (a name without keys), or empty. Under the lock.
    std::string targetOf(const WXNInstanceName& name) const
    {
        if (name->getNumberOfKeyProperties() == 0) {
            const std::string cls = lower(str(name->getClassname()));
            for (const char* mine : {DISK, POOL, DISK_IN_POOL})
                if (cls == lower(mine))
                    return cls;
            return std::string();
        }
        return held(name).IsNull() ? std::string() : keyOf(name);
    }

    std::vector<Observer>::iterator find(const std::string& target, const WXNSmrPtr<IWexaSubscriber>& subscriber,
                                         IWexaIndication::IndicationType type)
    {
        return std::find_if(_observers.begin(), _observers.end(), [&](const Observer& o) {
            return o.target == target && o.subscriber.Get() == subscriber.Get() && o.type == type;
        });
    }

    // The indications for the observers of the instance and of its class.
    // Under the lock.
    std::vector<Notice> noticesFor(const WXNSmrPtr<Instance>& instance, IWexaIndication::IndicationType type,
                                   const WXNSmrPtr<WXNValSlist<WXNString> >& changed, const WXNObject& previous)
    {
        std::vector<Notice> notices;
        const std::string key = keyOf(instance->getInstanceName());
        const std::string cls = lower(str(instance->getClassName()));
        WXNObject now(new CWexaBaseObject(*instance, true));
        for (const Observer& o : _observers)
            if (o.type == type && (o.target == key || o.target == cls))
                notices.push_back(Notice{
                    o.subscriber,
                    WXNSmrPtr<IWexaIndication>(new CWexaIndication(
                        now, type, changed.IsNull() ? WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>())
                                                    : changed,
                        previous, IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(), false))});
        return notices;
    }

    static void send(const std::vector<Notice>& notices)
    {
        for (const Notice& n : notices)
            n.subscriber->notify(n.indication);
    }

    // Writes the non-key properties of a disk and tells its change
    // observers what changed.
    void change(const char* where, const WXNInstanceName& name,
                const std::vector<std::pair<WXNString, WXNValue> >& values)
    {
        std::vector<Notice> notices;
        {
            std::unique_lock<std::shared_mutex> hold(_lock);
            WXNSmrPtr<Instance> found = held(name);
            if (found.IsNull())
                fail(where, "NativeTest has no " + (name.IsNull() ? std::string() : str(name->toString())),
                     CIM_ERR_NOT_FOUND);
            NtInstance* target = dynamic_cast<NtInstance*>(found.Get());
            if (target == nullptr || !found->getClassName().equalsIgnoreCase(DISK))
                fail(where, "NativeTest changes " + std::string(DISK) + " instances only", CIM_ERR_NOT_SUPPORTED);
            WXNObject previous(new CWexaBaseObject(*found, true));
            WXNSmrPtr<WXNValSlist<WXNString> > changed(new WXNValSlist<WXNString>());
            for (const auto& v : values) {
                WXNProperty before = found->getPropertyByName(v.first, true);
                if (before.IsNull() || before->isKey())
                    fail(where, "NativeTest cannot write " + str(v.first), CIM_ERR_NO_SUCH_PROPERTY);
                const bool same = !before->getValue().IsNull() && !v.second.IsNull() &&
                                  before->getValue()->getAsString() == v.second->getAsString();
                const WXNValue typed = v.second.IsNull() ? v.second
                                                         : WXNValue(new CWexaValue(*v.second, before->getValue()->getType()));
                target->replace(v.first, typed);
                if (!same)
                    changed->append(before->getName());
            }
            if (changed->entries() != 0)
                notices = noticesFor(found, IWexaIndication::IndicationChange, changed, previous);
        }
        send(notices);
    }

    std::mutex _transactionsLock;
    // "<method>(<class>)" of each transaction started, oldest first.
    std::vector<std::string> _transactions;
    std::vector<std::string> _callers;
    mutable std::shared_mutex _lock;
    // Every instance the provider holds, by its key text in lower case.
    std::map<std::string, WXNSmrPtr<Instance> > _instances;
    std::vector<Observer> _observers;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaNativeTest(WexaProviderArgument*)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_provider == nullptr)
        g_provider = new NativeTest();
    return g_provider;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaNativeTest()
{
    NativeTest* provider = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        std::swap(provider, g_provider);
    }
    delete provider;
}
