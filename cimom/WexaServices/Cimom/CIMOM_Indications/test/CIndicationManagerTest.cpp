// The legacy indication manager over recording providers and the test
// class tree: the subscriber registry and its two-phase clean-up, both
// subscription forms and the provider observers they cause, routing,
// notification channels, the status check and the status page; and the
// start step, after which alone the threads call the manager.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CIMOMException.h"
#include "CIndicationManager.h"
#include "CIndicationNotifier.h"
#include "CWexaSubscriptionFilter.h"
#include "CWexaType.h"
#include "IQumoServer.h"
#include "ISecurityToken.h"
#include "IWexaProvider.h"
#include "LegacyTestSupport.h"
#include "ProviderCallRequestor.h"
#include "WXNCIMStatus.h"

namespace {

using legacytest::path;
using legacytest::ref;
using legacytest::text;
typedef IWexaIndication::IndicationType Type;
typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

const Type Change = IWexaIndication::IndicationChange;
const Type Addition = IWexaIndication::IndicationAddition;
const Type Creation = IWexaIndication::IndicationCreation;
const Type Destruction = IWexaIndication::IndicationDestruction;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// One observer call a provider got.
struct Call {
    bool registering;
    std::string path;
    int type;
    std::string filter;  // "-" for none
    Token token;
};

class Token_ : public qumo::security::ISecurityToken {
public:
    explicit Token_(const char* user) : _user(user) {}
    bool getAttributeByName(WXNString const& attribute, WXNString& value) override
    {
        if (attribute != "qumo::security::userName")
            return false;
        value = _user;
        return true;
    }
    WXNString toString() const override { return _user; }

private:
    WXNString _user;
};

Token token(const char* user)
{
    return Token(new Token_(user));
}

// Records its observer calls; registerObserver answers `answer` (null: no
// value) or throws when `fail` is set.
class RecordingProvider : public IWexaProvider {
public:
    explicit RecordingProvider(std::vector<Call>& calls) : _calls(calls) {}
    WXNValue registerObserver(WXNInstanceName name, WXNSmrPtr<IWexaSubscriber>, Type type,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter, WXNTransaction) override
    {
        record(true, name, type, filter);
        if (fail)
            throw CIMOMException("RecordingProvider", "refused", CIM_ERR_ACCESS_DENIED);
        return answer;
    }
    WXNValue deregisterObserver(WXNInstanceName name, WXNSmrPtr<IWexaSubscriber>, Type type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter, WXNTransaction) override
    {
        record(false, name, type, filter);
        return WXNValue(new CWexaValue(true, CWexaType::boolean));
    }

    WXNValue answer{new CWexaValue(true, CWexaType::boolean)};
    bool fail = false;

private:
    void record(bool registering, const WXNInstanceName& name, Type type,
                const WXNSmrPtr<IWexaSubscriptionFilter>& filter)
    {
        _calls.push_back({registering, str(name->toString()), static_cast<int>(type),
                          filter.IsNull() ? "-" : str(filter->toString()),
                          ProviderCallRequestor::getToken()});
    }
    std::vector<Call>& _calls;
};

class TestManager : public CIndicationManager {
public:
    explicit TestManager(qumo::IQumoServer& server) : CIndicationManager(server) {}
    // The threads call the overrides until they have ended.
    ~TestManager() override { stop(); }
    std::vector<qumo::IProvider*> _providersOf(const WXNSmrPtr<IWexaInstanceName>&) override
    {
        return providers;
    }
    using CIndicationManager::_pendingDeletedFilters;
    using CIndicationManager::_pendingDeletedSubscribers;
    std::vector<qumo::IProvider*> providers;
};

// A caller's provider call, as the server opens one around a request.
class AsCaller {
public:
    explicit AsCaller(const Token& t) { ProviderCallRequestor::enter(this, t, false); }
    ~AsCaller() { ProviderCallRequestor::leave(this); }
};

// A channel subscriber whose clock runs the given seconds ahead.
class AgedSubscriber : public CSubscriber {
public:
    AgedSubscriber(WXNSmrPtr<CSubscriberID> id, time_t ahead)
        : CSubscriber(id, "127.0.0.1", "5988",
                      indtest::connectionOver(
                          WXNSmrPtr<WXNGenericHTTPOStream>(new indtest::TestStream()))),
          _ahead(ahead)
    {
    }

protected:
    time_t _currentTime() const override { return ::time(nullptr) + _ahead; }

private:
    time_t _ahead;
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        legacytest::tree();
        indtest::serverLog();
        manager = new TestManager(server);
        held = WXNSmrPtr<IIndicationManager>(manager);
        manager->start();
        // Nothing queued is taken away while a case looks at it.
        manager->getIndicationNotifier()->shutdown();
        for (int i = 0; i < 3; ++i)
            providers.push_back(std::unique_ptr<RecordingProvider>(new RecordingProvider(calls)));
        manager->providers = {providers[0].get()};
        manager->enableIndications();
    }
    void TearDown() override { held = WXNSmrPtr<IIndicationManager>(); }

    WXNSmrPtr<CSubscriberID> id(const char* host, uint32_t session = 1, const char* port = "5990")
    {
        return WXNSmrPtr<CSubscriberID>(new CSubscriberID(host, port, session));
    }
    bool sub(const char* host, const WXNSmrPtr<IWexaInstanceName>& name, Type type,
             WXNSmrPtr<IWexaSubscriptionFilter> filter = WXNSmrPtr<IWexaSubscriptionFilter>(),
             bool classBased = false)
    {
        return manager->subscribe(id(host), name, filter, type, "127.0.0.1", "5988", classBased);
    }
    bool unsub(const char* host, const WXNSmrPtr<IWexaInstanceName>& name, Type type,
               WXNSmrPtr<IWexaSubscriptionFilter> filter = WXNSmrPtr<IWexaSubscriptionFilter>(),
               bool classBased = false)
    {
        return manager->unsubscribe(id(host), name, filter, type, classBased);
    }
    static WXNSmrPtr<IWexaSubscriptionFilter> names(std::initializer_list<const char*> list)
    {
        WXNSmrPtr<IWexaSubscriptionFilter> f(new CWexaSubscriptionFilter());
        for (const char* n : list)
            f->addFilter(n);
        return f;
    }
    // "+path/type/filter" per register call, "-..." per deregister call.
    std::vector<std::string> taken()
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            out.push_back((c.registering ? "+" : "-") + c.path + "/" + std::to_string(c.type) + "/" +
                          c.filter);
        calls.clear();
        return out;
    }
    std::vector<std::string> queued(const char* host, uint32_t session = 1)
    {
        WXNSmrPtr<CSubscriber> s = manager->findSubscriber(*id(host, session), true);
        return s.IsNull() ? std::vector<std::string>{"none"} : legacytest::drained(s);
    }
    std::string dump()
    {
        std::ostringstream out;
        manager->dump(out);
        const std::string all = out.str();
        return all.substr(0, all.find("</TABLE>") + 8);
    }

    qumo::IQumoServer server;
    TestManager* manager = nullptr;
    WXNSmrPtr<IIndicationManager> held;
    std::vector<Call> calls;
    std::vector<std::unique_ptr<RecordingProvider> > providers;
};

const std::string DiskA = "vx_disk.Name=\"a\"";

// ---- registry ------------------------------------------------------------------

TEST_F(ManagerTest, FindSubscriberTellsSessionsApartOnlyWhenExact)
{
    ASSERT_TRUE(manager->addSubscriber(indtest::subscriber(id("Host1", 7))));
    ASSERT_TRUE(manager->addSubscriber(indtest::subscriber(id("host1", 8))));
    struct Case {
        const char* host;
        uint32_t session;
        bool exact;
        int foundSession;  // 0: none
    } cases[] = {
        {"HOST1", 8, true, 8}, {"host1", 7, true, 7}, {"host1", 9, true, 0},
        {"host1", 9, false, 7}, {"host2", 7, false, 0},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<CSubscriber> s = manager->findSubscriber(*id(c.host, c.session), c.exact);
        EXPECT_EQ(c.foundSession, s.IsNull() ? 0 : int(s->getSubscriberID()->getSessionID()))
            << c.host << " " << c.session << " " << c.exact;
    }
    EXPECT_TRUE(manager->getCurrentSubscribers()->entries() == 2);
    manager->removeAllSubscribers(true, true);
    EXPECT_TRUE(manager->getCurrentSubscribers().IsNull());
}

TEST_F(ManagerTest, RemovingAnUnknownSubscriberChangesNothingButStillCleansUp)
{
    ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Change));
    manager->removeSubscriber(*id("h1"), false, false);  // queued, not yet withdrawn
    taken();
    EXPECT_EQ(1u, manager->_pendingDeletedSubscribers());
    ASSERT_TRUE(sub("h2", path("Vx_Disk", "b"), Change));
    taken();
    manager->removeSubscriber(*id("nobody"), false, true);
    EXPECT_EQ((std::vector<std::string>{"-" + DiskA + "/1/-"}), taken());
    EXPECT_EQ(0u, manager->_pendingDeletedSubscribers());
    EXPECT_FALSE(manager->findSubscriber(*id("h2"), true).IsNull());
}

TEST_F(ManagerTest, ARemovedSubscriberIsWithdrawnOncePerTypeWhateverItsCount)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Change));
    ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Addition, names({"P"})));
    taken();
    manager->removeSubscriber(*id("h1"), true, true);
    EXPECT_EQ((std::vector<std::string>{"-" + DiskA + "/1/-", "-" + DiskA + "/2/P (1) "}), taken());
    EXPECT_EQ(std::string::npos, dump().find("vx_disk"));
    EXPECT_TRUE(manager->findSubscriber(*id("h1"), true).IsNull());
}

// ---- instance form ---------------------------------------------------------------

TEST_F(ManagerTest, ProvidersAreToldOnlyOfFirstSubscriptionsAndLastUnsubscriptions)
{
    const std::string reg = "+" + DiskA + "/1/-";
    const std::string dereg = "-" + DiskA + "/1/-";
    struct Step {
        bool subscribe;
        const char* host;
        bool found;
        std::vector<std::string> expected;
    } steps[] = {
        {true, "h1", true, {reg}},    {true, "h1", true, {}},       {true, "h2", true, {reg}},
        {false, "h1", true, {}},      {false, "h1", true, {dereg}}, {false, "h1", false, {}},
        {false, "h2", true, {dereg}},
    };
    for (const Step& s : steps) {
        const bool found = s.subscribe ? sub(s.host, path("Vx_Disk", "a"), Change)
                                       : unsub(s.host, path("Vx_Disk", "a"), Change);
        EXPECT_EQ(s.found, found) << s.subscribe << s.host;
        EXPECT_EQ(s.expected, taken()) << s.subscribe << s.host;
    }
    EXPECT_FALSE(unsub("h2", path("Vx_Disk", "a"), Change));
}

TEST_F(ManagerTest, EveryTypeWhoseCountLeavesZeroIsRegistered)
{
    ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Addition));
    EXPECT_EQ((std::vector<std::string>{"+" + DiskA + "/2/-"}), taken());
    ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), static_cast<Type>(Change | Addition)));
    EXPECT_EQ((std::vector<std::string>{"+" + DiskA + "/1/-"}), taken());
    ASSERT_TRUE(unsub("h1", path("Vx_Disk", "a"), Addition));
    EXPECT_TRUE(taken().empty());
    ASSERT_TRUE(unsub("h1", path("Vx_Disk", "a"), static_cast<Type>(Change | Addition)));
    EXPECT_EQ((std::vector<std::string>{"-" + DiskA + "/3/-"}), taken());
}

TEST_F(ManagerTest, PropertyFiltersReachProvidersAsTheirDifferences)
{
    ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Change, names({"A", "B"})));
    ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Change, names({"B", "C"})));
    EXPECT_EQ((std::vector<std::string>{"+" + DiskA + "/1/A (1) B (1) ", "+" + DiskA + "/1/C (1) "}),
              taken());
    ASSERT_TRUE(unsub("h1", path("Vx_Disk", "a"), Change, names({"B"})));
    EXPECT_TRUE(taken().empty());
}

TEST_F(ManagerTest, AnInstanceWalkStopsAtTheFirstProviderThatTookTheObserver)
{
    manager->providers = {providers[0].get(), providers[1].get(), providers[2].get()};
    struct Case {
        WXNValue first;
        bool classBased;
        size_t asked;
    } cases[] = {
        {WXNValue(new CWexaValue(true, CWexaType::boolean)), false, 1},
        {WXNValue(new CWexaValue(false, CWexaType::boolean)), false, 2},
        {WXNValue(), false, 2},
        {WXNValue(new CWexaValue(1u, CWexaType::uint32)), false, 2},
        {WXNValue(new CWexaValue(true, CWexaType::boolean)), true, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        providers[0]->answer = c.first;
        const std::string host = "w" + std::to_string(n++);
        ASSERT_TRUE(sub(host.c_str(), path("Vx_Disk", "a"), Change, WXNSmrPtr<IWexaSubscriptionFilter>(),
                        c.classBased));
        EXPECT_EQ(c.asked, taken().size()) << n;
    }
    ASSERT_TRUE(sub("cb", path("Vx_Disk", "zz"), Change, WXNSmrPtr<IWexaSubscriptionFilter>(), true));
    EXPECT_EQ(3u, taken().size());
    EXPECT_NE(std::string::npos, dump().find("<TD> Vx_Disk</TD>"));
}

TEST_F(ManagerTest, AFailedRegistrationLeavesNothingRecorded)
{
    providers[0]->fail = true;
    try {
        sub("h1", path("Vx_Disk", "a"), Change);
        FAIL() << "no exception";
    } catch (const CIMOMException& e) {
        EXPECT_EQ(CIM_ERR_ACCESS_DENIED, e.getCode());
    }
    taken();
    EXPECT_EQ(std::string::npos, dump().find("vx_disk"));
    EXPECT_FALSE(unsub("h1", path("Vx_Disk", "a"), Change));
    providers[0]->fail = false;
    ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Change));
    EXPECT_EQ(1u, taken().size());  // counted from 0 again
}

// ---- callers -------------------------------------------------------------------------

TEST_F(ManagerTest, AnIdentityBelongsToTheCallerThatCreatedIt)
{
    const Token alice = token("alice");
    {
        AsCaller as(alice);
        ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Change));
    }
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(alice.Get(), calls[0].token.Get());  // the provider authorizes alice
    taken();
    {
        AsCaller as(token("alice"));  // another token of the same user
        ASSERT_TRUE(sub("h1", path("Vx_Disk", "b"), Change));
        taken();
    }
    struct Case {
        const char* who;
        bool allowed;
    } cases[] = {{"bob", false}, {nullptr, false}};
    for (const Case& c : cases) {
        AsCaller as(c.who ? token(c.who) : Token());
        int status = -1;
        try {
            sub("h1", path("Vx_Disk", "c"), Change);
        } catch (const CIMOMException& e) {
            status = e.getCode();
        }
        EXPECT_EQ(CIM_ERR_ACCESS_DENIED, status) << (c.who ? c.who : "server");
        try {
            unsub("h1", path("Vx_Disk", "a"), Change);
            ADD_FAILURE() << "unsubscribed another's subscription";
        } catch (const CIMOMException& e) {
            EXPECT_EQ(CIM_ERR_ACCESS_DENIED, e.getCode());
        }
        WXNSmrPtr<CSubscriberNetworkConnection> channel =
            indtest::connectionOver(WXNSmrPtr<WXNGenericHTTPOStream>(new indtest::TestStream()));
        EXPECT_THROW(manager->registerNotificationChannel(id("h1"), "x", "1", channel, 0),
                     CIMOMException);
    }
    EXPECT_TRUE(taken().empty());
    EXPECT_NE(std::string::npos, dump().find("vx_disk.Name=&quot;a&quot;"));
}

TEST_F(ManagerTest, OnlyTheOwnerKeepsAChannelSubscriberAlive)
{
    WXNSmrPtr<CSubscriber> aged(new AgedSubscriber(id("h9"), 18000));
    ASSERT_TRUE(manager->addSubscriber(aged));
    ASSERT_TRUE(aged->isOutOfDate());
    {
        AsCaller as(token("mallory"));
        WXNSmrPtr<CSubscriberID> who = id("h9");
        manager->heartBeat(who);
    }
    EXPECT_TRUE(aged->isOutOfDate());
    WXNSmrPtr<CSubscriberID> who = id("h9");
    manager->heartBeat(who);  // the server created it
    EXPECT_FALSE(aged->isOutOfDate());
    WXNSmrPtr<CSubscriberID> stranger = id("nobody");
    manager->heartBeat(stranger);
}

// ---- status check ---------------------------------------------------------------------

TEST_F(ManagerTest, StatusCheckDropsOnlySilentChannelSubscribersAndWithdrawsTheirObservers)
{
    struct Case {
        const char* host;
        time_t ahead;
        bool dropped;
    } cases[] = {{"old", 18000, true}, {"young", 17999, false}, {"plain", 0, false}};
    for (const Case& c : cases) {
        WXNSmrPtr<CSubscriber> s = c.ahead == 0 ? indtest::subscriber(id(c.host))
                                                : WXNSmrPtr<CSubscriber>(new AgedSubscriber(id(c.host), c.ahead));
        ASSERT_TRUE(manager->addSubscriber(s));
        ASSERT_TRUE(sub(c.host, path("Vx_Disk", c.host), Change));
    }
    taken();
    manager->checkSubscriberStatus();
    EXPECT_EQ((std::vector<std::string>{"-vx_disk.Name=\"old\"/1/-"}), taken());
    for (const Case& c : cases)
        EXPECT_EQ(c.dropped, manager->findSubscriber(*id(c.host), true).IsNull()) << c.host;
}

// ---- value form -----------------------------------------------------------------------

TEST_F(ManagerTest, AnUnknownClassIsRefusedWithStatusFive)
{
    WXNSmrPtr<IWexaValue> source = ref(path("Vx_Nowhere", "a"));
    WXNSmrPtr<IWexaValue> none;
    try {
        manager->subscribe(id("h1"), source, none, none, Creation, "127.0.0.1", "5988");
        FAIL() << "no exception";
    } catch (const CIMOMException& e) {
        EXPECT_EQ(CIM_ERR_INVALID_CLASS, e.getCode());
        EXPECT_EQ("The Class Vx_Nowhere is not a recognized class.", str(e.getMessage()));
    }
    EXPECT_FALSE(manager->findSubscriber(*id("h1"), true).IsNull());
    EXPECT_FALSE(manager->unsubscribe(id("h2"), source, none, none, Creation));
    EXPECT_TRUE(manager->findSubscriber(*id("h2"), true).IsNull());
}

TEST_F(ManagerTest, AnAdditionSubscriptionWatchesTheLeftEndForTheRightClass)
{
    WXNSmrPtr<IWexaValue> source;
    WXNSmrPtr<IWexaValue> left = ref(path("Vx_Disk", "a"));
    WXNSmrPtr<IWexaValue> right = text("Vx_Volume");
    ASSERT_TRUE(manager->subscribe(id("h1"), source, left, right, Addition, "127.0.0.1", "5988"));
    EXPECT_EQ((std::vector<std::string>{"+" + DiskA + "/2/Vx_Volume (1) "}), taken());

    // An association created between a and a volume reaches it as an addition.
    manager->notify(legacytest::indication(
        Creation, legacytest::association("Vx_Link", path("Vx_Volume", "v"), path("Vx_Disk", "a"))));
    EXPECT_EQ((std::vector<std::string>{"2:Vx_Link"}), queued("h1"));
    manager->notify(legacytest::indication(
        Creation, legacytest::association("Vx_Link", path("Vx_Volume", "v"), path("Vx_Disk", "b"))));
    EXPECT_TRUE(queued("h1").empty());

    ASSERT_TRUE(manager->unsubscribe(id("h1"), source, left, right, Addition));
    EXPECT_EQ((std::vector<std::string>{"-" + DiskA + "/2/Vx_Volume (1) "}), taken());
    EXPECT_FALSE(manager->unsubscribe(id("h1"), source, left, right, Addition));
    EXPECT_TRUE(taken().empty());
}

TEST_F(ManagerTest, ChangesAndFilterlessKindsStayOutOfTheClassTree)
{
    WXNSmrPtr<IWexaValue> source = ref(path("Vx_Disk", "a"));
    WXNSmrPtr<IWexaValue> none;
    EXPECT_FALSE(manager->subscribe(id("h1"), source, none, none, Change, "127.0.0.1", "5988"));
    EXPECT_TRUE(taken().empty());
    // A creation subscription on the class still gets every indication routed there.
    WXNSmrPtr<IWexaValue> byName = text("Vx_Disk");
    ASSERT_TRUE(manager->subscribe(id("h1"), byName, none, none, Creation, "127.0.0.1", "5988"));
    EXPECT_TRUE(taken().empty());  // no instance to ask a provider about
    manager->notify(legacytest::indication(Creation, legacytest::instance("Vx_SsdDisk", "s")));
    EXPECT_EQ((std::vector<std::string>{"8:Vx_SsdDisk"}), queued("h1"));
}

TEST_F(ManagerTest, RemovingASubscriberWithdrawsItsEmptiedClassTreeFilters)
{
    WXNSmrPtr<IWexaValue> source = ref(path("Vx_Disk", "a"));
    WXNSmrPtr<IWexaValue> none;
    ASSERT_TRUE(manager->subscribe(id("h1"), source, none, none, Destruction, "127.0.0.1", "5988"));
    EXPECT_EQ((std::vector<std::string>{"+" + DiskA + "/16/Vx_Disk (1) "}), taken());
    manager->removeSubscriber(*id("h1"), true, true);
    EXPECT_EQ((std::vector<std::string>{"-" + DiskA + "/16/Vx_Disk (1) "}), taken());
    EXPECT_EQ(0u, manager->_pendingDeletedFilters());
}

// ---- routing --------------------------------------------------------------------------

TEST_F(ManagerTest, ChangesReachInstanceAndClassSubscribersByIntent)
{
    ASSERT_TRUE(sub("inst", path("Vx_SsdDisk", "s"), Change));
    ASSERT_TRUE(sub("cls", path("Vx_Disk", "x"), Change, WXNSmrPtr<IWexaSubscriptionFilter>(), true));
    ASSERT_TRUE(manager->subscribe(id("all"), path("Vx_Element", "x"), WXNSmrPtr<IWexaSubscriptionFilter>(),
                                   Change, "h", "p", true));
    struct Case {
        IWexaIndication::IndicationIntent intent;
        std::vector<std::string> inst, cls;
        bool result;
    } cases[] = {
        {IWexaIndication::IndicationInstance, {"1:Vx_SsdDisk"}, {}, true},
        {IWexaIndication::IndicationClass, {}, {"1:Vx_SsdDisk"}, true},
        {IWexaIndication::IndicationBoth, {"1:Vx_SsdDisk"}, {"1:Vx_SsdDisk"}, true},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<IWexaIndication> change(new CWexaIndication(
            legacytest::instance("Vx_SsdDisk", "s"), Change, indtest::names({"Name"}), nullptr,
            c.intent, WXNSmrPtr<WXNValSlist<WXNString> >(), false));
        EXPECT_EQ(c.result, manager->notify(change));
        EXPECT_EQ(c.inst, queued("inst"));
        EXPECT_EQ(c.cls, queued("cls"));
        EXPECT_EQ(c.cls, queued("all"));
    }
    manager->disableIndications();
    EXPECT_FALSE(manager->notify(legacytest::indication(Change, legacytest::instance("Vx_SsdDisk", "s"))));
    EXPECT_TRUE(queued("inst").empty());
}

TEST_F(ManagerTest, ADestructionForgetsTheDestroyedInstancesSubscriptions)
{
    ASSERT_TRUE(sub("h1", path("Vx_Disk", "a"), Change));
    EXPECT_FALSE(manager->notify(legacytest::indication(Destruction, legacytest::instance("Vx_Disk", "a"))));
    EXPECT_EQ(std::string::npos, dump().find("vx_disk"));
    EXPECT_FALSE(manager->notify(legacytest::indication(Change, legacytest::instance("Vx_Disk", "a"))));
    EXPECT_TRUE(queued("h1").empty());
}

// ---- channels and status page ------------------------------------------------------------

TEST_F(ManagerTest, AChannelRegistrationAnswersTheSessionAndReplacesAnEarlierRecord)
{
    const std::string replaced = "Removing a previous subscribre record for subscriber c1:5990:1";
    const size_t before = indtest::serverLog().withText(replaced).size();
    std::vector<std::string> answers;
    std::vector<WXNSmrPtr<CSubscriberNetworkConnection> > channels;
    for (int i = 0; i < 2; ++i) {
        std::stringbuf body;
        indtest::TestStream* stream = new indtest::TestStream();
        WXNSmrPtr<WXNGenericHTTPOStream> held(stream);
        stream->rdbuf(&body);
        channels.push_back(indtest::connectionOver(held));
        manager->registerNotificationChannel(id("c1"), "127.0.0.1", "5988", channels.back(), 0);
        stream->rdbuf(nullptr);
        answers.push_back(body.str());
    }
    const std::regex answer("<RETURNVALUE TYPE=\"uint32\">\n<VALUE>([0-9]+)</VALUE>\n?</RETURNVALUE>"
                            "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>");
    std::smatch first, second;
    ASSERT_TRUE(std::regex_match(answers[0], first, answer)) << answers[0];
    ASSERT_TRUE(std::regex_match(answers[1], second, answer)) << answers[1];
    EXPECT_EQ(first[1].str(), second[1].str());
    const long session = std::stol(first[1].str());
    EXPECT_LE(std::labs(session - long(::time(nullptr))), 600);
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<CSubscriber> > > all = manager->getCurrentSubscribers();
    ASSERT_EQ(1u, all->entries());
    EXPECT_EQ(channels[1].Get(), all->at(0)->getNetworkConnection().Get());
    EXPECT_FALSE(all->at(0)->isOutOfDate());
    EXPECT_EQ(before + 1, indtest::serverLog().withText(replaced).size());
}

TEST_F(ManagerTest, TheStatusPageEscapesEveryValueAndWrapsLongKeys)
{
    EXPECT_EQ("<TABLE BORDER><TR><TH>Instance Name</TH><TH>Subscriber</TH><TH>Filter</TH></TR></TABLE>",
              dump());
    ASSERT_TRUE(manager->subscribe(id("<h>&\"x"), path("Vx_Disk", "<b>&\""), names({"<P>"}), Change,
                                   "h", "p", false));
    const std::string page = dump();
    for (const char* raw : {"<h>", "<b>", "<P>", "&\""})
        EXPECT_EQ(std::string::npos, page.find(raw)) << raw;
    EXPECT_NE(std::string::npos, page.find("&lt;h&gt;&amp;&quot;x:5990 (1) </TD>"));
    EXPECT_NE(std::string::npos, page.find("Change: &lt;P&gt; (1)  R: 0<BR>Addition: Filter is NULL R: 0"));
    const std::string name(120, 'n');
    ASSERT_TRUE(sub("long", path("Vx_Disk", name.c_str()), Change));
    const std::string key = "vx_disk.Name=\"" + name + "\"";
    std::string wrapped;
    for (size_t i = 0; i < key.size(); ++i)
        wrapped += (i % 50 == 0 ? " " : "") + std::string(1, key[i]);
    std::string escaped;
    for (char ch : wrapped)
        escaped += ch == '"' ? std::string("&quot;") : std::string(1, ch);
    EXPECT_NE(std::string::npos, dump().find("<TR><TD>" + escaped + "</TD>"));
}

// ---- start -------------------------------------------------------------------

// Records, for each time the connection monitor asks for the subscribers,
// whether the object was built whole by then.
class WatchedManager : public CIndicationManager {
public:
    explicit WatchedManager(qumo::IQumoServer& server) : CIndicationManager(server), _built(true) {}
    ~WatchedManager() override { stop(); }
    WXNSmrPtr<SubscriberList> getCurrentSubscribers() override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _asked.push_back(_built);
        }
        _changed.notify_all();
        return CIndicationManager::getCurrentSubscribers();
    }
    // The answers once there are at least count of them (fewer after a
    // minute).
    std::vector<bool> askedAtLeast(size_t count)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_for(lock, std::chrono::minutes(1), [&] { return _asked.size() >= count; });
        return _asked;
    }

private:
    const bool _built;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<bool> _asked;
};

TEST(ManagerStart, ItsThreadsRunOnlyOnceStartedAndMeetTheWholeObject)
{
    legacytest::tree();
    indtest::serverLog();
    qumo::IQumoServer server;
    WatchedManager* manager = new WatchedManager(server);
    WXNSmrPtr<IIndicationManager> held(manager);
    EXPECT_TRUE(manager->getIndicationNotifier().IsNull());
    EXPECT_EQ(std::vector<bool>{}, manager->askedAtLeast(0)) << "no thread before start";
    // A subscriber added before the start is watched from the first pass.
    ASSERT_TRUE(manager->addSubscriber(legacytest::subscriber("early")));

    manager->start();
    ASSERT_FALSE(manager->getIndicationNotifier().IsNull());
    EXPECT_EQ(std::vector<bool>{true}, manager->askedAtLeast(1));
    // An added subscriber wakes the monitor, which asks again.
    ASSERT_TRUE(manager->addSubscriber(legacytest::subscriber("late")));
    const std::vector<bool> asked = manager->askedAtLeast(2);
    EXPECT_EQ(std::vector<bool>(asked.size(), true), asked);
    EXPECT_LE(2u, asked.size());
    EXPECT_EQ(2u, manager->CIndicationManager::getCurrentSubscribers()->entries());
}

}  // namespace
