// The bridge's indication manager over a real object-layer session of the
// out-of-process test provider opened in this process: mirrored
// subscriptions and their names, enable and disable, deactivation,
// duplicate suppression with its bounded history, model paths, the
// namespace of delivery and the observer records.
#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "ILogDestination.h"
#include "IManager.h"
#include "IProviderContext.h"
#include "ISMISSubscriptionManager.h"
#include "IWexaSubscriptionFilter.h"
#include "IQueryStatement.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "OoppItemProvider.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "manager/Indication.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bio = com::vantor::pelk::bexl::io;
using qumo::provider::tirsa::manager::Indication;
using qumo::provider::tirsa::manager::IndicationRef;

const std::string SESSION = "com.vantor.pelk.tirsa.api.Session.";

// Keeps the server log's lines as "severity|text" for lines of the bridge.
class RecordingLog : public qumo::log::ILogDestination {
public:
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        if (std::string(source ? source : "") != "TirsaProvider")
            return;
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(std::to_string(severity) + "|" + (msg ? msg : ""));
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

RecordingLog& serverLog()
{
    static RecordingLog* log = [] {
        RecordingLog* made = new RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, made, "cimomlog.txt");
        return made;
    }();
    return *log;
}

// The server side: what reached deliverIndication, in order.
class Context : public qumo::IProviderContext {
public:
    struct Delivery {
        std::string ns;
        WXNSmrPtr<IWexaObject> indication;
    };
    void deliverIndication(const WXNString& ns, const WXNSmrPtr<IWexaObject>& indication) override
    {
        std::lock_guard<std::mutex> guard(lock);
        got.push_back({ns.data(), indication});
    }
    void deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>&) override {}
    WXNSmrPtr<qumo::profile::IManager> getProfileManager() override { return WXNSmrPtr<qumo::profile::IManager>(); }
    WXNSmrPtr<IWexaRepository> getCimomOperationInterface() const override { return WXNSmrPtr<IWexaRepository>(); }
    WXNString getAdvertisedHostName() const override { return WXNString("testhost"); }
    qumo::IQumoServer& getQumoServer() const override { throw std::logic_error("no server"); }
    WXNString getListeningUrl() const override { return WXNString(); }
    void setListeningUrl(const WXNString&) override {}
    std::vector<Delivery> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Delivery> out;
        out.swap(got);
        return out;
    }

protected:
    WXNSmrPtr<qumo::ISMISSubscriptionManager> getSMISSubscriptionManager() override
    {
        return WXNSmrPtr<qumo::ISMISSubscriptionManager>();
    }

private:
    std::mutex lock;
    std::vector<Delivery> got;
};

class Query : public IQueryStatement {
public:
    Query(const char* language, const char* query) : language(language), query(query) {}
    WXNString getQueryLanguage() const override { return language; }
    WXNString getQuery() const override { return query; }
    QUERY_VALIDATE validate() override { return QUERY_VALIDATE_SUCCESS; }
    PropertyList getPropertyList(const WXNSmrPtr<IWexaInstanceName>&) const override { return PropertyList(); }
    PropertyList getSelectPropertyList(const WXNSmrPtr<IWexaInstanceName>&) const override { return PropertyList(); }
    PropertyList getWherePropertyList(const WXNSmrPtr<IWexaInstanceName>&) const override { return PropertyList(); }
    ClassList getClassList() const override { return ClassList(); }
    bool isMatch(const WXNSmrPtr<IWexaObject>&, const WXNString&) const override { return true; }

private:
    WXNString language, query;
};

WXNSmrPtr<IQueryStatement> query(const char* language = "DMTF:CQL",
                                 const char* text = "SELECT * FROM CIM_AlertIndication")
{
    return WXNSmrPtr<IQueryStatement>(new Query(language, text));
}

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > Keys;

Keys keys() { return Keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >()); }

void addString(const Keys& k, const char* name, const std::string& value)
{
    k->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(WXNString(name), WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value.c_str()))), true)));
}

WXNSmrPtr<IWexaInstanceName> name(const char* cls, const Keys& k)
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        WXNString(cls), k, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString("srv"), WXNString("interop")))));
}

// A server subscription name; an absent part (nullptr) leaves its key out,
// so "" gives a reference to an end with an empty Name.
WXNSmrPtr<IWexaInstanceName> subscriptionName(const char* filter, const char* handler)
{
    Keys k = keys();
    const auto end = [&](const char* key, const char* cls, const char* endName) {
        Keys e = keys();
        addString(e, "CreationClassName", cls);
        addString(e, "Name", endName);
        k->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            WXNString(key), WXNSmrPtr<IWexaValue>(new CWexaValue(name(cls, e))), true)));
    };
    if (filter != nullptr)
        end("Filter", "CIM_IndicationFilter", filter);
    if (handler != nullptr)
        end("Handler", "CIM_ListenerDestinationCIMXML", handler);
    return name("CIM_IndicationSubscription", k);
}

std::string fullPath(const WXNSmrPtr<IWexaInstanceName>& n) { return n->toFullPathString().data(); }

std::string property(const WXNSmrPtr<IWexaObject>& object, const char* propertyName)
{
    const WXNSmrPtr<IWexaProperty> p = object->getPropertyByName(WXNString(propertyName), true);
    if (p.IsNull())
        return "<absent>";
    if (p->getValue().IsNull() || !p->getValue()->isAssigned())
        return "<null>";
    return p->getValue()->getAsString().data();
}

std::string text(const api::Instance& instance, const char* propertyName)
{
    const api::Property* p = instance.findProperty(propertyName);
    return p == nullptr ? "<absent>" : p->getValue().toString();
}

// One in-process session of the item provider for the whole program.
struct Items {
    Items()
    {
        const std::string I = "indtest/" + SESSION;
        settings.setProperty("*/" + SESSION + "provider.items.resource", oopptest::items::RESOURCE);
        settings.setProperty("*/" + SESSION + "provider.items.entry", oopptest::items::ENTRY);
        settings.setProperty(I + "providers", "items");
        settings.setProperty(I + "provider.items.count", "3");
        settings.setProperty(I + "provider.items.cachefile", std::string(::testing::TempDir()) + "/indtest.cache");
        session = api::Session::getSession("indtest:items", settings);
    }
    bio::Properties settings;
    api::SessionRef session;
};

Items& items()
{
    static Items* made = new Items();
    return *made;
}

class IndicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        serverLog().take();
        session = items().session;
        context = WXNSmrPtr<qumo::IProviderContext>(recorder = new Context());
        manager = IndicationRef(new Indication(session, context));
    }
    void TearDown() override
    {
        // The listener destinations hold the manager until a disable lets
        // the mirrored subscriptions go.
        manager->enable(false);
        manager = IndicationRef();
    }

    Indication::SubscriptionRef record(const WXNSmrPtr<IWexaInstanceName>& n)
    {
        std::string nameIn;
        return manager->getSubscription(n, nameIn);
    }
    api::InstanceRef end(const Indication::SubscriptionRef& r, const char* role)
    {
        return r->f_subscription->getProperty(role).getValue().getReference();
    }
    api::InstanceRef item(unsigned i)
    {
        return session->findInstance(std::string(oopptest::items::NAMESPACE) + ":" + oopptest::items::ITEM +
                                         ".Id=\"item" + std::to_string(i) + "\"",
                                     api::PropertySet::EMPTY);
    }
    // Raises alerts through the provider's own method: identifiers
    // prefix-1 .. prefix-count.
    void raise(const std::string& prefix, unsigned count = 1)
    {
        api::InstanceRef target = item(0);
        api::ParameterSet parameters;
        const api::MethodDef& method = target->getClass().getMethod("RaiseAlert", false);
        parameters.add(api::Parameter(method.getParameter("Count"), api::Value(count, api::Type::TYPE_UINT32)));
        parameters.add(api::Parameter(method.getParameter("Identifier"), api::Value(prefix, api::Type::TYPE_STRING)));
        target->invokeMethod("RaiseAlert", parameters);
    }
    std::vector<std::string> identifiers()
    {
        std::vector<std::string> out;
        for (const Context::Delivery& d : recorder->take())
            out.push_back(property(d.indication, "IndicationIdentifier"));
        return out;
    }

    api::SessionRef session;
    WXNSmrPtr<qumo::IProviderContext> context;
    Context* recorder = nullptr;
    IndicationRef manager;
};

TEST_F(IndicationTest, MirroredObjectsAreNamedFromTheSubscriptionsEnds)
{
    const std::string prefix = "TirsaProvider\\." + session->getConfigSessionId() + "\\.";
    struct Case {
        const char* filter;
        const char* handler;
        const char* language;
        const char* filterPart;
        const char* handlerPart;
        const char* languageSet;
        bool hasDestination;
    } cases[] = {
        {"f1", "h1", "DMTF:CQL", "f1", "h1", "DMTF:CQL", true},
        {"f2", "h2", "", "f2", "h2", "DMTF:CQL", true},
        {"f3", nullptr, "WQL", "f3", "Handler", "WQL", true},
        {"", "", "DMTF:CQL", "Filter", "Handler", "DMTF:CQL", true},
        {nullptr, "h5", "DMTF:CQL", "Filter", "h5", "DMTF:CQL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filterPart) + "/" + c.handlerPart);
        const WXNSmrPtr<IWexaInstanceName> n = subscriptionName(c.filter, c.handler);
        ASSERT_EQ(0, manager->subscribe(n, query(c.language, "SELECT * FROM CIM_AlertIndication")));
        const Indication::SubscriptionRef r = record(n);
        ASSERT_TRUE(r);
        EXPECT_EQ(Indication::Client, r->getSource());
        EXPECT_EQ(fullPath(n), r->f_subscriptionNameIn);
        EXPECT_EQ(c.hasDestination ? fullPath(n) : std::string(), r->f_destination);
        EXPECT_EQ(r->f_subscription->instanceName(), r->f_subscriptionNameOut);
        EXPECT_EQ("2", text(*r->f_subscription, "SubscriptionState"));
        const api::InstanceRef filter = end(r, "Filter");
        EXPECT_TRUE(std::regex_match(text(*filter, "Name"), std::regex(prefix + c.filterPart + "\\.[0-9]+")))
            << text(*filter, "Name");
        EXPECT_EQ(c.languageSet, text(*filter, "QueryLanguage"));
        EXPECT_EQ("SELECT * FROM CIM_AlertIndication", text(*filter, "Query"));
        EXPECT_EQ("true", text(*filter, "VantorIsExternallyControlled"));
        const api::InstanceRef handler = end(r, "Handler");
        EXPECT_TRUE(std::regex_match(text(*handler, "Name"), std::regex(prefix + c.handlerPart + "\\.[0-9]+")))
            << text(*handler, "Name");
    }
    EXPECT_EQ(5u, manager->namesIn().size());
    EXPECT_EQ(5u, manager->namesOut().size());
}

TEST_F(IndicationTest, SameNamesGetDistinctObjectsAndTheLaterRecordTakesTheNameIn)
{
    const WXNSmrPtr<IWexaInstanceName> n = subscriptionName("same", "same");
    ASSERT_EQ(0, manager->subscribe(n, query()));
    const Indication::SubscriptionRef first = record(n);
    ASSERT_EQ(0, manager->subscribe(subscriptionName("same", "same"), query()));
    const Indication::SubscriptionRef second = record(n);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(text(*end(first, "Filter"), "Name"), text(*end(second, "Filter"), "Name"));
    EXPECT_NE(text(*end(first, "Handler"), "Name"), text(*end(second, "Handler"), "Name"));
    EXPECT_NE(first->f_subscriptionNameOut, second->f_subscriptionNameOut);
    EXPECT_EQ(std::vector<std::string>{fullPath(n)}, manager->namesIn());
    EXPECT_EQ(2u, manager->namesOut().size());

    // Both are live and share the destination: an alert reaches the server
    // once.
    manager->enable(true);
    raise("twin");
    EXPECT_EQ(std::vector<std::string>{"twin-1"}, identifiers());

    // A disable forgets both and leaves neither enabled in the session.
    manager->enable(false);
    EXPECT_EQ("4", text(*first->f_subscription, "SubscriptionState"));
    EXPECT_EQ("4", text(*second->f_subscription, "SubscriptionState"));
    manager->enable(true);
    raise("after");
    EXPECT_EQ(std::vector<std::string>(), identifiers());
}

TEST_F(IndicationTest, UnsubscribeFindsTheNameInWithoutRegardToCaseAndLogsWhatItDoesNotFind)
{
    const WXNSmrPtr<IWexaInstanceName> n = subscriptionName("cased", "cased");
    ASSERT_EQ(0, manager->subscribe(n, query()));
    const Indication::SubscriptionRef r = record(n);
    ASSERT_TRUE(r);

    // The same path with every letter upper-cased names the same record.
    Keys k = keys();
    {
        Keys e = keys();
        addString(e, "CreationClassName", "CIM_INDICATIONFILTER");
        addString(e, "NAME", "CASED");
        k->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            WXNString("FILTER"), WXNSmrPtr<IWexaValue>(new CWexaValue(name("CIM_INDICATIONFILTER", e))), true)));
        Keys h = keys();
        addString(h, "CreationClassName", "CIM_LISTENERDESTINATIONCIMXML");
        addString(h, "NAME", "CASED");
        k->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            WXNString("HANDLER"), WXNSmrPtr<IWexaValue>(new CWexaValue(name("CIM_LISTENERDESTINATIONCIMXML", h))), true)));
    }
    WXNSmrPtr<IWexaInstanceName> upper = name("CIM_INDICATIONSUBSCRIPTION", k);
    upper = WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        WXNString("CIM_INDICATIONSUBSCRIPTION"), k,
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString("SRV"), WXNString("INTEROP")))));
    ASSERT_NE(fullPath(n), fullPath(upper));
    EXPECT_EQ(0, manager->unsubscribe(upper, query()));
    EXPECT_EQ("4", text(*r->f_subscription, "SubscriptionState"));
    EXPECT_EQ(std::vector<std::string>(), manager->namesIn());
    EXPECT_EQ(std::vector<std::string>(), manager->namesOut());
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());

    // Gone now; a name with a control byte reaches the log escaped.
    EXPECT_EQ(6, manager->unsubscribe(n, query()));
    const WXNSmrPtr<IWexaInstanceName> odd = subscriptionName("line\nbreak", "h");
    EXPECT_EQ(6, manager->unsubscribe(odd, query()));
    std::string escaped = fullPath(odd);
    escaped.replace(escaped.find('\n'), 1, "\\x0A");
    EXPECT_EQ((std::vector<std::string>{
                  "3|No subscription found while unsubscribing. details: " + fullPath(n),
                  "3|No subscription found while unsubscribing. details: " + escaped,
              }),
              serverLog().take());
}

TEST_F(IndicationTest, EnableAndDisable)
{
    EXPECT_EQ(4, manager->state());
    // Mirroring works while disabled and gives enabled subscriptions.
    const WXNSmrPtr<IWexaInstanceName> a = subscriptionName("a", "a");
    ASSERT_EQ(0, manager->subscribe(a, query()));
    const Indication::SubscriptionRef r = record(a);
    EXPECT_EQ("2", text(*r->f_subscription, "SubscriptionState"));
    // Nothing is delivered while the manager is disabled.
    raise("off");
    EXPECT_EQ(std::vector<std::string>(), identifiers());

    struct Step {
        bool flag;
        uint16_t state;
        size_t records;
        const char* subscriptionState;
    } steps[] = {
        {false, 4, 1, "2"},  // already disabled: nothing changes
        {true, 2, 1, "2"},
        {true, 2, 1, "2"},  // already enabled
        {false, 4, 0, "4"},
        {true, 2, 0, "4"},  // re-enabling brings nothing back
    };
    for (const Step& s : steps) {
        EXPECT_EQ(0, manager->enable(s.flag));
        EXPECT_EQ(s.state, manager->state());
        EXPECT_EQ(s.records, manager->namesIn().size());
        EXPECT_EQ(s.records, manager->namesOut().size());
        EXPECT_EQ(s.subscriptionState, text(*r->f_subscription, "SubscriptionState"));
    }
    // The forgotten subscription is not found any more.
    EXPECT_EQ(6, manager->unsubscribe(a, query()));
    raise("on");
    EXPECT_EQ(std::vector<std::string>(), identifiers());
}

TEST_F(IndicationTest, AlertsReachTheServerOncePerDestination)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> one = subscriptionName("one", "h");
    const WXNSmrPtr<IWexaInstanceName> two = subscriptionName("two", "h");
    ASSERT_EQ(0, manager->subscribe(one, query()));
    raise("x", 2);
    const std::vector<Context::Delivery> got = recorder->take();
    ASSERT_EQ(2u, got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(oopptest::items::NAMESPACE, got[i].ns);
        EXPECT_EQ("x-" + std::to_string(i + 1), property(got[i].indication, "IndicationIdentifier"));
        EXPECT_EQ("alert from item0", property(got[i].indication, "Message"));
    }
    EXPECT_EQ((std::vector<std::string>{"x-1." + fullPath(one), "x-2." + fullPath(one)}), manager->historyKeys());

    // A repeat is dropped; a second destination gets its own copy.
    ASSERT_EQ(0, manager->subscribe(two, query()));
    raise("x", 1);
    EXPECT_EQ(std::vector<std::string>{"x-1"}, identifiers());
    // Without a filter key there is no destination and no suppression.
    ASSERT_EQ(0, manager->subscribe(subscriptionName(nullptr, "h"), query()));
    raise("x", 1);
    EXPECT_EQ(std::vector<std::string>{"x-1"}, identifiers());
    ASSERT_EQ(0, manager->unsubscribe(subscriptionName(nullptr, "h"), query()));

    // Deactivated: its alerts stop.
    ASSERT_EQ(0, manager->unsubscribe(two, query()));
    ASSERT_EQ(0, manager->unsubscribe(one, query()));
    raise("y", 1);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
}

TEST_F(IndicationTest, TheHistoryHoldsSixtyFourKeysAndARepeatRefreshesItsKey)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> n = subscriptionName("hist", "h");
    ASSERT_EQ(0, manager->subscribe(n, query()));
    const std::string tail = "." + fullPath(n);
    raise("a", 1);  // a-1
    raise("b", 10);  // b-1 .. b-10
    raise("a", 1);  // a repeat: moves behind b-10
    ASSERT_EQ(11u, identifiers().size());
    std::vector<std::string> keys = manager->historyKeys();
    ASSERT_EQ(11u, keys.size());
    EXPECT_EQ("b-1" + tail, keys.front());
    EXPECT_EQ("a-1" + tail, keys.back());

    // 53 more fill the history to 64, then b-1 .. b-10 are evicted first.
    raise("c", 53);
    EXPECT_EQ(53u, identifiers().size());
    EXPECT_EQ(64u, manager->historyKeys().size());
    raise("d", 10);
    EXPECT_EQ(10u, identifiers().size());
    keys = manager->historyKeys();
    ASSERT_EQ(64u, keys.size());
    EXPECT_EQ("a-1" + tail, keys.front());
    // A repeat of the oldest key saves it: the next new key evicts the one
    // behind it.
    raise("a", 1);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
    keys = manager->historyKeys();
    EXPECT_EQ("c-1" + tail, keys.front());
    EXPECT_EQ("a-1" + tail, keys.back());
    raise("b", 1);  // evicted before: delivered again
    EXPECT_EQ(std::vector<std::string>{"b-1"}, identifiers());
    keys = manager->historyKeys();
    ASSERT_EQ(64u, keys.size());
    EXPECT_EQ("c-2" + tail, keys.front());
    raise("a", 1);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
}

// A subscription the manager has no record of, in state Enabled: its
// indications go to the server unsuppressed.
TEST_F(IndicationTest, UnrecordedSubscriptionsDeliverWithoutSuppression)
{
    manager->enable(true);
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    api::InstanceRef filter = factory->createFilter("bare", "SELECT * FROM CIM_AlertIndication", "DMTF:CQL", false);
    api::InstanceRef dest = factory->createListenerDestination("bare", api::ind::IndicationReceiverRef(manager.get()));
    api::InstanceRef sub = factory->createSubscription(filter, dest);
    sub->setProperty("SubscriptionState", api::Value(uint16_t(2), api::Type::TYPE_UINT16));
    raise("bare", 1);
    raise("bare", 1);
    EXPECT_EQ((std::vector<std::string>{"bare-1", "bare-1"}), identifiers());
    sub->setProperty("SubscriptionState", api::Value(uint16_t(4), api::Type::TYPE_UINT16));
    raise("bare", 1);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
}

TEST_F(IndicationTest, ModelPathsOfAlertsAndInstanceIndications)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> n = subscriptionName(nullptr, "paths");
    ASSERT_EQ(0, manager->subscribe(n, query("DMTF:CQL", "")));
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    const api::InstanceRef source = item(1);
    const std::string itemPath = "//testhost/root/oopptest:TEST_OoppItem.Id=\"item1\"";
    const auto send = [](const api::InstanceRef& indication) {
        dynamic_cast<api::base::IndicationOps&>(*indication).send();
    };
    const auto alert = [&](const char* id, int format) {
        const api::ClassDef& cls = factory->createAlert(api::PropertySet())->getClass();
        api::PropertySet props;
        props.add(api::Property(cls.getProperty("IndicationIdentifier", false), api::Value(id, api::Type::TYPE_STRING)));
        props.add(api::Property(cls.getProperty("AlertingManagedElement", false),
                                api::Value(source->instanceName(), api::Type::TYPE_STRING)));
        props.add(api::Property(cls.getProperty("AlertingElementFormat", false),
                                api::Value(uint16_t(format), api::Type::TYPE_UINT16)));
        send(factory->createAlert(props));
    };
    alert("fmt2", 2);
    alert("fmt1", 1);
    send(factory->createInstCreation(source));

    const std::vector<Context::Delivery> got = recorder->take();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(itemPath, property(got[0].indication, "AlertingManagedElement"));
    EXPECT_EQ(source->instanceName(), property(got[1].indication, "AlertingManagedElement"));
    EXPECT_EQ("<absent>", property(got[0].indication, "SourceInstanceModelPath"));
    EXPECT_EQ(itemPath, property(got[2].indication, "SourceInstanceModelPath"));
    for (const Context::Delivery& d : got)
        EXPECT_EQ(oopptest::items::NAMESPACE, d.ns);
}

TEST(IndicationNamespaceTest, TheInternalNamespaceIsReplacedByOneTheSessionServes)
{
    struct Case {
        const char* classNamespace;
        std::vector<std::string> session;
        const char* delivered;
    } cases[] = {
        {"root/oopptest", {"root/vantor", "root/other"}, "root/oopptest"},
        {"root/vantor", {"root/vantor", "root/other"}, "root/other"},
        {"root/vantor", {"root/other", "root/vantor"}, "root/other"},
        {"root/vantor", {"root/vantor"}, "root/vantor"},
        {"root/vantor", {}, "root/vantor"},
        {"root/vantor", {"root/vantor", "root/a", "root/b"}, "root/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.delivered, Indication::originatingNamespace(c.classNamespace, c.session)) << c.classNamespace;
}

// Legacy records, made through the mirroring form: their indications go to
// the observers, never to the server.
class Observer : public IWexaSubscriber {
public:
    explicit Observer(std::vector<std::string>& seen, bool fails = false) : seen(seen), fails(fails) {}
    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        if (fails)
            throw std::runtime_error("observer down");
        std::string changed;
        if (!indication->getChangedProperties().IsNull())
            changed = std::to_string(indication->getChangedProperties()->entries());
        seen.push_back(std::to_string(indication->getIndicationType()) + "/" +
                       std::to_string(indication->getIndicationIntent()) + "/" +
                       indication->getObject()->getClassName().data() + "/" + changed);
        return true;
    }

private:
    std::vector<std::string>& seen;
    bool fails;
};

TEST_F(IndicationTest, ObserverRecordsNotifyTheirSubscribers)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> n = subscriptionName("legacy", "IndicationHandler");
    const Indication::SubscriptionRef r =
        manager->subscribe(n, WXNString("DMTF:CQL"), WXNString(""), fullPath(n), Indication::Provider);
    EXPECT_EQ("false", text(*end(r, "Filter"), "VantorIsExternallyControlled"));
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    const auto send = [](const api::InstanceRef& indication) {
        dynamic_cast<api::base::IndicationOps&>(*indication).send();
    };
    const std::string subscriptionText = [&] {
        std::ostringstream os;
        os << *r->f_subscription;
        return os.str();
    }();

    // No observers yet.
    send(factory->createInstCreation(item(2)));
    EXPECT_EQ(std::vector<std::string>{"1|No subscribers were found while trying to reroute indication to "
                                       "providers: details: " + subscriptionText},
              serverLog().take());

    std::vector<std::string> seen;
    *r += WXNSmrPtr<IWexaSubscriber>(new Observer(seen, true));
    *r += WXNSmrPtr<IWexaSubscriber>(new Observer(seen));
    send(factory->createInstCreation(item(2)));
    send(factory->createInstDeletion(item(2)));
    raise("legacy", 1);
    EXPECT_EQ((std::vector<std::string>{"8/1/VANTOR_InstCreation/0", "16/1/VANTOR_InstDeletion/0"}), seen);
    const std::vector<std::string> lines = serverLog().take();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("1|An error occurred while trying to execute a provider callback. details: " + subscriptionText, lines[0]);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ("1|Cannot determine the type of indication that needs to be sent back to a provider based on the "
              "type of the indication class: VANTOR_AlertIndication details: " + subscriptionText,
              lines[2]);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
}

TEST_F(IndicationTest, ObserverRegistrationIsNotSupportedYet)
{
    for (bool registering : {true, false}) {
        try {
            if (registering)
                manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), WXNSmrPtr<IWexaSubscriber>(),
                                   IWexaIndication::IndicationCreation, WXNSmrPtr<IWexaSubscriptionFilter>());
            else
                manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), WXNSmrPtr<IWexaSubscriber>(),
                                     IWexaIndication::IndicationCreation, WXNSmrPtr<IWexaSubscriptionFilter>());
            ADD_FAILURE() << "no exception";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(7, e.getCode());
            EXPECT_NE(std::string::npos, std::string(e.getMessage().data()).find("not supported"))
                << e.getMessage().data();
        }
    }
}

}  // namespace
