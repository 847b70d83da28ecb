#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../../WexaUtilities/Security/test/SecurityTestLog.h"
#include "CIMOMTransaction.h"
#include "ProviderCallRequestor.h"
#include "CI_Exception.h"
#include "Exception.h"
#include "FrameworkTestSupport.h"
#include "QumoConfigManager.h"
#include "VectorCollector.h"
#include "WexaProviderList.h"

using namespace pftest;
using qumo::pf::Instance;

namespace {

const WXNInstanceName kNoPath;
const qumo::IProvider::ClassList kNoClasses;
const WXNSmrPtr<IQueryStatement> kNoQuery;

class NameCollector : public qumo::ICollector<WXNInstanceName> {
public:
    void add(const WXNInstanceName& name) override { items.push_back(str(name->toString())); }
    std::vector<std::string> items;
};

struct Fixture {
    Fixture() : manager(provider.getInstanceManager()), tree(manager)
    {
        tree.add("Test_Widget");
        tree.add("Test_Link", true);
    }
    WXNSmrPtr<Instance> add(const char* name)
    {
        WXNSmrPtr<Instance> w = base(WXNSmrPtr<Widget>(new Widget(manager, "Test_Widget", name)));
        manager.registerInstance(w);
        return w;
    }
    TestProvider provider;
    qumo::pf::InstanceManager& manager;
    ClassTree tree;
};

} // namespace

TEST(Provider, SubscriptionCountNeverGoesBelowZero)
{
    TestProvider provider;
    const WXNObject none;
    struct Step {
        const char* what;
        int delta; // +1 activate, -1 deactivate
        bool active;
    } steps[] = {{"new", 0, false},         {"activate", 1, true}, {"deactivate", -1, false},
                 {"deactivate at 0", -1, false}, {"activate again", 1, true}};
    for (const Step& s : steps) {
        if (s.delta > 0) {
            EXPECT_EQ(CIM_SUCCESS, provider.activateSubscription(kNoPath, kNoClasses, kNoQuery));
        }
        if (s.delta < 0) {
            EXPECT_EQ(CIM_SUCCESS, provider.deactivateSubscription(kNoPath, kNoClasses, kNoQuery));
        }
        EXPECT_EQ(s.active, provider.hasActiveSubscribers("CIM_InstCreation", none)) << s.what;
    }
    EXPECT_FALSE(provider.getIndicationsEnabled());
    EXPECT_EQ(CIM_SUCCESS, provider.enableIndications());
    EXPECT_TRUE(provider.getIndicationsEnabled());
    EXPECT_EQ(CIM_SUCCESS, provider.disableIndications());
    EXPECT_FALSE(provider.getIndicationsEnabled());
}

// The server switches indications and counts subscriptions from its own
// threads while requests read both.
TEST(Provider, SubscriptionsAndTheSwitchChangeSafelyFromManyThreads)
{
    TestProvider provider;
    const WXNObject none;
    const int threads = 4, perThread = 500;
    auto inParallel = [&](const std::function<void()>& step) {
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t)
            running.emplace_back([&] {
                for (int i = 0; i < perThread; ++i)
                    step();
            });
        for (std::thread& t : running)
            t.join();
    };
    inParallel([&] {
        provider.activateSubscription(kNoPath, kNoClasses, kNoQuery);
        provider.getIndicationsEnabled() ? provider.disableIndications() : provider.enableIndications();
    });
    EXPECT_TRUE(provider.hasActiveSubscribers("CIM_InstCreation", none));
    // One fewer deactivation than activations leaves one subscription.
    provider.activateSubscription(kNoPath, kNoClasses, kNoQuery);
    inParallel([&] { provider.deactivateSubscription(kNoPath, kNoClasses, kNoQuery); });
    EXPECT_TRUE(provider.hasActiveSubscribers("CIM_InstCreation", none));
    provider.deactivateSubscription(kNoPath, kNoClasses, kNoQuery);
    EXPECT_FALSE(provider.hasActiveSubscribers("CIM_InstCreation", none));
    // Deactivations beyond zero, at once, leave none rather than a debt.
    inParallel([&] { provider.deactivateSubscription(kNoPath, kNoClasses, kNoQuery); });
    provider.activateSubscription(kNoPath, kNoClasses, kNoQuery);
    EXPECT_TRUE(provider.hasActiveSubscribers("CIM_InstCreation", none));
}

// The numbers come from the server's context, which gives none twice
// across restarts; without one they follow the clock, so that a provider
// made later (a restart) starts past every number an earlier one gave.
TEST(Provider, IndicationIdentifiersAreNumberedOnceEachAndNeverAgain)
{
    TestProvider provider;
    RecordingContext* context = new RecordingContext();
    provider.setProviderContext(WXNSmrPtr<qumo::IProviderContext>(context));
    EXPECT_EQ("VANTOR:TestProv.1", str(provider.getNextIndicationIdentifier()));
    EXPECT_EQ("VANTOR:TestProv.2", str(provider.getNextIndicationIdentifier()));

    const int perThread = 500;
    std::vector<std::string> a, b;
    std::thread ta([&] { for (int i = 0; i < perThread; ++i) a.push_back(str(provider.getNextIndicationIdentifier())); });
    std::thread tb([&] { for (int i = 0; i < perThread; ++i) b.push_back(str(provider.getNextIndicationIdentifier())); });
    ta.join();
    tb.join();
    std::set<std::string> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(size_t(2 * perThread), all.size());
    EXPECT_EQ(1u, all.count("VANTOR:TestProv.1002"));

    const std::string prefix = "VANTOR:TestProv.";
    const auto number = [&prefix](const std::string& identifier) {
        EXPECT_EQ(0u, identifier.find(prefix)) << identifier;
        return std::stoull(identifier.substr(prefix.size()));
    };
    uint64_t last = 0;
    for (int run = 0; run < 2; ++run) {
        TestProvider alone;
        for (int i = 0; i < 1000; ++i) {
            const uint64_t n = number(str(alone.getNextIndicationIdentifier()));
            EXPECT_GT(n, last) << "run " << run << ", identifier " << i;
            last = n;
        }
    }
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(static_cast<uint64_t>(now) - 1000000u, last) << "follows the clock";
}

TEST(Provider, UnsupportedOperationsRaiseTheirCodes)
{
    TestProvider provider;
    EXPECT_TRUE(provider.createInstance("root/test", WXNObject(), WXNTransaction()).IsNull());

    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t code;
        const char* where;
        const char* message;
    } cases[] = {
        {"setProperty", [&] { provider.setProperty("", kNoPath, "p", WXNValue(), WXNTransaction()); },
         7, "setProperty", "intrinsic not supported"},
        {"deleteInstance", [&] { provider.deleteInstance("", kNoPath, WXNTransaction()); }, 7,
         "deleteInstance", "DeleteInstance intrinsic not supported"},
        {"modifyInstance",
         [&] { provider.modifyInstance("", WXNObject(), qumo::IProvider::PropertyList(), WXNTransaction()); },
         7, "modifyInstance", "ModifyInstance intrinsic not supported"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const qumo::pf::Exception& e) {
            EXPECT_EQ(c.code, e.getCode()) << c.what;
            EXPECT_EQ(c.where, str(e.getWhere())) << c.what;
            EXPECT_EQ(c.message, str(e.getMessage())) << c.what;
        }
    }
    try {
        provider.setProperty("", kNoPath, "p", WXNValue(), WXNTransaction());
    } catch (const qumo::pf::Exception& e) {
        EXPECT_EQ("qumo::pf::Provider", str(e.getWho()));
    }
    EXPECT_THROW(provider.getClass("root/test", "Test_Widget"), CI_ExFatal);
    qumo::VectorCollector<WXNString> classNames;
    EXPECT_THROW(provider.enumerateClassNames(classNames, "root/test"), CI_ExFatal);
    qumo::VectorCollector<WXNSmrPtr<IWexaClass> > classes;
    EXPECT_THROW(provider.enumerateClasses(classes, "root/test"), CI_ExFatal);
    EXPECT_EQ(0u, classNames.size() + classes.size());
}

TEST(Provider, MethodCallsReachTheInstanceAndAreAudited)
{
    sectest::RecordingLog* log = new sectest::RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    Fixture f;
    f.add("w1");
    WXNParameterList in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    WXNParameterList out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());

    WXNValue result = f.provider.executeMethod("root/test", path("Test_Widget", "w1"), "Reset",
                                               in, out, WXNTransaction());
    EXPECT_EQ("Reset", str(result->getAsString()));
    EXPECT_EQ(std::vector<std::string>{"Reset=Reset@test_widget.Name=\"w1\""}, f.provider.audits);

    try {
        f.provider.executeMethod("root/test", path("Test_Widget", "zz"), "Reset", in, out,
                                 WXNTransaction());
        ADD_FAILURE() << "no exception";
    } catch (const qumo::pf::Exception& e) {
        EXPECT_EQ(0x4502, e.getCode());
        EXPECT_EQ("qumo::pf::Provider::executeMethod()", str(e.getWhere()));
    }
    EXPECT_EQ(1u, f.provider.audits.size()) << "no audit for a failed call";

    WXNValue registered = f.provider.registerObserver(path("Test_Widget", "zz"),
                                                      WXNSmrPtr<IWexaSubscriber>(),
                                                      IWexaIndication::IndicationChange,
                                                      WXNSmrPtr<IWexaSubscriptionFilter>(),
                                                      WXNTransaction());
    EXPECT_FALSE(registered->getAsBool());
    WXNValue deregistered = f.provider.deregisterObserver(
        path("Test_Widget", "zz"), WXNSmrPtr<IWexaSubscriber>(), IWexaIndication::IndicationChange,
        WXNSmrPtr<IWexaSubscriptionFilter>(), WXNTransaction());
    EXPECT_FALSE(deregistered->getAsBool());
    // Other indication types are accepted by the instance and recorded nowhere.
    EXPECT_TRUE(f.provider
                    .registerObserver(path("Test_Widget", "w1"), WXNSmrPtr<IWexaSubscriber>(),
                                      IWexaIndication::IndicationCreation,
                                      WXNSmrPtr<IWexaSubscriptionFilter>(), WXNTransaction())
                    ->getAsBool());

    EXPECT_EQ((std::vector<std::string>{
                  "qumo::pf::Provider::executeMethod()|1|Exception: Object not found : Reset : "
                  "test_widget.Name=\"zz\"",
                  "qumo::pf::Provider|1|A NULL instance name was passed into registerObserver.",
                  "qumo::pf::Provider|1|A NULL instance name was passed into deregisterObserver."}),
              log->take());
    WXNLog::close(WXNLog::CIMOMLOG);
}

TEST(Provider, ListAndNameFormsFollowTheCollectorForms)
{
    Fixture f;
    f.add("w1");
    f.add("w2");
    WXNSmrPtr<Instance> link =
        base(Link::make(f.manager, "Test_Link", "l1", path("Test_Widget", "w1"),
                        path("Test_Widget", "far"), true));
    f.manager.registerInstance(link);

    WXNObjectList listed = f.provider.enumerateInstances("root/test", "Test_Widget", WXNTransaction());
    qumo::VectorCollector<WXNObject> collected;
    f.provider.enumerateInstances(collected, "root/test", "Test_Widget", WXNTransaction(),
                                  qumo::IProvider::PropertyList());
    ASSERT_EQ(collected.size(), listed->entries());
    size_t i = 0;
    for (qumo::VectorCollector<WXNObject>::const_iterator it = collected.begin(); it != collected.end(); ++it, ++i)
        EXPECT_TRUE(*it == listed->at(i)) << "order at " << i;
    EXPECT_TRUE(f.provider.enumerateInstances("root/test", "Test_Nope", WXNTransaction())->isEmpty());

    EXPECT_EQ("w1", names(WXNObjectList([&] {
                  WXNObjectList l(new WXNValSlist<WXNObject>());
                  l->append(f.provider.getInstance("root/test", path("Test_Widget", "w1"), WXNTransaction()));
                  return l;
              }())));
    EXPECT_TRUE(f.provider.getInstance("root/test", path("Test_Widget", "none"), WXNTransaction()).IsNull());

    NameCollector enumerated;
    f.provider.enumerateInstanceNames(enumerated, "root/test", "Test_Widget", WXNTransaction());
    EXPECT_EQ(2u, enumerated.items.size());

    NameCollector refs;
    f.provider.referenceNames(refs, "root/test", path("Test_Widget", "w1"), WXNTransaction(), "", "");
    ASSERT_EQ(1u, refs.items.size());
    EXPECT_EQ("l1", names(f.provider.references("root/test", path("Test_Widget", "w1"),
                                                 WXNTransaction(), "Test_Link", "Left")));

    // w1 reaches "far", an unregistered end (a path); far reaches w1 through
    // the unregistered-source road, where w1 is registered (an object).
    NameCollector fromW1;
    f.provider.associatorNames(fromW1, "root/test", path("Test_Widget", "w1"), WXNTransaction(),
                               "Test_Link", "", "", "");
    EXPECT_EQ(std::vector<std::string>{"test_widget.Name=\"far\""}, fromW1.items);
    NameCollector fromFar;
    f.provider.associatorNames(fromFar, "root/test", path("Test_Widget", "far"), WXNTransaction(),
                               "Test_Link", "", "", "");
    EXPECT_EQ(std::vector<std::string>{"test_widget.Name=\"w1\""}, fromFar.items);
    EXPECT_EQ(1u, f.provider.associators("root/test", path("Test_Widget", "far"), WXNTransaction(),
                                         "Test_Link", "", "", "")->entries());
}

TEST(Provider, HandlesAndVersions)
{
    TestProvider provider;
    EXPECT_FALSE(provider.getStaticSubscriber().IsNull());
    WXNSmrPtr<IWexaSubscriber> proxy = provider.getStaticSubscriber();
    provider.setStaticSubscriber(WXNSmrPtr<IWexaSubscriber>());
    EXPECT_TRUE(proxy == provider.getStaticSubscriber());
    provider.setWorkArea("/tmp/work");
    EXPECT_EQ("/tmp/work", str(provider.getWorkAreaPath()));
    EXPECT_TRUE(provider.getProviderContext().IsNull());
    RecordingContext* context = new RecordingContext();
    provider.setProviderContext(WXNSmrPtr<qumo::IProviderContext>(context));
    EXPECT_TRUE(provider.getProviderContext().Get() == context);
    // Without a configuration manager the defaults hold.
    if (QumoConfigManager::getInstance() == NULL) {
        EXPECT_EQ("1.1.0", str(qumo::pf::Provider::getSMIServerProfileVersion()));
        EXPECT_EQ("1.0.0", str(qumo::pf::Provider::getSMIProfileRegistrationVersion()));
    }
}

namespace {

// The class record lives as long as its node; the test keeps the nodes.
WXNSmrPtr<IWexaClass> classNamed(const char* name, std::vector<WXNSmrPtr<WexaProviderList> >& nodes)
{
    WXNSmrPtr<WexaProviderList> node(new WexaProviderList(
        WXNString(name), WXNString("root/test"), WexaProviderList::PropertyDefList(),
        WexaProviderList::MethodDefList(), WexaProviderPluginManagerSaxQualifierList()));
    nodes.push_back(node);
    return node->getClassDef();
}

// Refuses the classes it is told to and records every question.
class GateServer : public qumo::IQumoServer {
public:
    bool checkRequestorAccess(const WXNString& authType, const WXNString& nameSpace,
                              const WXNString& className, const WXNString&,
                              const SecurityToken& token, bool bCIMRequest) const override
    {
        tokens.push_back(token.Get());
        asked.push_back(str(authType) + " " + str(nameSpace) + ":" + str(className) +
                        (bCIMRequest ? " cim" : ""));
        return refused.count(str(className)) == 0;
    }
    mutable std::vector<std::string> asked;
    mutable std::vector<const void*> tokens;
    std::set<std::string> refused;
};

class CallerToken : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return WXNString("caller"); }
};

} // namespace

TEST(Provider, SubscriptionsAreAuthorisedByTheServersAccessCheck)
{
    std::vector<WXNSmrPtr<WexaProviderList> > nodes;
    GateServer server;
    server.refused.insert("Test_Secret");
    struct Case {
        const char* what;
        bool withContext;
        std::vector<const char*> classes;
        WXNCIMStatus expected;
        std::vector<std::string> asked;
    } cases[] = {
        {"every class allowed", true, {"CIM_InstCreation", "CIM_InstDeletion"}, CIM_SUCCESS,
         {"class root/test:CIM_InstCreation cim", "class root/test:CIM_InstDeletion cim"}},
        {"one class refused", true, {"Test_Secret", "CIM_InstCreation"}, CIM_ERR_ACCESS_DENIED,
         {"class root/test:Test_Secret cim"}},
        {"no server to ask", false, {"CIM_InstCreation"}, CIM_ERR_ACCESS_DENIED, {}},
    };
    for (const Case& c : cases) {
        TestProvider provider;
        if (c.withContext) {
            RecordingContext* context = new RecordingContext();
            context->server = &server;
            provider.setProviderContext(WXNSmrPtr<qumo::IProviderContext>(context));
        }
        qumo::IProvider::ClassList classes(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
        for (const char* name : c.classes)
            classes->append(classNamed(name, nodes));
        server.asked.clear();
        EXPECT_EQ(c.expected, provider.authorizeSubscription(path("CIM_IndicationSubscription", "s", "root/interop"),
                                                             classes, kNoQuery))
            << c.what;
        EXPECT_EQ(c.asked, server.asked) << c.what;
    }
}

TEST(Provider, SubscriptionsAreAuthorisedForTheCallerOfTheCurrentProviderCall)
{
    std::vector<WXNSmrPtr<WexaProviderList> > nodes;
    GateServer server;
    server.refused.insert("Test_Secret");
    const WXNSmrPtr<qumo::security::ISecurityToken> caller(new CallerToken());
    const WXNSmrPtr<qumo::security::ISecurityToken> none;
    TestProvider provider;
    RecordingContext* context = new RecordingContext();
    context->server = &server;
    provider.setProviderContext(WXNSmrPtr<qumo::IProviderContext>(context));

    // The scopes a call runs in, outermost first; null stands for the
    // server's own call.
    struct Case {
        const char* what;
        std::vector<const qumo::security::ISecurityToken*> scopes;
        const char* indicationClass;
        WXNCIMStatus expected;
        std::vector<const void*> tokensAsked;
    } cases[] = {
        {"outside any provider call", {}, "CIM_InstCreation", CIM_SUCCESS, {nullptr}},
        {"the caller's call", {caller.Get()}, "CIM_InstCreation", CIM_SUCCESS, {caller.Get()}},
        {"the caller may not read the class", {caller.Get()}, "Test_Secret", CIM_ERR_ACCESS_DENIED,
         {caller.Get()}},
        {"the server's own call asks no one", {nullptr}, "Test_Secret", CIM_SUCCESS, {}},
        {"the innermost call counts", {nullptr, caller.Get()}, "CIM_InstCreation", CIM_SUCCESS,
         {caller.Get()}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CIMOMTransaction> > scopes;
        for (const qumo::security::ISecurityToken* scope : c.scopes)
            scopes.emplace_back(new CIMOMTransaction(provider, scope ? caller : none,
                                                     "CIM_IndicationSubscription", "subscribe", 0));
        qumo::IProvider::ClassList classes(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
        classes->append(classNamed(c.indicationClass, nodes));
        server.tokens.clear();
        EXPECT_EQ(c.expected, provider.authorizeSubscription(path("CIM_IndicationSubscription", "s", "root/interop"),
                                                             classes, kNoQuery))
            << c.what;
        EXPECT_EQ(c.tokensAsked, server.tokens) << c.what;
    }
    // Every scope has ended: the caller's token is gone with it.
    qumo::IProvider::ClassList classes(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    classes->append(classNamed("CIM_InstCreation", nodes));
    server.tokens.clear();
    provider.authorizeSubscription(WXNInstanceName(), classes, kNoQuery);
    EXPECT_EQ(std::vector<const void*>{nullptr}, server.tokens);
}

TEST(Provider, AProviderCallThatFailsToStartLeavesNoCallerBehind)
{
    class RefusingProvider : public TestProvider {
    public:
        WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo>) override
        {
            throw std::runtime_error("no transaction today");
        }
    };
    RefusingProvider provider;
    const WXNSmrPtr<qumo::security::ISecurityToken> caller(new CallerToken());
    EXPECT_THROW(CIMOMTransaction(provider, caller, "CIM_IndicationSubscription", "subscribe", 0),
                 std::runtime_error);
    EXPECT_FALSE(ProviderCallRequestor::inCall());
    EXPECT_TRUE(ProviderCallRequestor::getToken().IsNull());
}
