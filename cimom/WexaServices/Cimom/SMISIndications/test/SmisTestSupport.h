// Test doubles of the SMI-S indication manager's tests: a class repository
// with subclasses and property definitions served through the process-wide
// provider manager, a thread-safe capture of the server log, instance
// builders, recording protocol adapters and providers, and a manager whose
// interop namespace, providers and adapters come from the test.
#ifndef SMIS_TEST_SUPPORT_H
#define SMIS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "ILogDestination.h"
#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "IWexaProtocolAdapter.h"
#include "IWexaRepository.h"
#include "IWexaTransaction.h"
#include "SMISIndicationManager.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderAuthorization.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"
#include "WexaTransactionInfo.h"
#include "WxnForwardingProvider.h"
#include "../../../WexaUtilities/test/wxn_child_process.h"

namespace smistest {

inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// Polls done until it holds, for at most seconds; false when it never did.
inline bool waitFor(const std::function<bool()>& done, int seconds = 30)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// ---- classes --------------------------------------------------------------

class PropertyDef : public qumo::IPropertyDef {
public:
    PropertyDef(const char* name, WXNSmrPtr<IWexaType> type, const IWexaClass& origin)
        : _name(name), _type(type), _origin(origin)
    {
    }
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return *_type; }
    const IWexaClass& getClassOrigin() const override { return _origin; }
    qumo::StringIteratorRef getQualifierNames(bool) const override
    {
        return qumo::StringIteratorRef();
    }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    WXNString _name;
    WXNSmrPtr<IWexaType> _type;
    const IWexaClass& _origin;
};

class DefIterator : public qumo::Iterator<const qumo::IPropertyDef&> {
public:
    explicit DefIterator(std::vector<const qumo::IPropertyDef*> defs) : _defs(defs) {}
    bool hasNext() const override { return _next < _defs.size(); }
    const qumo::IPropertyDef& next() override { return *_defs[_next++]; }

private:
    std::vector<const qumo::IPropertyDef*> _defs;
    size_t _next = 0;
};

class Class : public IWexaClass {
public:
    Class(const char* nameSpace, const char* name, WXNSmrPtr<IWexaClass> base)
        : _nameSpace(nameSpace), _name(name), _base(base),
          _children(new WXNValSlist<WXNSmrPtr<IWexaClass> >)
    {
    }
    Class& property(const char* name, WXNSmrPtr<IWexaType> type = CWexaType::string)
    {
        _properties.emplace_back(new PropertyDef(name, type, *this));
        return *this;
    }
    void addChild(const WXNSmrPtr<IWexaClass>& child) { _children->append(child); }
    // Children and bases point at each other.
    void clearChildren() { _children->clear(); }

    WXNString getName() const override { return _name; }
    WXNString getNamespace() const override { return _nameSpace; }
    WXNSmrPtr<IWexaClass> getBaseClass() const override { return _base; }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > getChildClasses() override
    {
        return _children;
    }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool inherited) const override
    {
        std::vector<const qumo::IPropertyDef*> defs;
        collect(defs, inherited);
        return IPropertyDefIteratorRef(new DefIterator(defs));
    }
    const qumo::IPropertyDef* findPropertyDef(const WXNString& name, bool inherited) const override
    {
        for (const auto& p : _properties)
            if (p->getName().equals(name))
                return p.get();
        if (inherited && !_base.IsNull())
            return _base->findPropertyDef(name, true);
        return nullptr;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return IMethodDefIteratorRef(); }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    void collect(std::vector<const qumo::IPropertyDef*>& defs, bool inherited) const
    {
        if (inherited && !_base.IsNull())
            static_cast<const Class&>(*_base).collect(defs, true);
        for (const auto& p : _properties)
            defs.push_back(p.get());
    }

    WXNString _nameSpace;
    WXNString _name;
    WXNSmrPtr<IWexaClass> _base;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > _children;
    std::vector<std::unique_ptr<PropertyDef> > _properties;
};

// Class names ignore case; a namespace it does not hold throws, as the
// server's repository does.
class Repository : public IWexaRepository {
public:
    ~Repository() override
    {
        for (auto& ns : _classes)
            for (auto& cls : ns.second)
                static_cast<Class&>(*cls.second).clearChildren();
    }
    Class& add(const char* nameSpace, const char* name, const char* base = nullptr)
    {
        WXNSmrPtr<IWexaClass> baseClass;
        if (base != nullptr)
            baseClass = getClass(nameSpace, base);
        Class* added = new Class(nameSpace, name, baseClass);
        WXNSmrPtr<IWexaClass> shared(added);
        _classes[upper(nameSpace)][upper(name)] = shared;
        if (!baseClass.IsNull())
            static_cast<Class&>(*baseClass).addChild(shared);
        return *added;
    }
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        auto ns = _classes.find(upper(nameSpace));
        if (ns == _classes.end())
            throw WexaBaseException("CIMOMException", "getClass", "", "Invalid namespace", 3);
        auto cls = ns->second.find(upper(className));
        return cls == ns->second.end() ? WXNSmrPtr<IWexaClass>() : cls->second;
    }

private:
    static std::string upper(const WXNString& text)
    {
        std::string s = str(text);
        for (char& c : s)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return s;
    }
    std::map<std::string, std::map<std::string, WXNSmrPtr<IWexaClass> > > _classes;
};

// The indication classes every test uses, in "root/src" and "interop":
// CIM_Indication > CIM_AlertIndication > (Test_Alert > Test_SubAlert),
// Test_Other.
inline Repository* standardRepository()
{
    Repository* repository = new Repository;
    for (const char* ns : {"root/src", "interop"}) {
        repository->add(ns, "CIM_Indication")
            .property("IndicationIdentifier")
            .property("IndicationTime", CWexaType::datetime);
        repository->add(ns, "CIM_AlertIndication", "CIM_Indication")
            .property("Description")
            .property("PerceivedSeverity", CWexaType::uint16);
        repository->add(ns, "Test_Alert", "CIM_AlertIndication").property("Extra");
        repository->add(ns, "Test_SubAlert", "Test_Alert");
        repository->add(ns, "Test_Other", "CIM_Indication");
    }
    return repository;
}

// While it lives, the repository serves the process-wide provider manager.
class InstalledRepository {
public:
    explicit InstalledRepository(Repository* repository = standardRepository())
        : _repository(repository), _manager(new WexaProviderPluginManager(_repository))
    {
    }
    // Registers the provider whose namespace is the interop namespace.
    void registerInterop(const char* nameSpace)
    {
        WXNSmrPtr<WexaProviderInfo> info(new WexaProviderInfo);
        info->setName("ServerProfileProvider");
        info->setNameSpace(nameSpace);
        _manager->addProvider(info);
    }

private:
    WXNSmrPtr<IWexaRepository> _repository;
    std::unique_ptr<WexaProviderPluginManager> _manager;
};

// ---- log ------------------------------------------------------------------

struct Line {
    std::string source;
    int severity;
    std::string text;
};

class ServerLog {
public:
    ServerLog()
    {
        close();
        WXNLog::Initialize(WXNLog::CIMOMLOG, new Destination(this), "recorded");
    }
    ~ServerLog() { close(); }

    std::vector<Line> lines() const
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _lines;
    }
    // Texts of the lines whose source ends with the operation's name.
    std::vector<std::string> texts(const std::string& operation) const
    {
        std::vector<std::string> out;
        for (const Line& line : lines())
            if (line.source == "qumo::SMISIndicationManager::" + operation ||
                line.source == operation)
                out.push_back(line.text);
        return out;
    }
    bool has(const std::string& text) const
    {
        for (const Line& line : lines())
            if (line.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    int severityOf(const std::string& text) const
    {
        for (const Line& line : lines())
            if (line.text.find(text) != std::string::npos)
                return line.severity;
        return -1;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(_lock);
        _lines.clear();
    }

private:
    class Destination : public qumo::log::ILogDestination {
    public:
        explicit Destination(ServerLog* log) : _log(log) {}
        void log(const char* source, Severity severity, uint32_t, const char* msg) override
        {
            std::lock_guard<std::mutex> guard(_log->_lock);
            _log->_lines.push_back(Line{source ? source : "", severity, msg ? msg : ""});
        }
        Severity getSeverity() const override { return LOGSEV_TRACE; }
        void setSeverity(Severity) override {}

    private:
        ServerLog* _log;
    };
    static void close()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (...) {
        }
    }

    mutable std::mutex _lock;
    std::vector<Line> _lines;
};

// ---- instances ------------------------------------------------------------

inline WXNSmrPtr<IWexaValue> text(const char* value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value)));
}

inline WXNSmrPtr<IWexaValue> uint16(unsigned short value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint16));
}

inline WXNSmrPtr<IWexaValue> boolean(bool value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::boolean));
}

// An instance with a "Name" key (when name is given) and other properties.
class Builder {
public:
    Builder(const char* nameSpace, const char* className, const char* name = nullptr)
        : _nameSpace(nameSpace), _className(className),
          _properties(new WXNValSlist<WXNSmrPtr<IWexaProperty> >)
    {
        if (name != nullptr)
            _properties->append(
                WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString("Name"), text(name), true)));
    }
    Builder& set(const char* property, const WXNSmrPtr<IWexaValue>& value)
    {
        _properties->append(
            WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString(property), value, false)));
        return *this;
    }
    Builder& set(const char* property, const char* value) { return set(property, text(value)); }
    Builder& ref(const char* property, const WXNSmrPtr<IWexaObject>& target)
    {
        return set(property, WXNSmrPtr<IWexaValue>(new CWexaValue(target->getInstanceName())));
    }
    WXNSmrPtr<IWexaObject> build() const
    {
        return WXNSmrPtr<IWexaObject>(new CWexaObject(
            WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString(), _nameSpace)),
            _className, WXNString(), _properties));
    }
    operator WXNSmrPtr<IWexaObject>() const { return build(); }

private:
    WXNString _nameSpace;
    WXNString _className;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > _properties;
};

inline WXNSmrPtr<IWexaObject> filter(const char* name, const char* query,
                                     const char* sourceNamespace = "root/src",
                                     const char* language = "DMTF:CQL")
{
    Builder b("interop", "CIM_IndicationFilter", name);
    b.set("Query", query).set("QueryLanguage", language);
    if (sourceNamespace != nullptr)
        b.set("SourceNamespace", sourceNamespace);
    return b;
}

inline WXNSmrPtr<IWexaInstanceName> classPath(const char* nameSpace, const char* className)
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        WXNString(className), WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString(), nameSpace))));
}

inline std::vector<std::string> namesOf(const qumo::SMISIndicationManager::ClassList& list)
{
    std::vector<std::string> names;
    if (list.IsNull())
        return names;
    for (uint64_t i = 0; i < list->entries(); ++i)
        names.push_back(str(list->at(i)->getName()));
    return names;
}

inline std::string valueOf(const WXNSmrPtr<IWexaObject>& object, const char* property)
{
    WXNSmrPtr<IWexaProperty> p = object->getPropertyByName(property, true);
    if (p.IsNull() || p->getValue().IsNull())
        return "<absent>";
    return str(p->getValue()->getAsString());
}

// ---- adapters ---------------------------------------------------------------

struct Delivery {
    std::string adapter;
    std::string nameSpace;
    WXNSmrPtr<IWexaObject> indication;
    WXNSmrPtr<IWexaObject> destination;
    std::vector<std::string> properties;  // "*" for all
};

class DeliveryLog {
public:
    void add(const Delivery& d)
    {
        std::lock_guard<std::mutex> guard(_lock);
        _deliveries.push_back(d);
    }
    std::vector<Delivery> all() const
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _deliveries;
    }

private:
    mutable std::mutex _lock;
    std::vector<Delivery> _deliveries;
};

class Adapter : public IWexaProtocolAdapter {
public:
    // THROW: canDeliverIndication throws; BREAK: accepts, deliverIndication throws.
    enum Accept { YES, NO, THROW, BREAK };
    Adapter(const char* name, Accept accept, bool succeed, DeliveryLog* log)
        : _name(name), _accept(accept), _succeed(succeed), _log(log)
    {
    }
    void processInput(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                      SecurityToken, bool&, bool&) override
    {
    }
    bool canProcess(const WXNHTTPRequest&) const override { return false; }
    WXNString getProtocol() const override { return "test"; }
    WXNString getAdapterName() const override { return _name; }
    WXNString getVersion() const override { return "1"; }
    bool getValidated() const override { return true; }
    uint16_t getStatus() const override { return 0; }
    uint16_t getCommunicationMechanism() const override { return 0; }
    WXNString getCommunicationMechanismDescription() const override { return WXNString(); }
    bool isManagementCommunicationMechanism() const override { return false; }
    NumberList getFunctionalProfilesSupported() const override { return NumberList(); }
    TextList getFunctionalProfileDescriptions() const override { return TextList(); }
    NumberList getAuthenticationMechanismsSupported() const override { return NumberList(); }
    TextList getAuthenticationMechanismDescriptions() const override { return TextList(); }
    uint16_t getAdvertisedType() const override { return 0; }
    URLList getURL() const override { return URLList(); }
    bool canDeliverIndication(const WXNSmrPtr<IWexaObject>&) const override
    {
        if (_accept == THROW)
            throw std::runtime_error("adapter broke");
        return _accept == YES || _accept == BREAK;
    }
    bool deliverIndication(WXNString nameSpace, WXNSmrPtr<IWexaObject> indication,
                           WXNSmrPtr<IWexaObject> destination, PropertyList list) override
    {
        if (_accept == BREAK)
            throw std::runtime_error("listener table corrupt");
        Delivery d{str(_name), str(nameSpace), indication, destination, {}};
        if (list.IsNull())
            d.properties.push_back("*");
        else
            for (uint64_t i = 0; i < list->entries(); ++i)
                d.properties.push_back(str(list->at(i)));
        _log->add(d);
        return _succeed;
    }
    void encodeIndication(std::ostream& out, WXNString, WXNSmrPtr<IWexaObject> indication,
                          PropertyList) override
    {
        out << "<EXPORT " << str(indication->getClassName()) << "/>";
    }

private:
    WXNString _name;
    Accept _accept;
    bool _succeed;
    DeliveryLog* _log;
};

// Holds every delivery to the destination "held" until released; tells
// each delivery it takes.
class HoldingAdapter : public Adapter {
public:
    explicit HoldingAdapter(DeliveryLog* log) : Adapter("CIMXML", Adapter::YES, true, log) {}
    bool deliverIndication(WXNString nameSpace, WXNSmrPtr<IWexaObject> indication,
                           WXNSmrPtr<IWexaObject> destination, PropertyList list) override
    {
        const std::string name = valueOf(destination, "Name");
        std::unique_lock<std::mutex> guard(_lock);
        _taken.push_back(name + " " + valueOf(indication, "Description"));
        _changed.notify_all();
        if (name == "held")
            _changed.wait(guard, [&] { return _released; });
        guard.unlock();
        return Adapter::deliverIndication(nameSpace, indication, destination, list);
    }
    // Waits up to 30 s for the delivery taken as the count-th.
    bool waitForTaken(size_t count)
    {
        std::unique_lock<std::mutex> guard(_lock);
        return _changed.wait_for(guard, std::chrono::seconds(30),
                                 [&] { return _taken.size() >= count; });
    }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _taken;
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(_lock);
        _released = true;
        _changed.notify_all();
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    std::vector<std::string> _taken;
    bool _released = false;
};

// ---- providers --------------------------------------------------------------

// Answers each subscription call with its status (or throws), and records
// the calls with the token its transaction carried.
class SubscriptionProvider : public ForwardingProvider {
public:
    enum Mode { ANSWER, THROW_WEXA, THROW_OTHER };
    struct Answer {
        int status;
        Mode mode;
    };
    SubscriptionProvider(Answer authorize, Answer activate, Answer deactivate)
        : _answers{authorize, activate, deactivate}
    {
    }

    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override
    {
        _record = info;
        return WXNSmrPtr<IWexaTransaction>();
    }
    void endTransaction(WXNTransaction) override { _record = WXNSmrPtr<WexaTransactionInfo>(); }
    WXNCIMStatus authorizeSubscription(const WXNInstanceName& name, const ClassList& classes,
                                       const WXNSmrPtr<IQueryStatement>& query) override
    {
        return answer("authorize", 0, name, classes, query);
    }
    WXNCIMStatus activateSubscription(const WXNInstanceName& name, const ClassList& classes,
                                      const WXNSmrPtr<IQueryStatement>& query) override
    {
        return answer("activate", 1, name, classes, query);
    }
    WXNCIMStatus deactivateSubscription(const WXNInstanceName& name, const ClassList& classes,
                                        const WXNSmrPtr<IQueryStatement>& query) override
    {
        return answer("deactivate", 2, name, classes, query);
    }

    std::vector<std::string> calls;
    std::vector<const void*> tokens;
    ClassList lastClasses;
    WXNSmrPtr<IQueryStatement> lastQuery;

private:
    WXNCIMStatus answer(const char* call, int which, const WXNInstanceName&,
                        const ClassList& classes, const WXNSmrPtr<IQueryStatement>& query)
    {
        calls.push_back(call);
        tokens.push_back(_record.IsNull() || _record->getProviderAuthorization().IsNull()
                             ? nullptr
                             : _record->getProviderAuthorization()->getSecurityToken().Get());
        lastClasses = classes;
        lastQuery = query;
        const Answer& a = _answers[which];
        if (a.mode == THROW_WEXA)
            throw WexaBaseException("CIMOMException", "provider", "", "refused", a.status);
        if (a.mode == THROW_OTHER)
            throw std::runtime_error("broken");
        return static_cast<WXNCIMStatus>(a.status);
    }

    Answer _answers[3];
    WXNSmrPtr<WexaTransactionInfo> _record;
};

// ---- the manager ------------------------------------------------------------

// Serves the interop namespace, the providers and the adapters from the
// test, and records the in-process modifications and deletions.
class TestManager : public qumo::SMISIndicationManager {
public:
    TestManager(uint32_t threads = 5, uint32_t size = 100)
        : qumo::SMISIndicationManager(threads, size)
    {
    }
    ~TestManager() override
    {
        stop();
        awaitStopped();
    }
    // Runs what was queued, then ends the pools.
    void drain()
    {
        stop();
        awaitStopped();
    }

    std::map<std::string, std::vector<WXNSmrPtr<IWexaObject> > > interop;
    std::map<std::string, bool> failEnumeration;
    std::vector<WXNSmrPtr<IWexaObject> > members;
    bool failMembers = false;
    std::vector<std::pair<std::string, qumo::IProvider*> > providers;
    std::string providerNamespace = "root/src";
    std::vector<WXNSmrPtr<IWexaProtocolAdapter> > adapters;
    std::vector<std::string> changes;
    bool failChanges = false;
    WXNString hostName;
    bool slicing = false;
    std::atomic<int> enumerations{0};

    using qumo::SMISIndicationManager::deliver;
    using qumo::SMISIndicationManager::processIndication;

protected:
    ObjectList enumerateInteropInstances(const WXNString& nameSpace,
                                         const WXNString& className) override
    {
        ++enumerations;
        // Matching threads read it at once: a look-up, never an insert.
        const auto fail = failEnumeration.find(str(className));
        if (fail != failEnumeration.end() && fail->second)
            throw WexaBaseException("CWXNCIMException", "enumerateInstances", "", "gone", 1);
        if (str(nameSpace) != "interop")
            return ObjectList();
        auto found = interop.find(str(className));
        if (found == interop.end())
            return ObjectList();
        ObjectList list(new WXNValSlist<WXNSmrPtr<IWexaObject> >);
        for (const auto& o : found->second)
            list->append(o);
        return list;
    }
    ObjectList collectionMembers(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&) override
    {
        if (failMembers)
            throw WexaBaseException("CWXNCIMException", "associators", "", "gone", 6);
        ObjectList list(new WXNValSlist<WXNSmrPtr<IWexaObject> >);
        for (const auto& o : members)
            list->append(o);
        return list;
    }
    WXNSmrPtr<IWexaObject> fetchInstance(const WXNString&,
                                         const WXNSmrPtr<IWexaInstanceName>&) override
    {
        return WXNSmrPtr<IWexaObject>();
    }
    void modifyInstanceInProcess(const WXNString& nameSpace, const WXNSmrPtr<IWexaObject>& o,
                                 const PropertyList& list) override
    {
        changes.push_back("modify " + str(nameSpace) + " " + str(o->getInstanceName()->toString()) +
                          " [" + str(list->at(0)) + "] SubscriptionState=" +
                          valueOf(o, "SubscriptionState"));
        if (failChanges)
            throw WexaBaseException("CWXNCIMException", "modifyInstance", "", "refused", 2);
    }
    void deleteInstanceInProcess(const WXNString& nameSpace,
                                 const WXNSmrPtr<IWexaInstanceName>& name) override
    {
        changes.push_back("delete " + str(nameSpace) + " " + str(name->toString()));
        if (failChanges)
            throw WexaBaseException("CWXNCIMException", "deleteInstance", "", "refused", 6);
    }
    std::vector<ProviderEntry> providersOf(const WXNString& nameSpace) override
    {
        std::vector<ProviderEntry> entries;
        if (str(nameSpace) == providerNamespace)
            for (const auto& p : providers)
                entries.push_back(ProviderEntry{WXNString(p.first.c_str()), p.second});
        return entries;
    }
    AdapterList protocolAdapters() override
    {
        AdapterList list(new WXNValSlist<AdapterPtr>);
        for (const auto& a : adapters)
            list->append(a);
        return list;
    }
    WXNString serverHostName() override { return hostName; }
    bool indicationSlicingEnabled() override { return slicing; }
    StoreOptions storeOptions() override { return StoreOptions{storeDirectory, storeBytes}; }

public:
    // No store unless a test gives it a directory.
    std::string storeDirectory;
    uint64_t storeBytes = 64u << 20;
};

}  // namespace smistest

#endif
