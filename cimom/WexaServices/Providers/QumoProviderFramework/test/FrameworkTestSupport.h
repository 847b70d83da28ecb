// A provider on the framework, instances with a key "Name", two-ended
// associations that unlink and deregister themselves, and a provider
// context that records what it is handed, for the instance manager and
// provider tests.
#ifndef PF_FRAMEWORK_TEST_SUPPORT_H
#define PF_FRAMEWORK_TEST_SUPPORT_H

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IManager.h"
#include "IQumoServer.h"
#include "IProviderContext.h"
#include "IWexaIndication.h"
#include "IWexaSubscriber.h"
#include "ISMISSubscriptionManager.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "Reference.h"

namespace pftest {

inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// "Class.Name" paths with one key, optionally in a namespace.
inline WXNInstanceName path(const char* className, const char* name,
                            const char* nameSpace = NULL)
{
    WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
    keys->append(WXNProperty(new CWexaProperty("Name", WXNValue(new CWexaValue(WXNString(name))), true)));
    WXNSmrPtr<IWexaNameSpacePath> ns;
    if (nameSpace != NULL)
        ns = new CWexaNameSpacePath(WXNString("host"), WXNString(nameSpace));
    return WXNInstanceName(new CWexaInstanceName(className, keys, ns));
}

// Records "smis:<class>@<namespace>" and "legacy:<type>:<class>.<Name>".
class RecordingContext : public qumo::IProviderContext {
public:
    void deliverIndication(const WXNString& nameSpace, const WXNSmrPtr<IWexaObject>& indication) override
    {
        events.push_back("smis:" + str(indication->getClassName()) + "@" + str(nameSpace));
        indications.push_back(indication);
    }
    void deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>& indication) override
    {
        WXNObject object = indication->getObject();
        WXNValue name = object->getPropertyByName("Name", true)->getValue();
        events.push_back("legacy:" + std::to_string(indication->getIndicationType()) + ":" +
                         str(object->getClassName()) + "." + str(name->getAsString()));
    }
    WXNSmrPtr<qumo::profile::IManager> getProfileManager() override
    {
        return WXNSmrPtr<qumo::profile::IManager>();
    }
    WXNSmrPtr<IWexaRepository> getCimomOperationInterface() const override
    {
        return WXNSmrPtr<IWexaRepository>();
    }
    WXNString getAdvertisedHostName() const override { return WXNString("host"); }
    qumo::IQumoServer& getQumoServer() const override
    {
        if (server == NULL)
            throw std::logic_error("no server in this test");
        return *server;
    }
    WXNString getListeningUrl() const override { return WXNString(); }
    void setListeningUrl(const WXNString&) override {}
    // The server's numbers, counted from one here.
    uint64_t nextIndicationNumber() override { return ++numbers; }

    std::atomic<uint64_t> numbers{0};
    std::vector<std::string> events;
    std::vector<WXNObject> indications;
    qumo::IQumoServer* server = NULL;

protected:
    WXNSmrPtr<qumo::ISMISSubscriptionManager> getSMISSubscriptionManager() override
    {
        return WXNSmrPtr<qumo::ISMISSubscriptionManager>();
    }
};

class TestProvider : public qumo::pf::Provider {
public:
    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo>) override
    {
        return WXNSmrPtr<IWexaTransaction>();
    }
    void endTransaction(WXNTransaction) override {}
    void startup() override {}
    void postStartup() override {}
    void shutdown() override {}
    bool getVersion(WXNString& version) override
    {
        version = "1";
        return true;
    }
    WXNString getProviderName() override { return WXNString("TestProv"); }
    void logAuditInfo(const WXNValue& returnValue, const WXNTransaction&,
                      const WXNInstanceName& instanceName, const WXNString& methodName) override
    {
        audits.push_back(str(methodName) + "=" + str(returnValue->getAsString()) + "@" +
                         str(instanceName->toString()));
    }

    std::vector<std::string> audits;
};

// An instance of any class with the key "Name" and a method "echo" that
// answers with the method name; records its clean-up hooks in a shared log.
class Widget : public qumo::pf::Instance {
public:
    Widget(qumo::pf::InstanceManager& owner, const char* className, const char* name,
           std::vector<std::string>* log = NULL)
        : qumo::pf::Instance(owner), _className(className), _name(name), _log(log)
    {
        _properties.append(WXNProperty(new CWexaProperty("Name", WXNValue(new CWexaValue(WXNString(name))), true)));
        setInstanceName(path(className, name));
    }

    const WXNString& getClassName() const override { return _className; }
    size_t getNumberOfProperties(bool) const override { return _properties.entries(); }
    WXNProperty getPropertyAt(size_t position, bool) override { return _properties.at(position); }
    WXNProperty getPropertyByName(const WXNString& name, bool) override
    {
        for (size_t i = 0; i < _properties.entries(); ++i)
            if (_properties.at(i)->getName().equalsIgnoreCase(name))
                return _properties.at(i);
        return WXNProperty();
    }
    WXNValue executeMethod(const WXNString& method, WXNParameterList, WXNParameterList&,
                           const WXNTransaction&) override
    {
        return WXNValue(new CWexaValue(method));
    }
    void destroy() override { note("destroy"); }
    void prune(time_t) override { note("prune"); }
    void associate(const WXNString& assocClassName, WXNSmrPtr<qumo::pf::Instance>) override
    {
        note("associate " + str(assocClassName));
    }
    void disAssociate(const WXNString& assocClassName, WXNSmrPtr<qumo::pf::Instance>) override
    {
        note("disAssociate " + str(assocClassName));
    }

private:
    void note(const std::string& what)
    {
        if (_log != NULL)
            _log->push_back(what + " " + _name);
    }

    WXNString _className;
    std::string _name;
    std::vector<std::string>* _log;
    WXNValSlist<WXNProperty> _properties;
};

// A two-ended association with the reference properties "Left" and
// "Right" and a plain "Name". Its destroy with a role unlinks both ends and
// deregisters it, as generated association classes do.
class Link : public qumo::pf::Instance {
public:
    Link(qumo::pf::InstanceManager& owner, const char* className, const char* name,
         std::vector<std::string>* log = NULL)
        : qumo::pf::Instance(owner), _className(className), _name(name), _log(log)
    {
    }

    // Links the ends through the manager (which may resolve them), keeps
    // the values it hands back and builds the path from them.
    static WXNSmrPtr<Link> make(qumo::pf::InstanceManager& owner, const char* className,
                                const char* name, const WXNInstanceName& left,
                                const WXNInstanceName& right, bool resolve,
                                std::vector<std::string>* log = NULL)
    {
        WXNSmrPtr<Link> link(new Link(owner, className, name, log));
        WXNValue l(new qumo::pf::Reference(left));
        WXNValue r(new qumo::pf::Reference(right));
        WXNSmrPtr<qumo::pf::Instance> self;
        CopySmrPtr(self, link);
        owner.associate(l, r, self, className, resolve, resolve);
        link->_properties.append(WXNProperty(new CWexaProperty("Left", l, true)));
        link->_properties.append(WXNProperty(new CWexaProperty("Right", r, true)));
        link->_properties.append(WXNProperty(new CWexaProperty("Name", WXNValue(new CWexaValue(WXNString(name))), false)));
        WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
        keys->append(link->_properties.at(0));
        keys->append(link->_properties.at(1));
        link->setInstanceName(WXNInstanceName(
            new qumo::pf::InstanceName(className, keys, WXNSmrPtr<IWexaNameSpacePath>())));
        return link;
    }

    const WXNString& getClassName() const override { return _className; }
    size_t getNumberOfProperties(bool) const override { return _properties.entries(); }
    WXNProperty getPropertyAt(size_t position, bool) override { return _properties.at(position); }
    WXNProperty getPropertyByName(const WXNString& name, bool) override
    {
        for (size_t i = 0; i < _properties.entries(); ++i)
            if (_properties.at(i)->getName().equalsIgnoreCase(name))
                return _properties.at(i);
        return WXNProperty();
    }
    void destroy(const WXNString&) override
    {
        if (_log != NULL)
            _log->push_back("destroy " + _name);
        WXNSmrPtr<qumo::pf::Instance> self = getSmartThis();
        if (self.IsNull())
            return;
        getInstanceManager().disAssociate(_properties.at(0)->getValue(), self, _className);
        getInstanceManager().disAssociate(_properties.at(1)->getValue(), self, _className);
        getInstanceManager().deregisterInstance(self);
    }

private:
    WXNString _className;
    std::string _name;
    std::vector<std::string>* _log;
    WXNValSlist<WXNProperty> _properties;
};

template <class T>
WXNSmrPtr<qumo::pf::Instance> base(const WXNSmrPtr<T>& p)
{
    WXNSmrPtr<qumo::pf::Instance> out;
    CopySmrPtr(out, p);
    return out;
}

// Declares classes in a manager and unlinks the tree when it goes, since
// a class and its subclasses hold each other.
class ClassTree {
public:
    explicit ClassTree(qumo::pf::InstanceManager& manager) : _manager(manager) {}
    ~ClassTree()
    {
        for (size_t i = 0; i < _all.size(); ++i)
            _all[i]->setBaseClass(WXNSmrPtr<qumo::pf::Class>());
    }

    WXNSmrPtr<qumo::pf::Class> add(const char* name, bool isAssociation = false,
                                   const WXNSmrPtr<qumo::pf::Class>& parent =
                                       WXNSmrPtr<qumo::pf::Class>(),
                                   qumo::pf::Class::AssociatorsFunc associators = NULL)
    {
        WXNSmrPtr<qumo::pf::Class> cls(
            new qumo::pf::Class(name, NULL, NULL, isAssociation, associators));
        if (!parent.IsNull()) {
            cls->setBaseClass(parent);
            parent->setChildClass(cls);
        }
        _manager.registerClass(cls);
        _all.push_back(cls);
        return cls;
    }

private:
    qumo::pf::InstanceManager& _manager;
    std::vector<WXNSmrPtr<qumo::pf::Class> > _all;
};

// The "Name" key of each object, joined by ",".
inline std::string names(const WXNObjectList& list)
{
    std::string out;
    WXNValSlistIterator<WXNObject> it(*list);
    while (++it) {
        if (!out.empty())
            out += ",";
        out += str(it.key()->getPropertyByName("Name", true)->getValue()->getAsString());
    }
    return out;
}

// Records the change lists an instance announces.
class ChangeRecorder : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        std::vector<std::string> names;
        WXNSmrPtr<WXNValSlist<WXNString> > changed = indication->getChangedProperties();
        if (!changed.IsNull()) {
            WXNValSlistIterator<WXNString> it(*changed);
            while (it())
                names.push_back(str(it.key()));
        }
        lists.push_back(names);
        return true;
    }
    std::vector<std::vector<std::string> > lists;
};

// Watches a registered instance's change indications; indications on.
inline ChangeRecorder* watch(pftest::TestProvider& provider, qumo::pf::Instance& instance)
{
    provider.enableIndications();
    ChangeRecorder* recorder = new ChangeRecorder();
    instance.registerObserver(WXNSmrPtr<IWexaSubscriber>(recorder), IWexaIndication::IndicationChange,
                              WXNSmrPtr<IWexaSubscriptionFilter>());
    return recorder;
}

// The text of a property's value; "<null>" for a null property or value.
inline std::string text(const WXNSmrPtr<IWexaProperty>& property)
{
    if (property.IsNull() || property->getValue().IsNull())
        return "<null>";
    return str(property->getValue()->getAsString());
}

}  // namespace pftest

#endif
