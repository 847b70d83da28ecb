// The operation handler's test world, shared by its tests and benchmarks:
// provider doubles reached through real registration files and the real
// provider manager, a steerable authenticator behind the test security
// plug-in, a server object over them that hands out a CQumoOperationHandler,
// a thread-safe capture of the server log, and bounded readers of an
// operation's result stream.
//
// Registrations (namespace "root/oh"; "Association" is a qualifier):
//   Oh_Base                 root class                     OhAlpha
//   Oh_Thing : Oh_Base      the class of most tests        OhAlpha OhBeta OhGamma OhDelta
//   Oh_Child : Oh_Thing                                    OhAlpha
//   Oh_Secret : Oh_Base                                    OhAlpha
//   Oh_Other                root class                     OhBeta
//   Oh_Pair                 root class                     OhAlpha OhBeta
//   Oh_Unloaded             root class                     OhUnloaded (never loaded)
//   Oh_Bridged              root class                     TirsaProviderOh
//   Oh_Link   [Association] Left REF Oh_Thing, Right REF Oh_Other        OhAssoc TirsaProviderOh
//   Oh_SelfLink [Association] First REF Oh_Thing, Second REF Oh_Thing    OhAssoc
// Provider doubles answer nothing until a test gives them results.
//
// Use: ohtest::World& w = ohtest::world(); in SetUp call w.reset().
// The world lives until the process ends, as the server's objects do.
#ifndef OH_TEST_SUPPORT_H
#define OH_TEST_SUPPORT_H

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CQumoOperationHandler.h"
#include "CWexaProviderFailOverException.h"
#include "IWexaActualParameter.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IAuthenticator.h"
#include "IQumoServer.h"
#include "ISecurityToken.h"
#include "IWexaMultiResponseOperation.h"
#include "IWexaOperation.h"
#include "ProviderContext.h"
#include "QumoConfigManager.h"
#include "TestContextHandler.h"
#include "TestProviderLibrarySupport.h"
#include "WXNLog.h"
#include "WexaProviderPluginManager.h"
#include "WexaTransactionInfo.h"
#include "WxnForwardingProvider.h"
#include "WxnProviderTestSupport.h"

namespace ohtest {

const char* const NS = "root/oh";

inline std::string text(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

inline std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// The server log while it lives; safe for provider threads.
class ServerLog {
public:
    ServerLog()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (...) {
        }
        Destination* d = new Destination();
        d->owner = this;
        WXNLog::Initialize(WXNLog::CIMOMLOG, d, "cimomlog.txt");
    }
    ~ServerLog()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (...) {
        }
    }
    // Lines that contain the text.
    size_t count(const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        size_t n = 0;
        for (const std::string& line : _lines)
            if (line.find(part) != std::string::npos)
                ++n;
        return n;
    }
    bool has(const std::string& part) const { return count(part) != 0; }
    std::string all() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::string joined;
        for (const std::string& line : _lines)
            joined += line + "\n";
        return joined;
    }

private:
    struct Destination : qumo::log::ILogDestination {
        ServerLog* owner;
        void log(const char* source, Severity, uint32_t, const char* msg) override
        {
            std::lock_guard<std::mutex> lock(owner->_mutex);
            owner->_lines.push_back(std::string(source ? source : "") + " " + (msg ? msg : ""));
        }
        Severity getSeverity() const override { return LOGSEV_TRACE; }
        void setSeverity(Severity) override {}
    };
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

class Token : public qumo::security::ISecurityToken {
public:
    explicit Token(const char* user) : _user(user) {}
    bool getAttributeByName(WXNString const& attribute, WXNString& value) override
    {
        if (!attribute.equalsIgnoreCase("user"))
            return false;
        value = _user;
        return true;
    }
    WXNString toString() const override { return _user; }

private:
    WXNString _user;
};

inline WXNSmrPtr<qumo::security::ISecurityToken> token(const char* user = "tester")
{
    return WXNSmrPtr<qumo::security::ISecurityToken>(new Token(user));
}

// Grants everything except what the test denies: a class (any letter
// case; also its "Class.Method" resources) or an exact resource, in every
// namespace or in one. Records each question as "namespace|resource|type"
// or "path|class".
class TestAuthenticator : public testplugin::RefusingAuthenticator {
public:

    void reset()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _denied.clear();
        _deniedIn.clear();
        _asked.clear();
        _throwSecurity = false;
        _recording = true;
    }
    void deny(const std::string& classOrResource)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _denied.insert(lower(classOrResource));
    }
    void denyIn(const std::string& nameSpace, const std::string& className)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _deniedIn.insert(lower(nameSpace) + "|" + lower(className));
    }
    std::vector<std::string> asked() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _asked;
    }
    // Benchmarks ask millions of questions: no record of them.
    void setRecording(bool on)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _recording = on;
    }
    void throwSecurityExceptions(bool on)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _throwSecurity = on;
    }

    bool authorize(WXNString const& nameSpace, WXNString const& resource, WXNString const& type,
                   qumo::security::ISecurityToken const&) const override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_recording)
            _asked.push_back(text(nameSpace) + "|" + text(resource) + "|" + text(type));
        if (_throwSecurity)
            throw qumo::security::SecurityException("TestAuthenticator", "test", "refused by the test", 0);
        const std::string r = lower(text(resource));
        const std::string cls = r.substr(0, r.find('.'));
        return _denied.count(r) == 0 && _denied.count(cls) == 0 &&
               _deniedIn.count(lower(text(nameSpace)) + "|" + cls) == 0;
    }
    bool authorize(WXNSmrPtr<IWexaInstanceName> const& instanceName, TokenPtr const&,
                   WXNSmrPtr<IWexaOperation> const&) const override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const std::string cls = instanceName.IsNull() ? "" : text(instanceName->getClassname());
        if (_recording)
            _asked.push_back("path|" + cls);
        WXNSmrPtr<IWexaNameSpacePath> nameSpacePath =
            instanceName.IsNull() ? WXNSmrPtr<IWexaNameSpacePath>() : instanceName->getNameSpacePath();
        const std::string nameSpace =
            nameSpacePath.IsNull() ? "" : text(nameSpacePath->getLocalNameSpacePath());
        return _denied.count(lower(cls)) == 0 &&
               _deniedIn.count(lower(nameSpace) + "|" + lower(cls)) == 0;
    }

private:
    mutable std::mutex _mutex;
    std::set<std::string> _denied;
    std::set<std::string> _deniedIn;  // "namespace|class"
    mutable std::vector<std::string> _asked;
    bool _throwSecurity = false;
    bool _recording = true;
};

// An instance of a class with the string key "Id" and further string
// properties.
inline WXNSmrPtr<IWexaObject> instance(const char* className, const std::string& id,
                                       std::vector<WXNSmrPtr<IWexaProperty> > more = {})
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    properties->append(textProperty("Id", id.c_str(), true));
    for (const WXNSmrPtr<IWexaProperty>& p : more)
        properties->append(p);
    return WXNSmrPtr<IWexaObject>(new CWexaObject(NS, className, "", properties));
}

// The path of an instance of the namespace; a null namespace path when
// withNameSpace is false.
inline WXNSmrPtr<IWexaInstanceName> path(const char* className, const std::string& id,
                                         bool withNameSpace = true)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    keys->append(textProperty("Id", id.c_str(), true));
    WXNSmrPtr<IWexaNameSpacePath> nameSpacePath;
    if (withNameSpace)
        nameSpacePath = new CWexaNameSpacePath("", NS);
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(WXNString(className), keys, nameSpacePath));
}

// The path of a class (no keys).
inline WXNSmrPtr<IWexaInstanceName> classPathOf(const char* className)
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        WXNString(className), WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS))));
}

inline std::string idOf(const WXNSmrPtr<IWexaInstanceName>& name)
{
    if (name.IsNull() || name->getNumberOfKeyProperties() == 0)
        return "";
    return text(name->getKeyPropertyAt(0)->getValue()->getAsString());
}

// A provider double. Tests set its answers and behaviour before the call;
// it records each call ("enumerateInstances Oh_Thing" ...) and its
// transactions. Safe for the provider threads.
class TestProvider : public ForwardingProvider {
public:
    enum Mode {
        ANSWER,        // delivers its results
        THROW_WEXA,    // delivers `failAfter` results, then throws a WexaBaseException
        THROW_OTHER,   // delivers `failAfter` results, then throws std::runtime_error
        HANG,          // delivers its results, then blocks until released (at most 60 s)
        FAIL_START,    // its startTransaction throws a WexaBaseException
        FAILOVER       // executeMethod (methodMode) throws CWexaProviderFailOverException
    };

    explicit TestProvider(const char* name) : name(name) {}

    class Transaction : public IWexaTransaction {
    public:
        explicit Transaction(int number) : number(number) {}
        const int number;  // of the provider's transactions since the reset, from 1
    };

    void reset()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        instances.clear();
        named.clear();
        values.clear();
        names.clear();
        references_.clear();
        mode = ANSWER;
        failAfter = 0;
        failCode = 6;
        calls.clear();
        queries.clear();
        starts = ends = 0;
        _released = false;
        _hanging = false;
        heldEnd = 0;
        _endHeld = false;
        propertyLists.clear();
        createdName = WXNSmrPtr<IWexaInstanceName>();
        outParameters.clear();
        returnValue = WXNSmrPtr<IWexaValue>();
        lastInParameters = WXNParameterList();
        methodMode = ANSWER;
    }

    // Ends a HANG, and lets a held end go on.
    void release()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    // Waits until the provider hangs; false after 30 s.
    bool waitUntilHanging()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(30), [this] { return _hanging; });
    }
    // Waits until the end of transaction heldEnd waits; false after 30 s.
    bool waitUntilEndHeld()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(30), [this] { return _endHeld; });
    }
    std::vector<std::string> callLog() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return calls;
    }
    int transactionsStarted() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return starts;
    }
    int transactionsEnded() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return ends;
    }
    // The client query of each transaction started: "language|text".
    std::vector<std::string> clientQueries() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return queries;
    }

    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (mode == FAIL_START)
            throw WexaBaseException("", "startTransaction", name.c_str(), "cannot start", 1);
        ++starts;
        queries.push_back(text(info->getClientQueryLanguage()) + "|" +
                          text(info->getClientQueryString()));
        return WXNSmrPtr<IWexaTransaction>(new Transaction(starts));
    }
    void endTransaction(WXNSmrPtr<IWexaTransaction> transaction) override
    {
        std::unique_lock<std::mutex> lock(_mutex);
        const Transaction* ending = dynamic_cast<const Transaction*>(transaction.Get());
        if (ending != nullptr && ending->number == heldEnd) {
            _endHeld = true;
            _changed.notify_all();
            _changed.wait_for(lock, std::chrono::seconds(60), [this] { return _released; });
        }
        ++ends;
    }

    void enumerateInstances(IInstanceCollector& results, const WXNString&,
                            const WXNString& className, const WXNSmrPtr<IWexaTransaction>&,
                            const PropertyList& propertyList) override
    {
        std::vector<WXNSmrPtr<IWexaObject> > answer;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            calls.push_back("enumerateInstances " + text(className));
            propertyLists.push_back(propertyList);
            answer = instances;
        }
        deliver(results, answer);
    }
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString&,
                                const WXNString& className,
                                const WXNSmrPtr<IWexaTransaction>&) override
    {
        std::vector<WXNSmrPtr<IWexaInstanceName> > answer;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            calls.push_back("enumerateInstanceNames " + text(className));
            for (const WXNSmrPtr<IWexaObject>& i : instances)
                answer.push_back(i->getInstanceName());
        }
        deliver(results, answer);
    }
    void associators(IValueCollector& results, const WXNString&, const WXNInstanceName& source,
                     const WXNSmrPtr<IWexaTransaction>&, const WXNString& assocClass,
                     const WXNString& resultClass, const WXNString& role,
                     const WXNString& resultRole, const PropertyList&) override
    {
        std::vector<WXNSmrPtr<IWexaValue> > answer;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            calls.push_back("associators " + idOf(source) + " " + text(assocClass) + "|" +
                            text(resultClass) + "|" + text(role) + "|" + text(resultRole));
            answer = values;
        }
        deliver(results, answer);
    }
    void associatorNames(IInstanceNameCollector& results, const WXNString&,
                         const WXNInstanceName& source, const WXNSmrPtr<IWexaTransaction>&,
                         const WXNString& assocClass, const WXNString& resultClass,
                         const WXNString& role, const WXNString& resultRole) override
    {
        std::vector<WXNSmrPtr<IWexaInstanceName> > answer;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            calls.push_back("associatorNames " + idOf(source) + " " + text(assocClass) + "|" +
                            text(resultClass) + "|" + text(role) + "|" + text(resultRole));
            answer = names;
        }
        deliver(results, answer);
    }
    void references(IInstanceCollector& results, const WXNString&, const WXNInstanceName& source,
                    const WXNSmrPtr<IWexaTransaction>&, const WXNString& resultClass,
                    const WXNString& role, const PropertyList&) override
    {
        std::vector<WXNSmrPtr<IWexaObject> > answer;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            calls.push_back("references " + idOf(source) + " " + text(resultClass) + "|" +
                            text(role));
            answer = references_;
        }
        deliver(results, answer);
    }
    void referenceNames(IInstanceNameCollector& results, const WXNString&,
                        const WXNInstanceName& source, const WXNSmrPtr<IWexaTransaction>&,
                        const WXNString& resultClass, const WXNString& role) override
    {
        std::vector<WXNSmrPtr<IWexaInstanceName> > answer;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            calls.push_back("referenceNames " + idOf(source) + " " + text(resultClass) + "|" +
                            text(role));
            for (const WXNSmrPtr<IWexaObject>& r : references_)
                answer.push_back(r->getInstanceName());
        }
        deliver(results, answer);
    }
    void getInstance(WXNSmrPtr<IWexaObject>& result, const WXNString&,
                     WXNSmrPtr<IWexaInstanceName> instanceName, WXNSmrPtr<IWexaTransaction>,
                     const PropertyList&) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        calls.push_back("getInstance " + idOf(instanceName));
        failAsSet(mode);
        for (const std::vector<WXNSmrPtr<IWexaObject> >* held : {&instances, &named}) {
            for (const WXNSmrPtr<IWexaObject>& i : *held) {
                if (idOf(i->getInstanceName()) == idOf(instanceName) &&
                    i->getClassName().equalsIgnoreCase(instanceName->getClassname())) {
                    result = i;
                    return;
                }
            }
        }
    }
    void setProperty(const WXNString&, const WXNInstanceName& instanceName,
                     const WXNString& propertyName, const WXNValue&,
                     const WXNTransaction&) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        calls.push_back("setProperty " + idOf(instanceName) + " " + text(propertyName));
        failAsSet(mode);
    }
    WXNInstanceName createInstance(WXNString, WXNObject newInstance, WXNTransaction) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        calls.push_back("createInstance " +
                        (newInstance.IsNull() ? "" : idOf(newInstance->getInstanceName())));
        failAsSet(mode);
        return createdName;
    }
    void modifyInstance(const WXNString&, const WXNObject& changed,
                        const PropertyList& propertyList, const WXNTransaction&) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        calls.push_back("modifyInstance " +
                        (changed.IsNull() ? "" : idOf(changed->getInstanceName())));
        propertyLists.push_back(propertyList);
        failAsSet(mode);
    }
    void deleteInstance(const WXNString&, const WXNInstanceName& instanceName,
                        const WXNTransaction&) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        calls.push_back("deleteInstance " + idOf(instanceName));
        failAsSet(mode);
    }
    WXNValue executeMethod(WXNString, WXNInstanceName instanceName, WXNString methodName,
                           WXNParameterList inParameters, WXNParameterList outParameterList,
                           WXNTransaction) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        calls.push_back("executeMethod " + idOf(instanceName) + " " + text(methodName));
        lastInParameters = inParameters;
        if (methodMode == FAILOVER)
            throw CWexaProviderFailOverException("TestProvider", "fail over", failCode);
        failAsSet(methodMode);
        if (!outParameterList.IsNull()) {
            for (const WXNSmrPtr<IWexaActualParameter>& p : outParameters)
                outParameterList->append(p);
        }
        return returnValue;
    }
    WXNString getProviderName() override { return name.c_str(); }

    std::string name;
    // Answers; set before the call.
    std::vector<WXNSmrPtr<IWexaObject> > instances;   // EnumerateInstances(Names), GetInstance
    std::vector<WXNSmrPtr<IWexaObject> > named;       // GetInstance alone: an association's source
    std::vector<WXNSmrPtr<IWexaValue> > values;       // Associators
    std::vector<WXNSmrPtr<IWexaInstanceName> > names; // AssociatorNames
    std::vector<WXNSmrPtr<IWexaObject> > references_; // References, ReferenceNames
    Mode mode = ANSWER;
    size_t failAfter = 0;
    int failCode = 6;
    std::vector<PropertyList> propertyLists;  // EnumerateInstances, ModifyInstance
    WXNSmrPtr<IWexaInstanceName> createdName;  // CreateInstance's answer
    // InvokeMethod: appended to the output list, the return value, what
    // came in, and its own mode (ANSWER, THROW_WEXA, THROW_OTHER, FAILOVER).
    std::vector<WXNSmrPtr<IWexaActualParameter> > outParameters;
    WXNSmrPtr<IWexaValue> returnValue;
    WXNParameterList lastInParameters;
    Mode methodMode = ANSWER;
    // The transaction (from 1) whose end waits until release(), at most
    // 60 s; 0 holds none.
    int heldEnd = 0;

private:
    // The single-result operations' failures; called with the lock held.
    void failAsSet(Mode m) const
    {
        if (m == THROW_WEXA)
            throw WexaBaseException("Provider", "TestProvider", name.c_str(), "provider failed",
                                    failCode);
        if (m == THROW_OTHER)
            throw std::runtime_error("provider broke");
    }

    template <class C, class T>
    void deliver(C& results, const std::vector<T>& answer)
    {
        Mode m;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            m = mode;
        }
        size_t delivered = 0;
        for (const T& item : answer) {
            if ((m == THROW_WEXA || m == THROW_OTHER) && delivered == failAfter)
                break;
            results.add(item);
            ++delivered;
        }
        if (m == THROW_WEXA)
            throw WexaBaseException("Provider", "TestProvider", name.c_str(), "provider failed",
                                    failCode);
        if (m == THROW_OTHER)
            throw std::runtime_error("provider broke");
        if (m == HANG) {
            std::unique_lock<std::mutex> lock(_mutex);
            _hanging = true;
            _changed.notify_all();
            _changed.wait_for(lock, std::chrono::seconds(60), [this] { return _released; });
        }
    }

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> calls;
    std::vector<std::string> queries;
    int starts = 0;
    int ends = 0;
    bool _released = false;
    bool _hanging = false;
    bool _endHeld = false;
};

// The server object of the tests: every rule of IQumoServer over the real
// provider manager and security plug-in; it hands out the handler.
class TestServer : public qumo::IQumoServer {
public:
    WXNSmrPtr<IWexaOperationHandler> getOperationHandler() const override { return handler; }
    // Counted as the server counts requests, for which a stop waits.
    void registerRequest() override { ++requests; }
    void deRegisterRequest() override { --requests; }
    WXNSmrPtr<IWexaOperationHandler> handler;
    std::atomic<int> requests{0};
};

struct Registration {
    const char* file;
    const char* provider;
    const char* body;  // qualifier definitions and the class list
};

class World {
public:
    TestProvider alpha{"OhAlpha"};
    TestProvider beta{"OhBeta"};
    TestProvider gamma{"OhGamma"};
    TestProvider delta{"OhDelta"};
    TestProvider assoc{"OhAssoc"};
    TestProvider bridge{"TirsaProviderOh"};
    TestAuthenticator authenticator;
    TestServer server;
    CQumoOperationHandler* handler = nullptr;  // owned by server.handler
    WXNSmrPtr<qumo::IProviderContext> context;
    WXNSmrPtr<WexaProviderPluginManager> manager;
    std::string failure;  // empty when the world is set up

    std::vector<TestProvider*> providers()
    {
        return {&alpha, &beta, &gamma, &delta, &assoc, &bridge};
    }
    bool transactionsBalanced()
    {
        for (TestProvider* p : providers())
            if (p->transactionsStarted() != p->transactionsEnded())
                return false;
        return true;
    }

    // Before each test: providers answer nothing, the authenticator grants
    // everything, the transaction time-out is 600 s.
    void reset()
    {
        // A provider's transaction may end on its worker after the caller
        // has its answer; zeroing the counts before then would leave one
        // end too many for the next call.
        for (int i = 0; i < 10000 && !transactionsBalanced(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (TestProvider* p : providers())
            p->reset();
        authenticator.reset();
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        settings->setSint32("QUMO", "CimTransactionTimeout", 600);
        settings->setString("QUMO", "SelectProviderPolicy", "");
        settings->setBool("Security", "CIMRequest_AuthenticationEnabled", true);
    }

    World()
    {
        TestContextHandler::install();
        void* library =
            dlopen((std::string(OH_PLUGIN_DIR) + "/libohtestproviders.so").c_str(),
                   RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) {
            failure = dlerror();
            return;
        }
        typedef void (*Install)(const char*, qumo::IProvider*);
        Install install = reinterpret_cast<Install>(dlsym(library, "ohtp_install_provider"));
        for (TestProvider* p : providers())
            install(p->name.c_str(), p);
        typedef void (*InstallAuthenticator)(qumo::security::IAuthenticator*);
        reinterpret_cast<InstallAuthenticator>(dlsym(library, "ohtp_install_authenticator"))(
            &authenticator);

        char pattern[] = "/tmp/oh_world_XXXXXX";
        const std::string dir = mkdtemp(pattern);
        const Registration registrations[] = {
            {"a_alpha_prg.xml", "OhAlpha",
             "<ClassList>"
             "<Class Name=\"Oh_Base\"><Property Name=\"Id\" Type=\"string\"/></Class>"
             "<Class Name=\"Oh_Thing\" BaseClass=\"Oh_Base\"/>"
             "<Class Name=\"Oh_Child\" BaseClass=\"Oh_Thing\"/>"
             "<Class Name=\"Oh_Secret\" BaseClass=\"Oh_Base\"/>"
             "<Class Name=\"Oh_Pair\"><Property Name=\"Id\" Type=\"string\"/></Class>"
             "</ClassList>"},
            {"b_beta_prg.xml", "OhBeta",
             "<ClassList><Class Name=\"Oh_Thing\" BaseClass=\"Oh_Base\"/>"
             "<Class Name=\"Oh_Other\"><Property Name=\"Id\" Type=\"string\"/></Class>"
             "<Class Name=\"Oh_Pair\"/></ClassList>"},
            {"c_gamma_prg.xml", "OhGamma", "<ClassList><Class Name=\"Oh_Thing\" BaseClass=\"Oh_Base\"/></ClassList>"},
            {"d_delta_prg.xml", "OhDelta", "<ClassList><Class Name=\"Oh_Thing\" BaseClass=\"Oh_Base\"/></ClassList>"},
            {"e_assoc_prg.xml", "OhAssoc",
             "<QualifierDefList><QualifierDef Name=\"Association\" Type=\"boolean\" "
             "IsArray=\"false\"/></QualifierDefList>"
             "<ClassList>"
             "<Class Name=\"Oh_Link\"><Property Name=\"Left\" Type=\"REF Oh_Thing\"/>"
             "<Property Name=\"Right\" Type=\"REF Oh_Other\"/>"
             "<Qualifier Name=\"Association\"><Value>true</Value></Qualifier></Class>"
             "<Class Name=\"Oh_SelfLink\"><Property Name=\"First\" Type=\"REF Oh_Thing\"/>"
             "<Property Name=\"Second\" Type=\"REF Oh_Thing\"/>"
             "<Qualifier Name=\"Association\"><Value>true</Value></Qualifier></Class>"
             "</ClassList>"},
            {"f_unloaded_prg.xml", "OhUnloaded",
             "<ClassList><Class Name=\"Oh_Unloaded\"/></ClassList>"},
            {"g_bridge_prg.xml", "TirsaProviderOh",
             "<ClassList><Class Name=\"Oh_Bridged\"/><Class Name=\"Oh_Link\"/></ClassList>"},
        };
        for (const Registration& r : registrations) {
            std::ofstream out(dir + "/" + r.file);
            out << "<WexaProvider><Name Value=\"" << r.provider << "\"/>"
                << "<NAMESPACE Value=\"" << NS << "\"/><Vendor Value=\"Qumo tests\"/>"
                << "<PROTOCOLINTERFACE Value=\"CIM\"/><APIMAPPING Value=\"Native\"/>"
                << "<Type Value=\"Instance\"/><Location Value=\"ohtestproviders\"/>" << r.body
                << "</WexaProvider>\n";
        }
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        settings->setString("PluginManager", "PrgDir", dir.c_str());
        settings->setString("PluginManager", "PluginDir", OH_PLUGIN_DIR);
        settings->setString("QUMO", "ProviderWorkAreaBase", dir.c_str());
        settings->setString("Security", "PluginName", "ohtestproviders");
        // The manager reports what it cannot load to the server log.
        ServerLog startLog;
        context = WXNSmrPtr<qumo::IProviderContext>(new qumo::ProviderContext(
            WXNSmrPtr<IIndicationManager>(), WXNSmrPtr<qumo::ISMISIndicationManager>(),
            WXNSmrPtr<qumo::profile::Manager>(), server));
        try {
            manager = WexaProviderPluginManager::createWexaProviderPluginManager(context);
            manager->initialize();
        } catch (const WexaBaseException& e) {
            failure = "provider manager: " + startLog.all() + text(e.getWhere()) + ": " + text(e.getMessage()) +
                      " (" + std::to_string(e.getCode()) + ")";
        }
        if (failure.empty() && startLog.has("rror"))
            failure = "registrations: " + startLog.all();
        for (const Registration& r : registrations)
            std::remove((dir + "/" + r.file).c_str());
        rmdir(dir.c_str());
        handler = new CQumoOperationHandler(server, 600);
        server.handler = WXNSmrPtr<IWexaOperationHandler>(handler);
        reset();
    }
};

inline World& world()
{
    static World* w = new World();
    return *w;
}

// What a result stream held when it completed.
template <class T>
struct Drained {
    std::vector<T> items;
    bool completed = false;
};

// Reads the operation's stream to its end on a helper thread, for at most
// `seconds`; a stream that does not complete in that time ends the test
// program, as nothing can stop a reader that waits without limit.
template <class T>
Drained<T> drain(const WXNSmrPtr<IWexaMultiResponseOperation<T> >& op, int seconds = 60)
{
    std::shared_ptr<Drained<T> > result(new Drained<T>());
    std::shared_ptr<std::atomic<bool> > done(new std::atomic<bool>(false));
    std::thread reader([op, result, done] {
        while (op->hasNext())
            result->items.push_back(op->next());
        result->completed = true;
        done->store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!done->load()) {
        std::fprintf(stderr, "the result stream did not complete within %d s\n", seconds);
        std::fflush(stderr);
        std::_Exit(3);
    }
    reader.join();
    op->signalProcessCompletion();
    return *result;
}

// The key values of delivered instances, paths or values, in order.
inline std::string idsOf(const std::vector<WXNSmrPtr<IWexaObject> >& items)
{
    std::string ids;
    for (const WXNSmrPtr<IWexaObject>& i : items)
        ids += (ids.empty() ? "" : ",") + idOf(i->getInstanceName());
    return ids;
}
inline std::string idsOf(const std::vector<WXNSmrPtr<IWexaInstanceName> >& items)
{
    std::string ids;
    for (const WXNSmrPtr<IWexaInstanceName>& i : items)
        ids += (ids.empty() ? "" : ",") + (i->isClass() ? text(i->getClassname()) : idOf(i));
    return ids;
}
inline std::string idsOf(const std::vector<WXNSmrPtr<IWexaValue> >& items)
{
    std::string ids;
    for (const WXNSmrPtr<IWexaValue>& v : items) {
        std::string one;
        WXNSmrPtr<IWexaType> type = v->getType();
        if (!type.IsNull() && type->isClass())
            one = text(v->getClass()->getName());
        else if (!type.IsNull() && type->isObject())
            one = idOf(v->getObject()->getInstanceName());
        else
            one = "?" + text(v->getAsString());
        ids += (ids.empty() ? "" : ",") + one;
    }
    return ids;
}

// Sorted copy of a comma-separated list, for answers whose order is the
// providers' arrival order.
inline std::string sorted(const std::string& ids)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= ids.size() && !ids.empty()) {
        size_t end = ids.find(',', start);
        if (end == std::string::npos)
            end = ids.size();
        parts.push_back(ids.substr(start, end - start));
        start = end + 1;
    }
    std::sort(parts.begin(), parts.end());
    std::string joined;
    for (const std::string& p : parts)
        joined += (joined.empty() ? "" : ",") + p;
    return joined;
}

}  // namespace ohtest

#endif
