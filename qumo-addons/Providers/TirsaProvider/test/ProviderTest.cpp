// The bridge provider as the provider manager drives it, through its entry:
// configured mode over the item provider and the framework's test provider
// opened in this process from a TirsaProvider.conf in a plug-in directory
// of the test; native mode over a native provider of the test; start-up
// failures, the configuration messages and the server log lines.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CWexaActualParameter.h"
#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IManager.h"
#include "IProviderContext.h"
#include "IQueryStatement.h"
#include "IQumoServer.h"
#include "ISecurityToken.h"
#include "ISMISSubscriptionManager.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "IWexaProvider.h"
#include "ProviderUtil/WexaProviderTransaction.h"
#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderArgument.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"
#include "manager/Container.h"
#include "manager/Intrinsic.h"
#include "manager/TirsaProvider.h"
#include "ProviderTestLog.h"
#include "TestQuery.h"
#include "com/vantor/pelk/tirsa/oopp/provider/IHostLifeLog.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPPController.h"

extern "C" qumo::IProvider* getWexaTirsaProvider(WexaProviderArgument* argument);
extern "C" void deleteWexaTirsaProvider();

namespace {

using qumo::provider::tirsa::manager::Container;
using qumo::provider::tirsa::manager::Intrinsic;
using qumo::provider::tirsa::manager::TirsaProvider;

const std::string SESSION = "com.vantor.pelk.tirsa.api.Session.";

using tirsaprovtest::serverLog;

// Every suite may run alone in its own process.
[[maybe_unused]] const bool logReady = (serverLog(), true);

// The lines taken since the last take whose text begins with prefix.
std::vector<std::string> linesStarting(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : serverLog().take())
        if (line.compare(line.find('|') + 1, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

class Context : public qumo::IProviderContext {
public:
    void deliverIndication(const WXNString&, const WXNSmrPtr<IWexaObject>&) override {}
    // The identifiers handed over, in order.
    void deliverIndications(const qumo::RaisedIndications& indications) override
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const qumo::RaisedIndication& r : indications) {
            const WXNSmrPtr<IWexaProperty> id =
                r.indication->getPropertyByName(WXNString("IndicationIdentifier"), true);
            delivered.push_back(id.IsNull() ? std::string() : std::string(id->getValue()->getAsString().data()));
        }
        arrived.notify_all();
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> out;
        out.swap(delivered);
        return out;
    }
    // Waits up to 60 s until n have arrived; whether they did.
    bool awaitDelivered(size_t n)
    {
        std::unique_lock<std::mutex> hold(lock);
        return arrived.wait_for(hold, std::chrono::seconds(60), [&] { return delivered.size() >= n; });
    }
    void deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>&) override {}
    WXNSmrPtr<qumo::profile::IManager> getProfileManager() override
    {
        return WXNSmrPtr<qumo::profile::IManager>();
    }
    WXNSmrPtr<IWexaRepository> getCimomOperationInterface() const override
    {
        return WXNSmrPtr<IWexaRepository>();
    }
    WXNString getAdvertisedHostName() const override { return WXNString("testhost"); }
    qumo::IQumoServer& getQumoServer() const override
    {
        if (server == nullptr)
            throw std::logic_error("no server");
        return *server;
    }
    WXNString getListeningUrl() const override { return WXNString(); }
    void setListeningUrl(const WXNString&) override {}

    qumo::IQumoServer* server = nullptr;

private:
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> delivered;

protected:
    WXNSmrPtr<qumo::ISMISSubscriptionManager> getSMISSubscriptionManager() override
    {
        return WXNSmrPtr<qumo::ISMISSubscriptionManager>();
    }
};

// The server's access check: refuses the classes it is told to and
// records every question.
class GateServer : public qumo::IQumoServer {
public:
    bool checkRequestorAccess(const WXNString& authType, const WXNString& nameSpace,
                              const WXNString& className, const WXNString&,
                              const SecurityToken& token, bool bCIMRequest) const override
    {
        asked.push_back(str(authType) + " " + str(nameSpace) + ":" + str(className) +
                        (bCIMRequest ? " cim" : "") + (token.IsNull() ? " no token" : ""));
        return refused.count(str(className)) == 0;
    }
    static std::string str(const WXNString& text) { return std::string(text.data(), text.length()); }
    mutable std::vector<std::string> asked;
    std::set<std::string> refused;
};

class CallerToken : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return WXNString("caller"); }
};

// A class as a subscription names it: its name and namespace.
class NamedClass : public IWexaClass {
public:
    NamedClass(const char* nameSpace, const char* name) : nameSpace(nameSpace), name(name) {}
    WXNString getName() const override { return name; }
    WXNString getNamespace() const override { return nameSpace; }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override { return IPropertyDefIteratorRef(); }
    const qumo::IPropertyDef* findPropertyDef(const WXNString&, bool) const override { return nullptr; }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return IMethodDefIteratorRef(); }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass& other) const override { return &other == this; }
    bool hasFullMetadata() const override { return false; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    WXNString nameSpace, name;
};

std::string str(const WXNString& text)
{
    return std::string(text.data(), text.length());
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path.c_str());
    out << text;
}

// A private directory for the program, which becomes its working directory
// (the object layer's log directory is relative to it).
const std::string& workDir()
{
    static const std::string dir = [] {
        std::string pattern = std::string(::testing::TempDir()) + "/tirsaprovXXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = ::mkdtemp(buffer.data());
        EXPECT_NE(nullptr, made);
        const std::string d = made != nullptr ? made : ".";
        EXPECT_EQ(0, ::chdir(d.c_str()));
        return d;
    }();
    return dir;
}

std::string makeDir(const std::string& name)
{
    const std::string dir = workDir() + "/" + name;
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

void setPluginDir(const std::string& value)
{
    QumoConfigManager::getInstance()->setString("PluginManager", "PluginDir", value.c_str());
}

// The configuration of the two test providers, items in process.
std::string configuration(const std::string& dir, const std::string& itemsId = "OoppTest")
{
    const std::string I = "TirsaProvider/" + SESSION;
    std::ostringstream c;
    c << "# the bridge's object-layer sessions\n"
      << I << "providers=" << itemsId << " FwTest\n"
      << I << "provider." << itemsId << ".resource=TirsaOoppTestProvider\n"
      << I << "provider." << itemsId << ".entry=com.vantor.pelk.tirsa.oopptest.Session\n"
      << I << "provider." << itemsId << ".count=3\n"
      << I << "provider." << itemsId << ".groups=2\n"
      << I << "provider." << itemsId << ".cachefile=" << dir << "/items.cache\n"
      << I << "provider.FwTest.resource=TirsaFrameworkTestProvider\n"
      << I << "provider.FwTest.entry=com.vantor.pelk.tirsa.framework.test.FrameworkTestSession\n"
      << I << "provider.FwTest.indications=true\n"
      << I << "provider.FwTest.disks=2\n"
      << I << "provider.FwTest.pools=1\n";
    return c.str();
}

typedef std::unique_ptr<qumo::IProvider, void (*)(qumo::IProvider*)> Handed;

// A provider from the entry for a registration name; null when the entry
// refused. The plug-in keeps ownership: the provider manager never deletes.
qumo::IProvider* entry(const char* registration, qumo::IProvider* native = nullptr,
                       const char* nameSpace = nullptr)
{
    WexaProviderArgument argument;
    if (registration != nullptr)
        argument.setString(registration);
    if (nameSpace != nullptr)
        argument.setNamespace(nameSpace);
    argument.setProvider(native);
    return getWexaTirsaProvider(&argument);
}

// One server transaction of a provider, ended with the object.
class Call {
public:
    explicit Call(qumo::IProvider& provider, const char* cls = "TEST_OoppItem",
                  const char* method = "GetInstance",
                  const WXNSmrPtr<qumo::security::ISecurityToken>& caller =
                      WXNSmrPtr<qumo::security::ISecurityToken>())
        : provider(provider)
    {
        WXNSmrPtr<WexaProviderAuthorization> authorization(new WexaProviderAuthorization(caller));
        WXNSmrPtr<WexaTransactionInfo> info(
            new WexaTransactionInfo(authorization, cls, method, -1, "", "", "", "", ""));
        transaction = provider.startTransaction(info);
    }
    ~Call() { provider.endTransaction(transaction); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    qumo::IProvider& provider;
    WXNTransaction transaction;
};

template <class T>
class Collect : public qumo::ICollector<T> {
public:
    void add(const T& item) override { items.push_back(item); }
    std::vector<T> items;
};

WXNInstanceName nameOf(const std::string& text)
{
    return qumo::CWexaInstanceNameHelper::convert(text.c_str(), true);
}

std::vector<std::string> texts(const std::vector<WXNInstanceName>& names)
{
    std::vector<std::string> out;
    for (const WXNInstanceName& n : names)
        out.push_back(str(n->toString()) + " @ " +
                      (n->getNameSpacePath().IsNull()
                           ? std::string("-")
                           : str(n->getNameSpacePath()->getLocalNameSpacePath())));
    return out;
}

// "name=value" for every property of an object, in its order.
std::vector<std::string> properties(const WXNObject& object)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < object->getNumberOfProperties(true); ++i) {
        const WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i, true);
        const WXNValue v = p->getValue();
        out.push_back(str(p->getName()) + "=" +
                      (v.IsNull() || !v->isAssigned() ? std::string("<null>") : str(v->toString())));
    }
    return out;
}

WXNSmrPtr<WXNValSlist<WXNString> > list(std::initializer_list<const char*> names)
{
    WXNSmrPtr<WXNValSlist<WXNString> > l(new WXNValSlist<WXNString>());
    for (const char* n : names)
        l->append(n);
    return l;
}

WXNValue uint32Value(unsigned value)
{
    return WXNValue(new CWexaValue(value, CWexaType::uint32));
}

WXNValue stringValue(const char* value)
{
    return WXNValue(new CWexaValue(WXNString(value)));
}

WXNParameterList parameters(std::initializer_list<std::pair<const char*, WXNValue> > items)
{
    WXNParameterList l(new WXNValSlist<WXNParameter>());
    for (const auto& item : items)
        l->append(WXNParameter(new CWexaActualParameter(item.first, item.second)));
    return l;
}

struct Failure {
    int code;
    std::string message;
};

// The server exception the call raised; code -1 when none.
Failure failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const WexaBaseException& e) {
        return Failure{static_cast<int>(e.getCode()), str(e.getMessage())};
    } catch (const std::exception& e) {
        return Failure{-2, e.what()};
    }
    return Failure{-1, ""};
}

// ---- the entry

TEST(ProviderEntry, RefusesAMissingArgumentOrAnEmptyName)
{
    EXPECT_EQ(nullptr, getWexaTirsaProvider(nullptr));
    EXPECT_EQ(nullptr, entry(nullptr));
    EXPECT_EQ(nullptr, entry(""));
}

TEST(ProviderEntry, ConfiguredModeAnswersWithTheBridgesNameAndThePlatformVersion)
{
    qumo::IProvider* provider = entry("TirsaProvider:Plain");
    ASSERT_NE(nullptr, provider);
    EXPECT_EQ("TirsaProvider", str(provider->getProviderName()));
    WXNString platform;
    const bool hasPlatform = WexaProviderGetDllVersion(platform);
    WXNString version("untouched");
    EXPECT_EQ(hasPlatform, provider->getVersion(version));
    EXPECT_EQ(hasPlatform ? str(platform) : std::string("untouched"), str(version));
    TirsaProvider& bridge = dynamic_cast<TirsaProvider&>(*provider);
    EXPECT_EQ(nullptr, bridge.getProvider2());
    EXPECT_EQ("TirsaProvider:Plain", bridge.getContainer().f_instanceId);
    EXPECT_TRUE(bridge.getContainer().state.shutdown.load());
    // Out-of-process hosts run below the work area the server gives.
    const std::string area = workDir() + "/work/TirsaProvider";
    provider->setWorkArea(area.c_str());
    EXPECT_EQ(area, com::vantor::pelk::tirsa::oopp::provider::OOPPControllerImpl::getWorkArea());
    // Not started: the stop answers succeed without work.
    EXPECT_EQ(CIM_SUCCESS, provider->disableIndications());
    EXPECT_EQ(CIM_SUCCESS, provider->deactivateSubscription(WXNInstanceName(),
                                                            qumo::IProvider::ClassList(),
                                                            WXNSmrPtr<IQueryStatement>()));
}

// The release function names no provider: one still running must survive
// the release of another.
TEST(ProviderEntry, ReleaseFreesOnlyProvidersThatWereShutDown)
{
    qumo::IProvider* first = entry("TirsaProvider:First");
    qumo::IProvider* second = entry("TirsaProvider:Second");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    const Failure f = failureOf([&] { first->shutdown(); });
    EXPECT_EQ(-1, f.code) << f.message;
    deleteWexaTirsaProvider();
    EXPECT_EQ("TirsaProvider:Second", dynamic_cast<TirsaProvider&>(*second).getContainer().f_instanceId);
    EXPECT_FALSE(dynamic_cast<TirsaProvider&>(*second).hasShutDown());
    second->shutdown();
    deleteWexaTirsaProvider();
    serverLog().take();
}

// Holds whoever drops its last count: the life-log registry's lock stays
// taken meanwhile (the registry lets go of a replaced log under it).
class BlockingLifeLog : public com::vantor::pelk::tirsa::oopp::provider::IHostLifeLog {
public:
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool blocking = false;
        bool released = false;
    };
    explicit BlockingLifeLog(Gate& g) : gate(g) {}
    ~BlockingLifeLog() override
    {
        std::unique_lock<std::mutex> hold(gate.lock);
        gate.blocking = true;
        gate.changed.notify_all();
        gate.changed.wait(hold, [this] { return gate.released; });
    }
    void hostLine(bool, const std::string&) override {}

private:
    Gate& gate;
};

// A sibling's release deletes every provider marked shut down: the mark
// is the last thing shutdown does, so a provider still in its last step
// (here held at the life log's release) is not marked yet.
TEST(ProviderEntry, AProviderIsMarkedShutDownOnlyOnceItsShutdownIsOver)
{
    using com::vantor::pelk::tirsa::oopp::provider::OOPPControllerImpl;
    qumo::IProvider* provider = entry("TirsaProvider:Marked");
    ASSERT_NE(nullptr, provider);
    TirsaProvider& bridge = dynamic_cast<TirsaProvider&>(*provider);
    BlockingLifeLog::Gate gate;
    OOPPControllerImpl::setLifeLog(std::make_shared<BlockingLifeLog>(gate));
    std::thread holder([] { OOPPControllerImpl::setLifeLog(nullptr); });
    {
        std::unique_lock<std::mutex> hold(gate.lock);
        ASSERT_TRUE(gate.changed.wait_for(hold, std::chrono::seconds(30), [&] { return gate.blocking; }));
    }
    std::atomic<bool> returned{false};
    std::thread stopping([&] {
        failureOf([&] { provider->shutdown(); });
        returned = true;
    });
    // Its last step waits for the registry: it must not be marked before
    // that step is done.
    bool marked = false;
    for (int i = 0; i < 500 && !marked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        marked = bridge.hasShutDown();
    }
    EXPECT_FALSE(marked) << "marked shut down while its shutdown still ran";
    EXPECT_FALSE(returned.load());
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.released = true;
        gate.changed.notify_all();
    }
    holder.join();
    stopping.join();
    EXPECT_TRUE(bridge.hasShutDown());
    deleteWexaTirsaProvider();
    serverLog().take();
}

// ---- configured mode over the two test providers

class Configured : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        serverLog();
        // The framework's test provider keeps a static it never frees;
        // kept loaded, the leak checker still sees it after the session is
        // released.
        ::dlopen(TP_TEST_LIB_DIR "/libTirsaFrameworkTestProvider.so",
                 RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        const std::string dir = makeDir("plugins");
        // The items' pid file, where their background work notes its end.
        writeFile(dir + "/TirsaProvider.conf", configuration(dir) + "TirsaProvider/" + SESSION +
                                                   "provider.OoppTest.pidfile=" + dir + "/items.pid\n");
        setPluginDir(dir);
        items = entry("TirsaProvider:OoppTest");
        disks = entry("TirsaProvider:FwTest");
        for (qumo::IProvider* p : {items, disks}) {
            ASSERT_NE(nullptr, p);
            p->initialize(WXNSmrPtr<IWexaRepository>());
            p->setProviderContext(context);
            p->startup();
        }
        serverLog().take();
    }
    static void TearDownTestSuite()
    {
        for (qumo::IProvider* p : {items, disks})
            if (p != nullptr)
                p->shutdown();
        deleteWexaTirsaProvider();
        serverLog().take();
    }

    static WXNSmrPtr<qumo::IProviderContext> context;
    static qumo::IProvider* items;
    static qumo::IProvider* disks;
};

Context* const configuredContext = new Context();
WXNSmrPtr<qumo::IProviderContext> Configured::context(configuredContext);
qumo::IProvider* Configured::items = nullptr;
qumo::IProvider* Configured::disks = nullptr;

TEST_F(Configured, StartUpSplitsTheIdentifierAndRuns)
{
    const Container& c = dynamic_cast<TirsaProvider&>(*items).getContainer();
    EXPECT_EQ("TirsaProvider:OoppTest", c.f_instanceId);
    EXPECT_EQ("TirsaProvider", c.f_sessionId);
    EXPECT_EQ("OoppTest", c.f_providerId);
    EXPECT_FALSE(c.state.shutdown.load());
    EXPECT_TRUE(static_cast<bool>(c.f_session));
    EXPECT_TRUE(static_cast<bool>(c.f_indicationManager));
    EXPECT_EQ(context.Get(), items->getProviderContext().Get());
}

TEST_F(Configured, EnumeratesNamesWithoutAPathAndInstancesOfBothProviders)
{
    Collect<WXNInstanceName> names;
    {
        Call call(*items, "TEST_OoppItem", "EnumerateInstanceNames");
        items->enumerateInstanceNames(names, "root/oopptest", "TEST_OoppItem", call.transaction);
    }
    // The server's text of a name has its class in lower case.
    EXPECT_EQ((std::vector<std::string>{"test_ooppitem.Id=\"item0\" @ root/oopptest",
                                        "test_ooppitem.Id=\"item1\" @ root/oopptest",
                                        "test_ooppitem.Id=\"item2\" @ root/oopptest"}),
              texts(names.items));
    EXPECT_EQ("TEST_OoppItem", str(names.items[0]->getClassname()));

    Collect<WXNObject> objects;
    {
        Call call(*items, "TEST_OoppItem", "EnumerateInstances");
        items->enumerateInstances(objects, "root/oopptest", "TEST_OoppItem", call.transaction,
                                  qumo::IProvider::PropertyList());
    }
    ASSERT_EQ(3u, objects.items.size());
    EXPECT_EQ((std::vector<std::string>{"Id=item1", "Interval=1", "Pattern=pattern-1",
                                        "SequenceNumber=1", "TimeStamp=20260101000001.000000+000"}),
              properties(objects.items[1]));

    Collect<WXNInstanceName> disksFound;
    {
        Call call(*disks, "FW_Disk", "EnumerateInstanceNames");
        disks->enumerateInstanceNames(disksFound, "root/fwtest", "FW_Disk", call.transaction);
    }
    EXPECT_EQ((std::vector<std::string>{"fw_disk.DeviceID=\"D0\" @ root/fwtest",
                                        "fw_disk.DeviceID=\"D1\" @ root/fwtest"}),
              texts(disksFound.items));
}

TEST_F(Configured, GetsAnInstanceWholeOrItsListedPropertiesAndTheListFormWhole)
{
    const WXNInstanceName name = nameOf("root/oopptest:TEST_OoppItem.Id=\"item2\"");
    WXNObject whole;
    WXNObject some;
    WXNObject listForm;
    {
        Call call(*items);
        items->getInstance(whole, "root/oopptest", name, call.transaction,
                           qumo::IProvider::PropertyList());
        items->getInstance(some, "root/oopptest", name, call.transaction, list({"Pattern"}));
        listForm = items->getInstance("root/oopptest", name, call.transaction);
    }
    const std::vector<std::string> all{"Id=item2", "Interval=2", "Pattern=pattern-2",
                                       "SequenceNumber=2", "TimeStamp=20260101000002.000000+000"};
    EXPECT_EQ(all, properties(whole));
    // The list travels as a constraint; what it leaves out is the
    // provider's choice, and this one gives every property.
    EXPECT_EQ(all, properties(some));
    EXPECT_EQ(all, properties(listForm));
    EXPECT_EQ("TEST_OoppItem", str(whole->getInstanceName()->getClassname()));
}

TEST_F(Configured, AnUnknownInstanceIsNotFound)
{
    Call call(*items);
    WXNObject out;
    const Failure f = failureOf([&] {
        items->getInstance(out, "root/oopptest", nameOf("root/oopptest:TEST_OoppItem.Id=\"nope\""),
                           call.transaction, qumo::IProvider::PropertyList());
    });
    EXPECT_EQ(6, f.code) << f.message;
}

// The object layer's own classes are looked for in "root/vantor", whatever
// the request's namespace; a call without a caller needs no access check.
TEST_F(Configured, ReservedClassesAreLookedUpInTheObjectLayersNamespace)
{
    Call call(*items, "TIRSA_Thing", "GetInstance");
    WXNObject out;
    const Failure f = failureOf([&] {
        items->getInstance(out, "root/oopptest", nameOf("root/oopptest:TIRSA_Thing.Id=\"x\""),
                           call.transaction, qumo::IProvider::PropertyList());
    });
    EXPECT_EQ(5, f.code);
    const std::string end = "root/vantor:TIRSA_Thing";
    EXPECT_EQ(end, f.message.substr(f.message.size() - std::min(f.message.size(), end.size())))
        << f.message;
    serverLog().take();
}

WXNObject fetch(qumo::IProvider& provider, const char* name)
{
    Call call(provider);
    WXNObject out;
    provider.getInstance(out, "root/oopptest", nameOf(name), call.transaction,
                         qumo::IProvider::PropertyList());
    return out;
}

// Without a list only changed properties are written: the unchanged
// SequenceNumber, which the class does not let clients write, is left out.
// With a list every listed one is written, a missing one with its default.
TEST_F(Configured, ModifyWritesChangedPropertiesOrEveryListedOne)
{
    const char* const item = "root/oopptest:TEST_OoppItem.Id=\"item1\"";
    WXNObject changed = fetch(*items, item);
    changed->getPropertyByName("Pattern", true)->setValue(stringValue("changed"));
    {
        Call call(*items, "TEST_OoppItem", "ModifyInstance");
        items->modifyInstance("root/oopptest", changed, qumo::IProvider::PropertyList(),
                              call.transaction);
    }
    EXPECT_EQ((std::vector<std::string>{"Id=item1", "Interval=1", "Pattern=changed",
                                        "SequenceNumber=1", "TimeStamp=20260101000001.000000+000"}),
              properties(fetch(*items, item)));

    CWexaBaseObject* partialObject = new CWexaBaseObject(
        *nameOf(item), WXNSmrPtr<CWexaBaseObject::PropertyList>(new CWexaBaseObject::PropertyList()));
    WXNObject partial(partialObject);
    partialObject->addProperty(
        WXNSmrPtr<IWexaProperty>(new CWexaProperty("Id", stringValue("item1"), true)));
    partialObject->addProperty(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Interval", uint32Value(77), false)));
    const Failure f = failureOf([&] {
        Call call(*items, "TEST_OoppItem", "ModifyInstance");
        items->modifyInstance("root/oopptest", partial, list({"Interval", "Pattern"}),
                              call.transaction);
    });
    EXPECT_EQ(-1, f.code) << f.message;
    // Pattern's default is no value: the instance drops it.
    EXPECT_EQ((std::vector<std::string>{"Id=item1", "Interval=77", "SequenceNumber=1",
                                        "TimeStamp=20260101000001.000000+000"}),
              properties(fetch(*items, item)));
}

TEST_F(Configured, InvokeMethodDropsObjectNameAndReturnsItsOutputs)
{
    const char* const item = "root/oopptest:TEST_OoppItem.Id=\"item2\"";
    WXNParameterList out(new WXNValSlist<WXNParameter>());
    WXNValue result;
    serverLog().take();
    {
        Call call(*items, "TEST_OoppItem", "Transform");
        result = items->executeMethod(
            "root/oopptest", nameOf(item), "Transform",
            parameters({{"objectname", stringValue(item)},
                        {"Factor", uint32Value(5)},
                        {"Text", stringValue("swapped")}}),
            out, call.transaction);
    }
    EXPECT_EQ("0", str(result->toString()));
    std::vector<std::string> outputs;
    WXNValSlistIterator<WXNParameter> it(*out);
    while (it())
        outputs.push_back(str(it.key()->getName()) + "=" + str(it.key()->getValue()->toString()));
    EXPECT_EQ((std::vector<std::string>{"Text=pattern-2", "Product=10"}), outputs);
    EXPECT_EQ((std::vector<std::string>{
                  "4|InvokeMethod: Adding parameter Factor=\"5\" for method Transform",
                  "4|InvokeMethod: Adding parameter Text=\"swapped\" for method Transform",
                  "4|InvokeMethod: Executing method Transform on instance "
                  "test_ooppitem.Id=\"item2\""}),
              linesStarting("InvokeMethod:"));
}

TEST_F(Configured, InvokeMethodRefusesOutputsAsInputsAndMapsAMissingPropertyToStatusFour)
{
    const char* const item = "root/oopptest:TEST_OoppItem.Id=\"item0\"";
    const struct {
        const char* method;
        WXNParameterList in;
        int code;
        const char* messageEnd;
    } cases[] = {
        {"Fail", parameters({{"Family", uint32Value(12)}, {"Message", stringValue("no such thing")}}),
         4, "no such thing"},
        {"Fail", parameters({{"Family", uint32Value(4)}, {"Message", stringValue("bad input")}}), 4,
         "bad input"},
        {"Fail", parameters({{"Family", uint32Value(6)}, {"Message", stringValue("gone")}}), 6,
         "gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messageEnd);
        Call call(*items, "TEST_OoppItem", c.method);
        const Failure f = failureOf([&] {
            items->executeMethod("root/oopptest", nameOf(item), c.method, c.in,
                                 WXNParameterList(new WXNValSlist<WXNParameter>()),
                                 call.transaction);
        });
        EXPECT_EQ(c.code, f.code);
        const std::string end = c.messageEnd;
        EXPECT_TRUE(f.message.size() >= end.size() &&
                    f.message.compare(f.message.size() - end.size(), end.size(), end) == 0)
            << f.message;
    }
    serverLog().take();
}

// A method the class does not define: the method and the class named, no
// place in the object layer's code.
TEST_F(Configured, AnUnknownMethodIsNotFoundWithItsClass)
{
    const char* const item = "root/oopptest:TEST_OoppItem.Id=\"item0\"";
    Call call(*items, "TEST_OoppItem", "NoSuchMethod");
    const Failure f = failureOf([&] {
        items->executeMethod("root/oopptest", nameOf(item), "NoSuchMethod",
                             parameters({{"Factor", uint32Value(5)}}),
                             WXNParameterList(new WXNValSlist<WXNParameter>()), call.transaction);
    });
    EXPECT_EQ(17, f.code);
    EXPECT_EQ("Operation not found: Method \"NoSuchMethod\" is not a "
              "method of class TEST_OoppItem.",
              f.message);
    serverLog().take();
}

TEST_F(Configured, ReferencesAndAssociatorsCarryTheRequestsNamespace)
{
    const WXNInstanceName group = nameOf("root/oopptest:TEST_OoppGroup.Id=\"group1\"");
    Collect<WXNInstanceName> associated;
    Collect<WXNInstanceName> referring;
    {
        Call call(*items, "TEST_OoppGroup", "AssociatorNames");
        items->associatorNames(associated, "root/oopptest", group, call.transaction, "", "", "", "");
        items->referenceNames(referring, "root/oopptest", group, call.transaction, "", "");
    }
    EXPECT_EQ((std::vector<std::string>{"test_ooppitem.Id=\"item1\" @ root/oopptest"}),
              texts(associated.items));
    ASSERT_EQ(1u, referring.items.size());
    EXPECT_EQ("root/oopptest", str(referring.items[0]->getNameSpacePath()->getLocalNameSpacePath()));
    EXPECT_EQ("TEST_OoppMember", str(referring.items[0]->getClassname()));
}

// Served by no object-layer call: each fails with status 1 and its text,
// which also goes to the server log.
TEST_F(Configured, OperationsOutsideTheObjectLayerFailWithTheirTexts)
{
    serverLog().take();
    Collect<WXNString> classNames;
    Collect<WXNSmrPtr<IWexaClass> > classes;
    const WXNInstanceName name = nameOf("root/oopptest:TEST_OoppItem.Id=\"item0\"");
    const struct {
        const char* suffix;
        std::function<void()> call;
    } cases[] = {
        {"::getClass", [&] { items->getClass("root/oopptest", "TEST_OoppItem"); }},
        {"::enumerateClasses", [&] { items->enumerateClasses(classes, "root/oopptest"); }},
        {"::enumerateClassNames", [&] { items->enumerateClassNames(classNames, "root/oopptest"); }},
        {"::getStaticSubscriber", [&] { items->getStaticSubscriber(); }},
        {"::setStaticSubscriber", [&] { items->setStaticSubscriber(WXNSmrPtr<IWexaSubscriber>()); }},
        {"::enumerateInstances",
         [&] { items->enumerateInstances("root/oopptest", "TEST_OoppItem", WXNTransaction()); }},
        {"::references", [&] { items->references("root/oopptest", name, WXNTransaction(), "", ""); }},
        {"::associators",
         [&] { items->associators("root/oopptest", name, WXNTransaction(), "", "", "", ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        const Failure f = failureOf(c.call);
        EXPECT_EQ(1, f.code);
        EXPECT_NE(std::string::npos, f.message.find(std::string("TirsaProvider") + c.suffix))
            << f.message;
        const std::vector<std::string> logged = serverLog().take();
        ASSERT_EQ(1u, logged.size());
        EXPECT_NE(std::string::npos, logged[0].find(std::string("TirsaProvider") + c.suffix))
            << logged[0];
    }
}

// A caller reaches the object layer's own classes only where the server
// lets it read them in "root/vantor".
TEST_F(Configured, ReservedClassesNeedTheCallersAccessToTheObjectLayersNamespace)
{
    GateServer server;
    configuredContext->server = &server;
    const WXNSmrPtr<qumo::security::ISecurityToken> caller(new CallerToken());
    const WXNInstanceName name = nameOf("root/oopptest:TIRSA_Thing.Id=\"x\"");
    WXNObject out;
    const Failure allowed = failureOf([&] {
        Call call(*items, "TIRSA_Thing", "GetInstance", caller);
        items->getInstance(out, "root/oopptest", name, call.transaction,
                           qumo::IProvider::PropertyList());
    });
    server.refused.insert("TIRSA_Thing");
    const Failure refused = failureOf([&] {
        Call call(*items, "TIRSA_Thing", "GetInstance", caller);
        items->getInstance(out, "root/oopptest", name, call.transaction,
                           qumo::IProvider::PropertyList());
    });
    configuredContext->server = nullptr;
    EXPECT_EQ(5, allowed.code) << allowed.message;
    EXPECT_EQ(2, refused.code) << refused.message;
    EXPECT_EQ((std::vector<std::string>{"class root/vantor:TIRSA_Thing cim",
                                        "class root/vantor:TIRSA_Thing cim"}),
              server.asked);
    serverLog().take();
}

// A subscribing caller must be allowed to read each class of the filter
// that this provider serves; the others are not its to judge.
TEST_F(Configured, ASubscriptionNeedsTheCallersAccessToTheServedClasses)
{
    GateServer server;
    configuredContext->server = &server;
    const WXNSmrPtr<qumo::security::ISecurityToken> caller(new CallerToken());
    qumo::IProvider::ClassList classes(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    for (const auto& c : {std::make_pair("root/oopptest", "TEST_OoppItem"),
                          std::make_pair("root/other", "CIM_Elsewhere"),
                          std::make_pair("root/oopptest", "TEST_OoppGroup")})
        classes->append(WXNSmrPtr<IWexaClass>(new NamedClass(c.first, c.second)));
    WXNCIMStatus allowed;
    WXNCIMStatus refused;
    {
        Call call(*items, "TEST_OoppItem", "authorizeSubscription", caller);
        allowed = items->authorizeSubscription(WXNInstanceName(), classes,
                                               WXNSmrPtr<IQueryStatement>());
    }
    server.refused.insert("TEST_OoppGroup");
    {
        Call call(*items, "TEST_OoppItem", "authorizeSubscription", caller);
        refused = items->authorizeSubscription(WXNInstanceName(), classes,
                                               WXNSmrPtr<IQueryStatement>());
    }
    configuredContext->server = nullptr;
    EXPECT_EQ(CIM_SUCCESS, allowed);
    // The server counts 7 as success: a refusal is 2.
    EXPECT_EQ(CIM_ERR_ACCESS_DENIED, refused);
    EXPECT_EQ((std::vector<std::string>{"class root/oopptest:TEST_OoppItem cim",
                                        "class root/oopptest:TEST_OoppGroup cim",
                                        "class root/oopptest:TEST_OoppItem cim",
                                        "class root/oopptest:TEST_OoppGroup cim"}),
              server.asked);
}

// The server's own subscriptions (a restore) carry no caller and pass.
TEST_F(Configured, ASubscriptionWithoutACallerIsAuthorized)
{
    qumo::IProvider::ClassList classes(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    EXPECT_EQ(CIM_SUCCESS,
              items->authorizeSubscription(WXNInstanceName(), classes, WXNSmrPtr<IQueryStatement>()));
    Call call(*items, "TEST_OoppItem", "authorizeSubscription");
    EXPECT_EQ(CIM_SUCCESS,
              items->authorizeSubscription(WXNInstanceName(), classes, WXNSmrPtr<IQueryStatement>()));
}

// The count of the last "raised <n>" line of the item provider's pid file;
// -1 when there is none.
long raisedInBackground(const std::string& pidfile)
{
    long n = -1;
    std::ifstream in(pidfile.c_str());
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 7, "raised ") == 0)
            n = std::stol(line.substr(7));
    return n;
}

// A stop's step before indications are disabled: the item provider's own
// thread raises batches; the bridge has its session end that work (the
// batch on its way finished) and hands the server all it raised before
// stopBackgroundWork returns. Requests are still served after it.
TEST_F(Configured, StoppingTheBackgroundWorkDeliversAllItRaisedFirst)
{
    const WXNInstanceName subscription = nameOf("interop:CIM_IndicationSubscription.Name=\"bg\"");
    const WXNSmrPtr<IQueryStatement> query(
        new tirsaprovtest::Query("DMTF:CQL", "SELECT * FROM CIM_AlertIndication"));
    ASSERT_EQ(CIM_SUCCESS, items->activateSubscription(subscription, qumo::IProvider::ClassList(), query));
    ASSERT_EQ(CIM_SUCCESS, items->enableIndications());
    configuredContext->take();
    const char* const item = "root/oopptest:TEST_OoppItem.Id=\"item0\"";
    WXNParameterList out(new WXNValSlist<WXNParameter>());
    {
        Call call(*items, "TEST_OoppItem", "RaiseInBackground");
        items->executeMethod("root/oopptest", nameOf(item), "RaiseInBackground",
                             parameters({{"Batch", uint32Value(7)}, {"Identifier", stringValue("bg")},
                                         {"Milliseconds", uint32Value(1)}}),
                             out, call.transaction);
    }
    // Under way: three batches at least have come.
    ASSERT_TRUE(configuredContext->awaitDelivered(21));
    items->stopBackgroundWork();
    const std::vector<std::string> delivered = configuredContext->take();
    const long raised = raisedInBackground(workDir() + "/plugins/items.pid");
    ASSERT_GE(raised, 21);
    EXPECT_EQ(0, raised % 7);
    std::vector<std::string> expected;
    for (long i = 1; i <= raised; ++i)
        expected.push_back("bg-" + std::to_string(i));
    EXPECT_EQ(expected, delivered);
    // Nothing is raised after it; the provider still answers.
    EXPECT_EQ(raised, raisedInBackground(workDir() + "/plugins/items.pid"));
    {
        Call call(*items, "TEST_OoppItem", "GetInstance");
        EXPECT_FALSE(items->getInstance("root/oopptest", nameOf(item), call.transaction).IsNull());
    }
    EXPECT_EQ(CIM_SUCCESS, items->disableIndications());
    EXPECT_EQ(CIM_SUCCESS, items->deactivateSubscription(subscription, qumo::IProvider::ClassList(), query));
    serverLog().take();
}

class QuietObserver : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication>) override { return true; }
};

// Observers through the provider operations: the refusals of the bridge's
// own making reach the server as status 1, with their texts.
TEST_F(Configured, ObserverRegistrationsAnswerTrueAndTheirRefusalsStatusOne)
{
    const WXNSmrPtr<IWexaSubscriber> observer(new QuietObserver());
    WXNSmrPtr<IWexaSubscriptionFilter> filter(new CWexaSubscriptionFilter());
    filter->addFilter("root/oopptest:TEST_OoppItem");
    const auto reg = [&](bool registering, int type) {
        const IWexaIndication::IndicationType t = IWexaIndication::IndicationType(type);
        return registering ? items->registerObserver(WXNInstanceName(), observer, t, filter, WXNTransaction())
                           : items->deregisterObserver(WXNInstanceName(), observer, t, filter, WXNTransaction());
    };
    for (bool registering : {true, false}) {
        const WXNValue answer = reg(registering, IWexaIndication::IndicationCreation);
        ASSERT_FALSE(answer.IsNull());
        EXPECT_TRUE(answer->getAsBool());
    }
    const std::string prefix = "Invalid parameter: TirsaProvider::registerProvider : Error while attempting to subscribe. ";
    const std::string end = "\\\"QUMO_System\\\",SystemName=\\\"testhost\\\"\"";
    const struct {
        bool registering;
        int type;
        std::string end;
    } cases[] = {
        {true, IWexaIndication::IndicationAddition, prefix + "Unsupported indication type: 2"},
        {false, IWexaIndication::IndicationRemoval, prefix + "Unsupported indication type: 4"},
        {false, IWexaIndication::IndicationCreation,
         "Not found: No subscription found while "
         "unsubscribing. details: //testhost/root/oopptest:vantor_indicationsubscription.Filter=\"vantor_"
         "indicationfilter.CreationClassName=\\\"VANTOR_IndicationFilter\\\",Name=\\\"SELECT * FROM CIM_InstCreation "
         "WHERE SourceInstance ISA TEST_OoppItem\\\",SystemCreationClassName=" + end +
             ",Handler=\"vantor_listenerdestinationcimxml.CreationClassName=\\\"VANTOR_ListenerDestinationCIMXML\\\","
             "Name=\\\"IndicationHandler\\\",SystemCreationClassName=" + end},
    };
    for (const auto& c : cases) {
        const Failure f = failureOf([&] { reg(c.registering, c.type); });
        EXPECT_EQ(1, f.code) << f.message;
        EXPECT_EQ(c.end, f.message);
    }
    serverLog().take();
}

TEST_F(Configured, EndingATransactionTheBridgeDidNotStartFailsWithStatusOne)
{
    class Foreign : public IWexaTransaction {
    public:
        ~Foreign() override = default;
    };
    const Failure f = failureOf([&] { items->endTransaction(WXNTransaction(new Foreign())); });
    EXPECT_EQ(1, f.code) << f.message;
    serverLog().take();
}

// ---- native mode

// A native provider that records what reached it.
class Native : public IWexaProvider {
public:
    explicit Native(bool failShutdown = false) : failShutdown(failShutdown) {}
    ~Native() override = default;

    WXNValue deregisterObserver(WXNInstanceName, WXNSmrPtr<IWexaSubscriber>,
                                IWexaIndication::IndicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter>, WXNTransaction) override
    {
        record("deregisterObserver");
        return WXNValue();
    }
    WXNValue registerObserver(WXNInstanceName, WXNSmrPtr<IWexaSubscriber>,
                              IWexaIndication::IndicationType, WXNSmrPtr<IWexaSubscriptionFilter>,
                              WXNTransaction) override
    {
        record("registerObserver");
        return WXNValue();
    }
    WXNString getProviderName() override { return "NativeName"; }
    bool getVersion(WXNString& version) override
    {
        version = "9.9";
        return true;
    }
    void initialize(WXNSmrPtr<IWexaRepository> repository) override
    {
        record(repository.IsNull() ? "initialize null" : "initialize");
    }
    void setWorkArea(const WXNString& area) override { record("setWorkArea " + str(area)); }
    void debugDump(WXNuint32 level, std::ostream& os) override { os << "native dump " << level; }
    void setProviderContext(const WXNSmrPtr<qumo::IProviderContext>& c) override { ctx = c; }
    WXNSmrPtr<qumo::IProviderContext> getProviderContext() const override { return ctx; }
    WXNCIMStatus disableIndications() override
    {
        record("disableIndications");
        return CIM_ERR_FAILED;
    }
    void associatorNames(IInstanceNameCollector&, const WXNString&, const WXNInstanceName&,
                         const WXNTransaction&, const WXNString&, const WXNString&,
                         const WXNString&, const WXNString&) override
    {
        record("associatorNames");
    }
    void startup() override
    {
        record("startup");
        if (holdStartup) {
            std::unique_lock<std::mutex> hold(lock);
            inStartup = true;
            changed.notify_all();
            changed.wait(hold, [this] { return !holdStartup; });
        }
    }
    void postStartup() override { record("postStartup"); }
    void postStartupIsComplete() override { record("postStartupIsComplete"); }
    void shutdown() override
    {
        record("shutdown");
        if (failShutdown)
            throw std::runtime_error("native shutdown failed");
    }

    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> hold(lock);
        return recorded;
    }

    std::mutex lock;
    std::condition_variable changed;
    bool holdStartup = false;
    bool inStartup = false;

private:
    void record(const std::string& what)
    {
        std::lock_guard<std::mutex> hold(lock);
        recorded.push_back(what);
    }

    bool failShutdown;
    std::vector<std::string> recorded;
    WXNSmrPtr<qumo::IProviderContext> ctx;
};

TEST(ProviderNative, WritesTheSixSessionSettingsWithTheProviderInLowerCaseForIndications)
{
    EXPECT_EQ(
        "MyProv/com.vantor.pelk.tirsa.api.Session.providers=MyProv\n"
        "MyProv/com.vantor.pelk.tirsa.api.Session.provider.MyProv.resource=TirsaProvider\n"
        "MyProv/com.vantor.pelk.tirsa.api.Session.provider.MyProv.entry="
        "com.vantor.pelk.tirsa.native.Session\n"
        "MyProv/com.vantor.pelk.tirsa.myprov.Session.indications.enable=true\n"
        "MyProv/com.vantor.pelk.bexl.log.Control.directory=log\n"
        "MyProv/com.vantor.pelk.bexl.log.Control.severity.id=FATAL\n",
        Intrinsic::nativeConfiguration("MyProv", "MyProv", "FATAL"));
}

TEST(ProviderNative, TakesTheObjectLayerSeverityFromTheServersLogSeverity)
{
    const struct {
        const char* server;
        const char* objectLayer;
    } cases[] = {{"WEXA_WARNING", "WARNING"}, {"WEXA_ERROR", "ERROR"},
                 {"WEXA_INFORMATION", "INFO"}, {"WEXA_CRITICAL", "FATAL"},
                 {"WEXA_TRACE", "TRACE"},     {"wexa_trace", "WARNING"},
                 {"WEXA_DEBUG", "WARNING"},   {"", "WARNING"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.objectLayer, Intrinsic::logSeverityOf(c.server)) << c.server;
}

TEST(ProviderNative, PassesCallsOnExceptTheBridgesOwnAnswers)
{
    makeDir("native");
    Native native;
    qumo::IProvider* provider = entry("TirsaProvider:Legacy", &native, "root/legacy");
    ASSERT_NE(nullptr, provider);
    TirsaProvider& bridge = dynamic_cast<TirsaProvider&>(*provider);
    EXPECT_EQ(&native, bridge.getProvider2());
    EXPECT_EQ(std::vector<std::string>{"root/legacy"}, bridge.getContainer().f_namespaces);

    provider->initialize(WXNSmrPtr<IWexaRepository>());
    provider->setWorkArea("/area");
    EXPECT_EQ("NativeName", str(provider->getProviderName()));
    WXNString version;
    EXPECT_TRUE(provider->getVersion(version));
    EXPECT_EQ("9.9", str(version));
    WXNSmrPtr<qumo::IProviderContext> context(new Context());
    provider->setProviderContext(context);
    EXPECT_EQ(context.Get(), provider->getProviderContext().Get());
    EXPECT_TRUE(bridge.getContainer().n_indicationManager.IsNull());
    std::ostringstream dump;
    provider->debugDump(3, dump);
    EXPECT_EQ("native dump 3", dump.str());
    // Before start-up the bridge answers the stop itself.
    EXPECT_EQ(CIM_SUCCESS, provider->disableIndications());

    provider->startup();
    EXPECT_FALSE(bridge.getContainer().state.shutdown.load());
    EXPECT_EQ("Legacy:Legacy", bridge.getContainer().f_instanceId);
    EXPECT_EQ("Legacy", bridge.getContainer().f_sessionId);
    EXPECT_EQ(context.Get(), bridge.getContainer().n_indicationManager.Get());
    provider->postStartup();
    provider->postStartupIsComplete();
    EXPECT_FALSE(bridge.getContainer().state.postStartupIsComplete.load());
    EXPECT_EQ(CIM_ERR_FAILED, provider->disableIndications());

    // No server here to describe the class: the native provider answers.
    Collect<WXNInstanceName> names;
    provider->associatorNames(names, "root/legacy", nameOf("root/legacy:L_Thing.Id=\"1\""),
                              WXNTransaction(), "", "", "", "");
    // Observers are the bridge's own, served by the indication manager of
    // the native session that start-up opened; this one, without a name,
    // is refused there and the native provider is not asked.
    EXPECT_TRUE(bridge.getContainer().f_session);
    const Failure observed = failureOf([&] {
        provider->registerObserver(WXNInstanceName(), WXNSmrPtr<IWexaSubscriber>(),
                                   IWexaIndication::IndicationCreation,
                                   WXNSmrPtr<IWexaSubscriptionFilter>(), WXNTransaction());
    });
    EXPECT_NE(0, observed.code) << observed.message;

    EXPECT_EQ((std::vector<std::string>{"initialize null", "setWorkArea /area", "startup",
                                        "postStartup", "postStartupIsComplete",
                                        "disableIndications", "associatorNames"}),
              native.calls());
    serverLog().take();
    provider->shutdown();
    EXPECT_EQ((std::vector<std::string>{"3|shutdown: shutdown begins"}),
              linesStarting("shutdown:"));
    deleteWexaTirsaProvider();
}

TEST(ProviderNative, AFailingNativeShutdownIsLoggedAndTheBridgeStillShutsDown)
{
    Native native(true);
    qumo::IProvider* provider = entry("TirsaProvider:Fragile", &native);
    ASSERT_NE(nullptr, provider);
    serverLog().take();
    provider->shutdown();
    EXPECT_EQ((std::vector<std::string>{
                  "3|shutdown: shutdown begins",
                  "2|shutdown: Provider Fragile had an exception while shutting down ... continuing"}),
              linesStarting("shutdown:"));
    EXPECT_TRUE(dynamic_cast<TirsaProvider&>(*provider).hasShutDown());
    EXPECT_TRUE(dynamic_cast<TirsaProvider&>(*provider).getContainer().state.shutdown.load());
    deleteWexaTirsaProvider();
}

TEST(ProviderNative, ASecondStartUpWhileOneRunsFails)
{
    Native slow;
    slow.holdStartup = true;
    Native other;
    qumo::IProvider* first = entry("TirsaProvider:Slow", &slow);
    qumo::IProvider* second = entry("TirsaProvider:Other", &other);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    std::thread starting([&] { first->startup(); });
    {
        std::unique_lock<std::mutex> hold(slow.lock);
        slow.changed.wait(hold, [&] { return slow.inStartup; });
    }
    EXPECT_EQ(first, qumo::provider::tirsa::manager::getProviderCurrent());
    const Failure f = failureOf([&] { second->startup(); });
    {
        std::lock_guard<std::mutex> hold(slow.lock);
        slow.holdStartup = false;
        slow.changed.notify_all();
    }
    starting.join();
    EXPECT_EQ(1, f.code);
    EXPECT_EQ("TirsaProvider: concurrent start-up", f.message);
    EXPECT_EQ(nullptr, qumo::provider::tirsa::manager::getProviderCurrent());
    EXPECT_TRUE(other.calls().empty());
    EXPECT_TRUE(dynamic_cast<TirsaProvider&>(*second).getContainer().state.shutdown.load());
    first->shutdown();
    second->shutdown();
    deleteWexaTirsaProvider();
    serverLog().take();
}

// ---- start-up failures and the configuration messages

TEST(ProviderStartup, AnIdentifierWithoutBothPartsFailsWithFamilyFour)
{
    for (const char* id : {"TirsaProvider:", ":", "TirsaProvider", ":Orphan"}) {
        SCOPED_TRACE(id);
        qumo::IProvider* provider = entry(id);
        ASSERT_NE(nullptr, provider);
        const Failure f = failureOf([&] { provider->startup(); });
        EXPECT_EQ(1, f.code);
        EXPECT_EQ("Invalid parameter: " + std::string(id),
                  f.message);
        EXPECT_TRUE(dynamic_cast<TirsaProvider&>(*provider).getContainer().state.shutdown.load());
        provider->shutdown();
    }
    deleteWexaTirsaProvider();
    serverLog().take();
}

TEST(ProviderStartup, NoConfigurationInAnyPluginDirectoryFailsWithFamilySixNamingThePaths)
{
    const std::string a = makeDir("emptyA");
    const std::string b = makeDir("emptyB");
    setPluginDir(a + ",," + b);
    qumo::IProvider* provider = entry("TirsaProvider:Missing");
    ASSERT_NE(nullptr, provider);
    const Failure f = failureOf([&] { provider->startup(); });
    EXPECT_EQ(1, f.code);
    EXPECT_EQ("Not found: " + a +
                  "/TirsaProvider.conf, " + b + "/TirsaProvider.conf",
              f.message);
    provider->shutdown();
    deleteWexaTirsaProvider();
    serverLog().take();
}

TEST(ProviderStartup, TakesTheFirstDirectoryHoldingTheFileAndLogsItsWarnings)
{
    const std::string none = makeDir("noconf");
    const std::string dir = makeDir("second");
    // Only this directory's file repeats a key.
    writeFile(dir + "/TirsaProvider.conf",
              configuration(dir, "Again") + "TirsaProvider/" + SESSION + "provider.Again.count=1\n");
    setPluginDir(none + "," + dir);
    qumo::IProvider* provider = entry("TirsaProvider:Again");
    ASSERT_NE(nullptr, provider);
    provider->setProviderContext(WXNSmrPtr<qumo::IProviderContext>(new Context()));
    serverLog().take();
    provider->startup();
    EXPECT_EQ((std::vector<std::string>{"2|TirsaProvider.conf load Warnings:\nWARNING: "
                                        "TirsaProvider.conf:13: Overriding property \"TirsaProvider/" + SESSION +
                                        "provider.Again.count\"\n"}),
              linesStarting("TirsaProvider.conf"));
    EXPECT_TRUE(static_cast<bool>(
        dynamic_cast<TirsaProvider&>(*provider).getContainer().f_session));
    EXPECT_FALSE(dynamic_cast<TirsaProvider&>(*provider).getContainer().state.shutdown.load());
    provider->shutdown();
    deleteWexaTirsaProvider();
    serverLog().take();
}

TEST(ProviderStartup, AMalformedConfigurationLogsItsErrorAndFails)
{
    const std::string dir = makeDir("malformed");
    writeFile(dir + "/TirsaProvider.conf", "a=1\na=2\n%pragma frobnicate now\n");
    setPluginDir(dir);
    qumo::IProvider* provider = entry("TirsaProvider:Broken");
    ASSERT_NE(nullptr, provider);
    serverLog().take();
    const Failure f = failureOf([&] { provider->startup(); });
    EXPECT_EQ(1, f.code);
    const std::vector<std::string> logged = linesStarting("");
    ASSERT_LE(2u, logged.size());
    EXPECT_EQ("2|TirsaProvider.conf load Warnings:\nWARNING: TirsaProvider.conf:2: Overriding "
              "property \"a\"\n",
              logged[0]);
    EXPECT_EQ(0u, logged[1].find("1|ERROR: ")) << logged[1];
    provider->shutdown();
    deleteWexaTirsaProvider();
    serverLog().take();
}

TEST(ProviderStartup, LoadNotesAndWarningsComeUnderTheirHeaders)
{
    serverLog().take();
    Intrinsic::logLoadMessages("NOTE: one\n", "WARNING: two\n");
    Intrinsic::logLoadMessages("", "");
    EXPECT_EQ((std::vector<std::string>{"3|TirsaProvider.conf load Notes:\nNOTE: one\n",
                                        "2|TirsaProvider.conf load Warnings:\nWARNING: two\n"}),
              serverLog().take());
}

}  // namespace
