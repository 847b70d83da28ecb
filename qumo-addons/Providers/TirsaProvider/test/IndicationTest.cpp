// The bridge's indication manager over a real object-layer session of the
// out-of-process test provider opened in this process: mirrored
// subscriptions and their names, enable and disable, deactivation,
// duplicate suppression with its bounded history, model paths, the
// namespace of delivery, the observer records and the legacy observer
// registrations mapped onto them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include <condition_variable>
#include <memory>
#include <thread>
#include <mutex>
#include <sstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IManager.h"
#include "IProviderContext.h"
#include "ISMISSubscriptionManager.h"
#include "IWexaSubscriptionFilter.h"
#include "IQueryStatement.h"
#include "IWexaObject.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "OoppItemProvider.h"
#include "ProviderTestLog.h"
#include "TestQuery.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "CWexaIndication.h"
#include "manager/Indication.h"
#include "translator/Exception.h"
#include "translator/Indication.h"
#include "translator/Instance.h"
#include "translator/Namespace.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bio = com::vantor::pelk::bexl::io;
using qumo::provider::tirsa::manager::Indication;
using qumo::provider::tirsa::manager::IndicationRef;

const std::string SESSION = "com.vantor.pelk.tirsa.api.Session.";

using tirsaprovtest::serverLog;

// The server side: what reached deliverIndication, in order.
class Context : public qumo::IProviderContext {
public:
    struct Delivery {
        std::string ns;
        WXNSmrPtr<IWexaObject> indication;
    };
    void deliverIndication(const WXNString& ns, const WXNSmrPtr<IWexaObject>& indication) override
    {
        deliverIndications(qumo::RaisedIndications{qumo::RaisedIndication{ns, indication}});
    }
    void deliverIndications(const qumo::RaisedIndications& indications) override
    {
        std::unique_lock<std::mutex> guard(lock);
        // A server whose queues are full takes nothing until let go.
        offered += indications.size();
        changed.notify_all();
        changed.wait(guard, [this] { return !held; });
        if (failing > 0) {
            --failing;
            throw std::runtime_error("the intake cannot take them now");
        }
        for (const qumo::RaisedIndication& r : indications)
            got.push_back({r.originatingNamespace.data(), r.indication});
        handOffs.push_back(indications.size());
    }
    // How many each hand-off held, in order.
    std::vector<size_t> takeHandOffs()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<size_t> out;
        out.swap(handOffs);
        return out;
    }
    void hold(bool on)
    {
        std::lock_guard<std::mutex> guard(lock);
        held = on;
        changed.notify_all();
    }
    // The next hand-offs fail, taking nothing.
    void fail(unsigned count)
    {
        std::lock_guard<std::mutex> guard(lock);
        failing = count;
    }
    // Waits until the server was offered n indications in all.
    bool offeredAtLeast(size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return offered >= n; });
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
    std::condition_variable changed;
    bool held = false;
    unsigned failing = 0;
    size_t offered = 0;
    std::vector<Delivery> got;
    std::vector<size_t> handOffs;
};

using tirsaprovtest::Query;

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

// A text as the server log holds it: control bytes escaped, and every '%'
// doubled by the log for its destinations.
std::string logged(const std::string& text)
{
    std::string out;
    for (char c : com::vantor::pelk::bexl::type::StringOps::escapeControls(text)) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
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
    const api::FoundProperty p = instance.findProperty(propertyName);
    return p == nullptr ? "<absent>" : p->getValue().toString();
}

// A directory of the program's own: two runs at once must not share the
// items' cache file, which a session holds locked.
std::string privateDir()
{
    static const std::string dir = [] {
        std::string pattern = std::string(::testing::TempDir()) + "/indtestXXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = ::mkdtemp(buffer.data());
        if (made == nullptr) {
            throw std::runtime_error("cannot make a directory under " + std::string(::testing::TempDir()));
        }
        const std::string d = made;
        // The session is never ended (it outlives the tests), so the cache is
        // removed at exit.
        static const std::string removed = d;
        std::atexit([] {
            ::unlink((removed + "/indtest.cache").c_str());
            ::rmdir(removed.c_str());
        });
        return d;
    }();
    return dir;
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
        settings.setProperty(I + "provider.items.cachefile", privateDir() + "/indtest.cache");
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
        qumo::provider::tirsa::translator::C::Namespace::setDefaultHost(WXNString("testhost"));
        session = items().session;
        context = WXNSmrPtr<qumo::IProviderContext>(recorder = new Context());
        manager = IndicationRef(new Indication(session, context));
    }
    void TearDown() override
    {
        // The listener destinations hold the manager until a disable lets
        // the mirrored subscriptions go.
        manager->shutdown();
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
        const api::ClassDef* cls = session->findClass(oopptest::items::ITEM, true);
        EXPECT_NE(nullptr, cls);
        api::Session::InstanceIteratorRef all = session->getInstances(*cls, api::PropertySet::EMPTY);
        while (all->hasNext()) {
            api::InstanceRef one = all->next();
            if (text(*one, "Id") == "item" + std::to_string(i))
                return one;
        }
        ADD_FAILURE() << "no item" << i;
        return api::InstanceRef();
    }
    // Raises alerts through the provider's own method: identifiers
    // prefix-1 .. prefix-count.
    // A batch given: handed over that many at a time.
    void raise(const std::string& prefix, unsigned count = 1, unsigned batch = 0)
    {
        api::InstanceRef target = item(0);
        api::ParameterSet parameters;
        const api::MethodDef& method = target->getClass().getMethod("RaiseAlert", false);
        parameters.add(api::Parameter(method.getParameter("Count"), api::Value(count, api::Type::TYPE_UINT32)));
        parameters.add(api::Parameter(method.getParameter("Identifier"), api::Value(prefix, api::Type::TYPE_STRING)));
        parameters.add(api::Parameter(method.getParameter("Batch"), api::Value(batch, api::Type::TYPE_UINT32)));
        target->invokeMethod("RaiseAlert", parameters);
    }
    // Hands the manager an alert for the record's subscription, as the
    // object layer's queue does.
    void offer(const std::string& id, const Indication::SubscriptionRef& r)
    {
        const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
        const api::ClassDef& cls = factory->createAlert(api::PropertySet())->getClass();
        api::PropertySet props;
        props.add(api::Property(cls.getProperty("IndicationIdentifier", false), api::Value(id, api::Type::TYPE_STRING)));
        manager->receive(api::ConstInstanceRef(factory->createAlert(props)), api::InstanceRef(r->f_subscription));
    }
    void offer(const std::string& prefix, unsigned count, const Indication::SubscriptionRef& r)
    {
        for (unsigned i = 1; i <= count; ++i)
            offer(prefix + "-" + std::to_string(i), r);
    }
    std::vector<std::string> identifiers()
    {
        std::vector<std::string> out;
        manager->flush();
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
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());

    // A disable delivers nothing and keeps both, so that what still
    // arrives is counted; an enable tells the count and delivers again.
    manager->enable(false);
    EXPECT_EQ("2", text(*first->f_subscription, "SubscriptionState"));
    EXPECT_EQ("2", text(*second->f_subscription, "SubscriptionState"));
    raise("while-off");
    EXPECT_EQ(std::vector<std::string>(), identifiers());
    manager->enable(true);
    EXPECT_EQ(std::vector<std::string>{"2|1 indications arrived while indications were disabled and were not "
                                       "delivered"},
              serverLog().take());
    raise("after");
    EXPECT_EQ(std::vector<std::string>{"after-1"}, identifiers());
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
    ASSERT_NE(std::string::npos, escaped.find('\n'));
    escaped.replace(escaped.find('\n'), 1, "\\x0A");
    EXPECT_EQ((std::vector<std::string>{
                  "3|No subscription found while unsubscribing. details: " + logged(fullPath(n)),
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
        {false, 4, 1, "2"},  // kept, so that what arrives is counted
        {true, 2, 1, "2"},   // and delivered again
    };
    for (const Step& s : steps) {
        EXPECT_EQ(0, manager->enable(s.flag));
        EXPECT_EQ(s.state, manager->state());
        EXPECT_EQ(s.records, manager->namesIn().size());
        EXPECT_EQ(s.records, manager->namesOut().size());
        EXPECT_EQ(s.subscriptionState, text(*r->f_subscription, "SubscriptionState"));
    }
    // The alert raised before the first enable was counted, and told then.
    EXPECT_EQ(std::vector<std::string>{"2|1 indications arrived while indications were disabled and were not "
                                       "delivered"},
              serverLog().take());
    raise("on");
    EXPECT_EQ(std::vector<std::string>{"on-1"}, identifiers());
    EXPECT_EQ(0, manager->unsubscribe(a, query()));
    raise("gone");
    EXPECT_EQ(std::vector<std::string>(), identifiers());

    // Mirrored while disabled: a disable leaves it alone, the plug-in's
    // shutdown does not, and tells what arrived meanwhile.
    manager->enable(false);
    const WXNSmrPtr<IWexaInstanceName> b = subscriptionName("b", "b");
    ASSERT_EQ(0, manager->subscribe(b, query()));
    const Indication::SubscriptionRef late = record(b);
    EXPECT_EQ(0, manager->enable(false));
    EXPECT_EQ("2", text(*late->f_subscription, "SubscriptionState"));
    raise("late", 3);
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
    manager->shutdown();
    EXPECT_EQ(4, manager->state());
    EXPECT_EQ("4", text(*late->f_subscription, "SubscriptionState"));
    EXPECT_EQ(std::vector<std::string>(), manager->namesIn());
    EXPECT_EQ(std::vector<std::string>(), manager->namesOut());
    EXPECT_EQ(std::vector<std::string>{"2|3 indications arrived while indications were disabled and were not "
                                       "delivered"},
              serverLog().take());
    EXPECT_EQ(std::vector<std::string>(), identifiers());
}

// Through the provider's own method and the object layer's queue: the
// server is handed each alert once (the queue hands an alert to one
// externally controlled subscription only; the server does the matching).
TEST_F(IndicationTest, RaisedAlertsReachTheServerUntilTheSubscriptionIsDeactivated)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> one = subscriptionName("one", "h");
    ASSERT_EQ(0, manager->subscribe(one, query()));
    raise("x", 2);
    manager->flush();
    const std::vector<Context::Delivery> got = recorder->take();
    ASSERT_EQ(2u, got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(oopptest::items::NAMESPACE, got[i].ns);
        EXPECT_EQ("TIRSA_AlertIndication", std::string(got[i].indication->getClassName().data()));
        EXPECT_EQ("x-" + std::to_string(i + 1), property(got[i].indication, "IndicationIdentifier"));
        EXPECT_EQ("alert from item0", property(got[i].indication, "Message"));
    }
    EXPECT_EQ((std::vector<std::string>{"x-1." + fullPath(one), "x-2." + fullPath(one)}), manager->historyKeys());
    raise("x", 1);  // a repeat
    EXPECT_EQ(std::vector<std::string>(), identifiers());

    ASSERT_EQ(0, manager->unsubscribe(one, query()));
    raise("y", 1);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
}

TEST_F(IndicationTest, TheSenderOnlyPutsIndicationsInLineAndTheServerGetsEachInOrderOnce)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> one = subscriptionName("one", "h");
    ASSERT_EQ(0, manager->subscribe(one, query()));
    // The server takes nothing: the sender is back all the same, with the
    // first indication offered and the others waiting.
    recorder->hold(true);
    std::mutex lock;
    std::condition_variable done;
    bool sent = false;
    std::thread sender([&] {
        offer("held", 50, record(one));
        std::lock_guard<std::mutex> guard(lock);
        sent = true;
        done.notify_all();
    });
    bool back;
    {
        std::unique_lock<std::mutex> guard(lock);
        back = done.wait_for(guard, std::chrono::seconds(30), [&] { return sent; });
    }
    EXPECT_TRUE(back) << "the sender waited for the server";
    EXPECT_TRUE(recorder->offeredAtLeast(1));
    recorder->hold(false);
    sender.join();
    std::vector<std::string> expected;
    for (int i = 1; i <= 50; ++i)
        expected.push_back("held-" + std::to_string(i));
    EXPECT_EQ(expected, identifiers());
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
}

std::vector<std::string> numbered(const std::string& prefix, unsigned from, unsigned to)
{
    std::vector<std::string> out;
    for (unsigned i = from; i <= to; ++i)
        out.push_back(prefix + "-" + std::to_string(i));
    return out;
}

// What one change raised reaches the server in one hand-off, however many
// it holds; what is raised alone, one by one.
TEST_F(IndicationTest, WhatIsRaisedTogetherReachesTheServerInOneHandOff)
{
    manager->enable(true);
    ASSERT_EQ(0, manager->subscribe(subscriptionName("one", "h"), query()));
    raise("batch", 5, 5);
    EXPECT_EQ(numbered("batch", 1, 5), identifiers());
    EXPECT_EQ(std::vector<size_t>{5}, recorder->takeHandOffs());
    // Past what the line holds: it waits for the line, and goes whole.
    raise("large", 600, 600);
    raise("alone", 2);
    std::vector<std::string> expected = numbered("large", 1, 600);
    for (const std::string& id : numbered("alone", 1, 2))
        expected.push_back(id);
    EXPECT_EQ(expected, identifiers());
    EXPECT_EQ((std::vector<size_t>{600, 1, 1}), recorder->takeHandOffs());
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
}

// What a sender learns of its batches, each through its share, the
// shares on one line: the outcome's name and the identifiers dropped.
class Told {
public:
    api::ind::HandOffRef share()
    {
        return api::ind::HandOffRef(new api::ind::HandOff(
            [this](const api::ind::HandOff::Settled& settled) {
                std::lock_guard<std::mutex> guard(lock);
                std::string line = api::ind::HandOff::nameOf(settled.outcome);
                for (const std::string& id : settled.dropped)
                    line += " " + id;
                told.push_back(line);
            },
            line));
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> guard(lock);
        return told;
    }

private:
    std::mutex lock;
    std::vector<std::string> told;
    const std::shared_ptr<api::ind::HandOff::Line> line = std::make_shared<api::ind::HandOff::Line>();
};

// The outcome of each batch a sender hands over with its share: an
// indication that cannot be converted for the server is dropped and told
// by name, the rest delivered; a batch the server does not take is to be
// retried, and so is the next of the sender's line, which is then not
// handed to the server at all, so that the retry keeps the order; a batch
// while indications are disabled is to be retried too.
TEST_F(IndicationTest, EachBatchOfASenderIsToldWhatBecameOfIt)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> one = subscriptionName("one", "h");
    ASSERT_EQ(0, manager->subscribe(one, query("DMTF:CQL", "SELECT * FROM CIM_Indication")));
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    const api::ClassDef& cls = factory->createAlert(api::PropertySet())->getClass();
    const auto alert = [&](const std::string& id, const char* element) {
        api::PropertySet props;
        props.add(api::Property(cls.getProperty("IndicationIdentifier", false), api::Value(id, api::Type::TYPE_STRING)));
        if (element != nullptr) {
            props.add(api::Property(cls.getProperty("AlertingManagedElement", false),
                                    api::Value(std::string(element), api::Type::TYPE_STRING)));
            props.add(api::Property(cls.getProperty("AlertingElementFormat", false),
                                    api::Value(uint16_t(2), api::Type::TYPE_UINT16)));
        }
        return api::ConstInstanceRef(factory->createAlert(props));
    };
    const api::InstanceRef subscription(record(one)->f_subscription);
    Told told;
    // One that names no instance where a path is due cannot be converted.
    manager->receiveAll({alert("ok-1", nullptr), alert("bad-1", "no path at all"), alert("ok-2", nullptr)},
                        subscription, told.share());
    EXPECT_EQ((std::vector<std::string>{"ok-1", "ok-2"}), identifiers());
    EXPECT_EQ(std::vector<std::string>{"dropped bad-1"}, told.all());
    const std::vector<std::string> logged = serverLog().take();
    ASSERT_EQ(1u, logged.size()) << ::testing::PrintToString(logged);
    EXPECT_NE(std::string::npos, logged[0].find("an indication could not be converted and is dropped: ")) << logged[0];

    Told refused;
    recorder->fail(1);
    recorder->hold(true);
    manager->receiveAll({alert("first-1", nullptr)}, subscription, refused.share());
    ASSERT_TRUE(recorder->offeredAtLeast(3));
    manager->receiveAll({alert("second-1", nullptr)}, subscription, refused.share());
    recorder->hold(false);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
    EXPECT_EQ((std::vector<std::string>{"retry later", "retry later"}), refused.all());
    serverLog().take();

    Told disabled;
    manager->enable(false);
    manager->receiveAll({alert("off-1", nullptr)}, subscription, disabled.share());
    manager->enable(true);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
    EXPECT_EQ(std::vector<std::string>{"retry later"}, disabled.all());
}

TEST_F(IndicationTest, RepeatsAreDroppedPerDestination)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> one = subscriptionName("one", "h");
    const WXNSmrPtr<IWexaInstanceName> two = subscriptionName("two", "h");
    const WXNSmrPtr<IWexaInstanceName> bare = subscriptionName(nullptr, "h");
    ASSERT_EQ(0, manager->subscribe(one, query()));
    ASSERT_EQ(0, manager->subscribe(two, query()));
    ASSERT_EQ(0, manager->subscribe(bare, query()));
    const WXNSmrPtr<IWexaInstanceName> legacy = subscriptionName("legacy", "IndicationHandler");
    const Indication::SubscriptionRef observed =
        manager->subscribe(legacy, WXNString("DMTF:CQL"), WXNString("SELECT * FROM CIM_AlertIndication"),
                           fullPath(legacy), Indication::Provider);
    struct Case {
        const char* id;
        Indication::SubscriptionRef r;
        bool delivered;
    } cases[] = {
        {"a", record(one), true},
        {"a", record(one), false},
        {"a", record(two), true},  // another destination
        {"a", record(two), false},
        {"a", record(bare), true},  // no destination: never suppressed
        {"a", record(bare), true},
        {"b", record(one), true},
    };
    for (const Case& c : cases) {
        offer(c.id, c.r);
        EXPECT_EQ(c.delivered ? std::vector<std::string>{c.id} : std::vector<std::string>(), identifiers())
            << c.id << " " << c.r->f_subscriptionNameIn;
    }
    EXPECT_EQ((std::vector<std::string>{"a." + fullPath(one), "a." + fullPath(two), "b." + fullPath(one)}),
              manager->historyKeys());
    // Observer records are not suppressed either (and go to no server).
    offer("a", observed);
    offer("a", observed);
    EXPECT_EQ(3u, manager->historyKeys().size());

    EXPECT_EQ(2u, serverLog().take().size());  // no observers on the record

    // A subscription without "SubscriptionState" ends in the guard.
    manager->receive(api::ConstInstanceRef(api::ind::getIndicationFactory(session)->createAlert(api::PropertySet())),
                     item(0));
    EXPECT_EQ(std::vector<std::string>(), identifiers());
    EXPECT_EQ(std::vector<std::string>{"1|unknown exception at: receive"}, serverLog().take());
}

TEST_F(IndicationTest, TheHistoryHoldsSixtyFourKeysAndARepeatRefreshesItsKey)
{
    manager->enable(true);
    const WXNSmrPtr<IWexaInstanceName> n = subscriptionName("hist", "h");
    ASSERT_EQ(0, manager->subscribe(n, query()));
    const Indication::SubscriptionRef r = record(n);
    const std::string tail = "." + fullPath(n);
    offer("a", 1, r);  // a-1
    offer("b", 10, r);  // b-1 .. b-10
    offer("a", 1, r);  // a repeat: moves behind b-10
    ASSERT_EQ(11u, identifiers().size());
    std::vector<std::string> keys = manager->historyKeys();
    ASSERT_EQ(11u, keys.size());
    EXPECT_EQ("b-1" + tail, keys.front());
    EXPECT_EQ("a-1" + tail, keys.back());

    // 53 more fill the history to 64; then b-1 .. b-10 are evicted first.
    offer("c", 53, r);
    EXPECT_EQ(53u, identifiers().size());
    EXPECT_EQ(64u, manager->historyKeys().size());
    offer("d", 10, r);
    EXPECT_EQ(10u, identifiers().size());
    keys = manager->historyKeys();
    ASSERT_EQ(64u, keys.size());
    EXPECT_EQ("a-1" + tail, keys.front());
    // A repeat of the oldest key saves it: the next new key evicts the one
    // behind it.
    offer("a", 1, r);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
    keys = manager->historyKeys();
    EXPECT_EQ("c-1" + tail, keys.front());
    EXPECT_EQ("a-1" + tail, keys.back());
    offer("b", 1, r);  // evicted before: delivered again
    EXPECT_EQ(std::vector<std::string>{"b-1"}, identifiers());
    keys = manager->historyKeys();
    ASSERT_EQ(64u, keys.size());
    EXPECT_EQ("c-2" + tail, keys.front());
    offer("a", 1, r);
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
    ASSERT_EQ(0, manager->subscribe(n, query("DMTF:CQL", "SELECT * FROM CIM_Indication")));
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    const api::InstanceRef source = item(1);
    // The server writes class names in lower case.
    const std::string itemPath = "//testhost/root/oopptest:test_ooppitem.Id=\"item1\"";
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

    manager->flush();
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
        manager->subscribe(n, WXNString("DMTF:CQL"), WXNString("SELECT * FROM CIM_Indication"), fullPath(n), Indication::Provider);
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
                                       "providers: details: " + logged(subscriptionText)},
              serverLog().take());

    std::vector<std::string> seen;
    *r += WXNSmrPtr<IWexaSubscriber>(new Observer(seen, true));
    *r += WXNSmrPtr<IWexaSubscriber>(new Observer(seen));
    send(factory->createInstCreation(item(2)));
    send(factory->createInstDeletion(item(2)));
    raise("legacy", 1);
    EXPECT_EQ((std::vector<std::string>{"8/1/TIRSA_InstCreation/0", "16/1/TIRSA_InstDeletion/0"}), seen);
    const std::vector<std::string> lines = serverLog().take();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("1|An error occurred while trying to execute a provider callback. details: " + logged(subscriptionText), lines[0]);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ("1|Cannot determine the type of indication that needs to be sent back to a provider based on the "
              "type of the indication class: TIRSA_AlertIndication details: " + logged(subscriptionText),
              lines[2]);
    EXPECT_EQ(std::vector<std::string>(), identifiers());
}

// A property-name filter whose list is exactly the given entries (null:
// no list at all), empty and repeated entries included.
class ListFilter : public IWexaSubscriptionFilter {
public:
    explicit ListFilter(const std::vector<std::string>* entries)
    {
        if (entries == nullptr)
            return;
        list = WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());
        for (const std::string& e : *entries)
            list->append(WXNString(e.c_str()));
    }
    WXNSmrPtr<WXNValSlist<WXNString> > getFilterList() override { return list; }

private:
    WXNSmrPtr<WXNValSlist<WXNString> > list;
};

WXNSmrPtr<IWexaSubscriptionFilter> filterOf(const std::vector<std::string>& entries)
{
    return WXNSmrPtr<IWexaSubscriptionFilter>(new ListFilter(&entries));
}

// An instance name as class{key=value,...}@host/namespace, references
// written the same way.
std::string describe(const WXNSmrPtr<IWexaInstanceName>& n)
{
    std::string out = std::string(n->getClassname().data()) + "{";
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*n->getKeyProperties());
    bool first = true;
    while (it()) {
        const WXNSmrPtr<IWexaValue> v = it.key()->getValue();
        const std::string key = it.key()->getName().data();
        const bool reference = key == "Filter" || key == "Handler";
        out += (first ? "" : ",") + key + "=" +
               (reference ? describe(v->getReference()) : std::string(v->getAsString().data()));
        first = false;
    }
    out += "}";
    const WXNSmrPtr<IWexaNameSpacePath> path = n->getNameSpacePath();
    if (!path.IsNull())
        out += std::string("@") + path->getHost().data() + "/" + path->getLocalNameSpacePath().data();
    return out;
}

// The status a server caller sees for what escaped the manager.
int statusOf(const api::Exception& e)
{
    return qumo::provider::tirsa::translator::C::Exception::f2n(e).getCode();
}

const std::string REFUSED = "TirsaProvider::registerProvider : Error while attempting to subscribe. ";

TEST_F(IndicationTest, ObserverFiltersBecomeQueriesAndSynthesizedNames)
{
    const std::string cls = oopptest::items::ITEM;
    struct Case {
        int type;
        std::vector<std::string> list;
        const char* query;
        const char* nameSpace;
    } cases[] = {
        {8, {"root/oopptest:" + cls}, "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA ", "root/oopptest"},
        {16, {"root/oopptest:" + cls}, "SELECT * FROM CIM_InstDeletion WHERE SourceInstance ISA ", "root/oopptest"},
        {1, {"root/oopptest:" + cls}, "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA ", "root/oopptest"},
        {1, {"root/oopptest:" + cls, "A", "B"},
         "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA @ AND ( SourceInstance.A <> PreviousInstance.A "
         "OR SourceInstance.B <> PreviousInstance.B )",
         "root/oopptest"},
        {1, {"root/oopptest:" + cls, "", "Pattern", ""},
         "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA @ AND ( SourceInstance.Pattern <> "
         "PreviousInstance.Pattern )",
         "root/oopptest"},
        {8, {":" + cls}, "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA ", ""},
    };
    for (const Case& c : cases) {
        std::string expected = c.query;
        if (expected.find('@') == std::string::npos)
            expected += cls;
        else
            expected.replace(expected.find('@'), 1, cls);
        SCOPED_TRACE(expected);
        WXNString language, queryText;
        const WXNSmrPtr<IWexaInstanceName> n = manager->getInstanceName(
            IWexaIndication::IndicationType(c.type), filterOf(c.list), language, queryText);
        EXPECT_EQ("DMTF:CQL", std::string(language.data()));
        EXPECT_EQ(expected, std::string(queryText.data()));
        const std::string at = std::string("@testhost/") + c.nameSpace;
        EXPECT_EQ("VANTOR_IndicationSubscription{Filter=VANTOR_IndicationFilter{CreationClassName=VANTOR_"
                  "IndicationFilter,SystemCreationClassName=QUMO_System,SystemName=testhost,Name=" +
                      expected + "}" + at +
                      ",Handler=VANTOR_ListenerDestinationCIMXML{CreationClassName=VANTOR_"
                      "ListenerDestinationCIMXML,SystemCreationClassName=QUMO_System,SystemName=testhost,Name="
                      "IndicationHandler}" +
                      at + "}" + at,
                  describe(n));
    }
}

TEST_F(IndicationTest, ObserverFiltersThatCannotBeMappedAreRefusedBeforeAnythingIsMade)
{
    const std::string path = "root/oopptest:" + std::string(oopptest::items::ITEM);
    const std::vector<std::string> one{path}, two{path, "A"}, none{}, noColon{"NoColon"};
    std::vector<std::string> seen;
    const WXNSmrPtr<IWexaSubscriber> observer(new Observer(seen));
    struct Case {
        int type;
        const std::vector<std::string>* list;  // null: no list
        bool nullFilter;
        const char* message;
    } cases[] = {
        {2, &one, false, "Unsupported indication type: 2"},
        {4, &one, false, "Unsupported indication type: 4"},
        {32, &one, false, "Unsupported indication type: 32"},
        {64, &one, false, "Unsupported indication type: 64"},
        {9, &one, false, "Unsupported indication type: 9"},
        {0, &one, false, "Unsupported indication type: 0"},
        {8, nullptr, true, "Filter list is NULL"},
        {1, nullptr, false, "Filter list is NULL"},
        {8, &two, false, "Incorrect number of filters: 2 for given indicationType: 8"},
        {16, &two, false,
         "Incorrect number of filters: 2 for given indicationType: 16"},
        {16, &none, false, "Incorrect number of filters: 0 for given indicationType: 16"},
        {1, &none, false, "Incorrect number of filters: 0 for given indicationType: 1"},
        {8, &noColon, false, "Filter classpath is in incorrect format: NoColon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const WXNSmrPtr<IWexaSubscriptionFilter> filter(c.nullFilter ? nullptr : new ListFilter(c.list));
        for (bool registering : {true, false}) {
            try {
                if (registering)
                    manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), observer, IWexaIndication::IndicationType(c.type),
                                       filter);
                else
                    manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), observer,
                                         IWexaIndication::IndicationType(c.type), filter);
                ADD_FAILURE() << "no exception";
            } catch (const api::Exception& e) {
                EXPECT_EQ(api::ERROR_FAMILY_INVALID_PARAMETER, e.family());
                EXPECT_EQ(REFUSED + c.message, e.detail());
                EXPECT_EQ(1, statusOf(e));
            }
        }
    }
    try {
        manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), WXNSmrPtr<IWexaSubscriber>(),
                           IWexaIndication::IndicationCreation, filterOf(one));
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception& e) {
        EXPECT_EQ(api::ERROR_FAMILY_INVALID_PARAMETER, e.family());
        EXPECT_EQ(REFUSED + "Subscriber list is NULL", e.detail());
        EXPECT_EQ(1, statusOf(e));
    }
    EXPECT_EQ(std::vector<std::string>(), manager->namesIn());
    EXPECT_EQ(std::vector<std::string>(), manager->namesOut());
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
}

TEST_F(IndicationTest, EqualObserversShareOneSubscriptionUntilTheLastDeregisters)
{
    manager->enable(true);
    const std::string path = "root/oopptest:" + std::string(oopptest::items::ITEM);
    std::vector<std::string> seenA, seenB;
    const WXNSmrPtr<IWexaSubscriber> a(new Observer(seenA));
    const WXNSmrPtr<IWexaSubscriber> b(new Observer(seenB));
    const WXNSmrPtr<IWexaSubscriber> stranger(new Observer(seenB));
    const auto creation = IWexaIndication::IndicationCreation;
    // Two filter objects with the same list are one pair.
    const WXNSmrPtr<IWexaValue> ra = manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), a, creation, filterOf({path}));
    const WXNSmrPtr<IWexaValue> rb = manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), b, creation, filterOf({path}));
    for (const WXNSmrPtr<IWexaValue>& r : {ra, rb}) {
        EXPECT_EQ("boolean", std::string(r->getType()->getName().data()));
        EXPECT_TRUE(r->getAsBool());
    }
    WXNString language, queryText;
    const WXNSmrPtr<IWexaInstanceName> n = manager->getInstanceName(creation, filterOf({path}), language, queryText);
    EXPECT_EQ(std::vector<std::string>{fullPath(n)}, manager->namesIn());
    ASSERT_EQ(1u, manager->namesOut().size());
    const Indication::SubscriptionRef r = record(n);
    ASSERT_TRUE(r);
    EXPECT_EQ(Indication::Provider, r->getSource());
    EXPECT_EQ(fullPath(n), r->f_destination);
    EXPECT_EQ(2u, r->getSubscribers().size());
    const api::InstanceRef filter = end(r, "Filter");
    EXPECT_EQ(std::string(queryText.data()), text(*filter, "Query"));
    EXPECT_EQ("DMTF:CQL", text(*filter, "QueryLanguage"));
    EXPECT_EQ("false", text(*filter, "VantorIsExternallyControlled"));
    EXPECT_TRUE(std::regex_match(text(*end(r, "Handler"), "Name"),
                                 std::regex("TirsaProvider\\." + session->getConfigSessionId() +
                                            "\\.IndicationHandler\\.[0-9]+")));

    // The object layer matches the query: a creation of an item reaches
    // both observers, a deletion neither.
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    const auto send = [](const api::InstanceRef& indication) {
        dynamic_cast<api::base::IndicationOps&>(*indication).send();
    };
    send(factory->createInstCreation(item(1)));
    send(factory->createInstDeletion(item(1)));
    EXPECT_EQ(std::vector<std::string>{"8/1/TIRSA_InstCreation/0"}, seenA);
    EXPECT_EQ(std::vector<std::string>{"8/1/TIRSA_InstCreation/0"}, seenB);

    // A subscriber never registered removes nothing; the first deregistration
    // keeps the subscription, the second disables and forgets it.
    for (const WXNSmrPtr<IWexaSubscriber>& who : {stranger, a}) {
        EXPECT_TRUE(manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), who, creation, filterOf({path}))->getAsBool());
        EXPECT_EQ(std::vector<std::string>{fullPath(n)}, manager->namesIn());
        EXPECT_EQ("2", text(*r->f_subscription, "SubscriptionState"));
    }
    ASSERT_EQ(1u, r->getSubscribers().size());
    EXPECT_EQ(b.Get(), r->getSubscribers()[0].Get());
    send(factory->createInstCreation(item(1)));
    EXPECT_EQ(1u, seenA.size());
    EXPECT_EQ(2u, seenB.size());
    EXPECT_TRUE(manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), b, creation, filterOf({path}))->getAsBool());
    EXPECT_EQ("4", text(*r->f_subscription, "SubscriptionState"));
    EXPECT_EQ(std::vector<std::string>(), manager->namesIn());
    EXPECT_EQ(std::vector<std::string>(), manager->namesOut());
    send(factory->createInstCreation(item(1)));
    EXPECT_EQ(2u, seenB.size());
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());

    // Now the pair is unknown: not found, which a server caller sees as 1.
    try {
        manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), b, creation, filterOf({path}));
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception& e) {
        EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, e.family());
        EXPECT_EQ("No subscription found while unsubscribing. details: " + fullPath(n), e.detail());
        EXPECT_EQ(1, statusOf(e));
    }
    EXPECT_EQ(std::vector<std::string>(), manager->namesOut());
}

TEST_F(IndicationTest, TheSameObserverTwiceIsHeldTwiceAndAnEmptyRecordIsRemovedWithAFailure)
{
    const std::string path = "root/oopptest:" + std::string(oopptest::items::ITEM);
    const auto change = IWexaIndication::IndicationChange;
    std::vector<std::string> seen;
    const WXNSmrPtr<IWexaSubscriber> a(new Observer(seen));
    manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), a, change, filterOf({path, "Pattern"}));
    manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), a, change, filterOf({path, "Pattern"}));
    // Another property list is another pair.
    manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), a, change, filterOf({path}));
    EXPECT_EQ(2u, manager->namesIn().size());
    manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), a, change, filterOf({path, "Pattern"}));
    EXPECT_EQ(2u, manager->namesIn().size());
    manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), a, change, filterOf({path, "Pattern"}));
    EXPECT_EQ(1u, manager->namesIn().size());

    // A record left without observers (registration never leaves one).
    WXNString language, queryText;
    const WXNSmrPtr<IWexaInstanceName> n =
        manager->getInstanceName(IWexaIndication::IndicationDestruction, filterOf({path}), language, queryText);
    const Indication::SubscriptionRef bare = manager->subscribe(n, language, queryText, fullPath(n), Indication::Provider);
    EXPECT_EQ(2u, manager->namesIn().size());
    try {
        manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), a, IWexaIndication::IndicationDestruction, filterOf({path}));
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception& e) {
        EXPECT_EQ(api::ERROR_FAMILY_FAILED, e.family());
        EXPECT_EQ("An unsubscribe error occurred with an unexpected subscriber count of 0. details: " + fullPath(n),
                  e.detail());
        EXPECT_EQ(1, statusOf(e));
    }
    EXPECT_EQ("4", text(*bare->f_subscription, "SubscriptionState"));
    EXPECT_EQ(1u, manager->namesIn().size());
    EXPECT_EQ(1u, manager->namesOut().size());
    EXPECT_EQ(std::vector<std::string>{"1|An unsubscribe error occurred with an unexpected subscriber count of 0. "
                                       "details: " + logged(fullPath(n))},
              serverLog().take());
}

// An observer that, while it is notified, asks another thread to read the
// manager and deregisters itself: neither may wait for the manager's lock.
// The reader is detached and holds what it reads, so a lock held by
// mistake fails the test instead of hanging it.
class Reentrant : public IWexaSubscriber {
public:
    struct Probe {
        std::mutex lock;
        std::condition_variable done;
        bool read = false;
        size_t seen = 99;
    };
    Reentrant(const IndicationRef& manager, WXNSmrPtr<IWexaSubscriptionFilter> filter)
        : manager(manager), filter(filter)
    {
    }
    bool notify(WXNSmrPtr<IWexaIndication>) override
    {
        const std::shared_ptr<Probe> p = probe;
        std::thread([p, held = manager] {
            const size_t n = held->namesIn().size();
            std::lock_guard<std::mutex> guard(p->lock);
            p->read = true;
            p->seen = n;
            p->done.notify_all();
        }).detach();
        {
            std::unique_lock<std::mutex> guard(probe->lock);
            probe->done.wait_for(guard, std::chrono::seconds(10), [&] { return probe->read; });
            otherThreadRead = probe->read;
            seenByOther = probe->seen;
        }
        manager->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), *self, IWexaIndication::IndicationCreation, filter);
        return true;
    }
    IndicationRef manager;
    WXNSmrPtr<IWexaSubscriptionFilter> filter;
    const WXNSmrPtr<IWexaSubscriber>* self = nullptr;
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    bool otherThreadRead = false;
    size_t seenByOther = 99;
};

TEST_F(IndicationTest, ObserversAreNotifiedWithoutTheManagersLock)
{
    manager->enable(true);
    const std::string path = "root/oopptest:" + std::string(oopptest::items::ITEM);
    Reentrant* observer = new Reentrant(manager, filterOf({path}));
    const WXNSmrPtr<IWexaSubscriber> held(observer);
    observer->self = &held;
    std::vector<std::string> seen;
    const WXNSmrPtr<IWexaSubscriber> after(new Observer(seen));
    manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), held, IWexaIndication::IndicationCreation, filterOf({path}));
    manager->subscribe(WXNSmrPtr<IWexaInstanceName>(), after, IWexaIndication::IndicationCreation, filterOf({path}));
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    dynamic_cast<api::base::IndicationOps&>(*factory->createInstCreation(item(0))).send();
    EXPECT_TRUE(observer->otherThreadRead);
    EXPECT_EQ(1u, observer->seenByOther);
    // The list was copied before the first observer left it: the second is
    // still told of this indication.
    EXPECT_EQ(std::vector<std::string>{"8/1/TIRSA_InstCreation/0"}, seen);
    ASSERT_EQ(1u, manager->namesIn().size());
    std::string nameIn;
    WXNString language, queryText;
    const Indication::SubscriptionRef r = manager->getSubscription(
        manager->getInstanceName(IWexaIndication::IndicationCreation, filterOf({path}), language, queryText), nameIn);
    ASSERT_TRUE(r);
    ASSERT_EQ(1u, r->getSubscribers().size());
    EXPECT_EQ(after.Get(), r->getSubscribers()[0].Get());
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());
}

// What the object layer raised: class, changed names and source, one line
// per indication.
class Recorder : public api::ind::IndicationReceiver {
public:
    using api::ind::IndicationReceiver::receive;
    void receive(const api::ConstInstanceRef& indication, const api::InstanceRef&) override
    {
        const api::FoundProperty source = indication->findProperty("SourceInstance");
        std::lock_guard<std::mutex> guard(lock);
        const bool modification = indication->getClass().findProperty("ChangedPropertyNames", false) != nullptr;
        seen.push_back(indication->getClass().getName() + " " +
                       (modification ? text(*indication, "ChangedPropertyNames") : std::string("-")) + " " +
                       (source != nullptr && source->getValue().isAssigned()
                            ? source->getValue().getReference()->instanceName()
                            : std::string("-")));
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> out;
        out.swap(seen);
        return out;
    }

private:
    std::mutex lock;
    std::vector<std::string> seen;
};

TEST_F(IndicationTest, ObservedServerChangesAreRaisedAgainInTheObjectLayer)
{
    const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
    Recorder* recorder = new Recorder();
    const api::ind::IndicationReceiverRef held(recorder);
    api::InstanceRef sub = factory->createSubscription(
        factory->createFilter("observed", "SELECT * FROM CIM_Indication", "DMTF:CQL", false), factory->createListenerDestination("observed", held));
    sub->setProperty("SubscriptionState", api::Value(uint16_t(2), api::Type::TYPE_UINT16));

    namespace S = qumo::provider::tirsa::translator::N::Indication::Subscriber;
    const WXNSmrPtr<IWexaSubscriber> observer(new S::D(session));
    const api::InstanceRef source = item(2);
    const WXNSmrPtr<IWexaObject> object = qumo::provider::tirsa::translator::C::Instance::f2n(source);
    const std::string path = source->instanceName();
    const auto legacy = [&](int type, int intent, const WXNSmrPtr<IWexaObject>& what) {
        WXNSmrPtr<WXNValSlist<WXNString> > changed(new WXNValSlist<WXNString>());
        changed->append(WXNString("Pattern"));
        return WXNSmrPtr<IWexaIndication>(new CWexaIndication(
            what, IWexaIndication::IndicationType(type), changed, nullptr, IWexaIndication::IndicationIntent(intent),
            WXNSmrPtr<WXNValSlist<WXNString> >(), false));
    };
    struct Case {
        int type;
        int intent;
        std::vector<std::string> raised;
    } cases[] = {
        {8, 2, {}},
        {8, 3, {}},
        {2 | 4 | 32, 1, {}},
        {8, 1, {"TIRSA_InstCreation - " + path}},
        {16, 1, {"TIRSA_InstDeletion - " + path}},
        {1, 1, {"TIRSA_InstModification {[Pattern]} " + path}},
        {1 | 8 | 16, 1,
         {"TIRSA_InstModification {[Pattern]} " + path, "TIRSA_InstDeletion - " + path,
          "TIRSA_InstCreation - " + path}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.intent));
        EXPECT_TRUE(observer->notify(legacy(c.type, c.intent, object)));
        EXPECT_EQ(c.raised, recorder->take());
    }
    EXPECT_TRUE(observer->notify(WXNSmrPtr<IWexaIndication>()));
    EXPECT_EQ(std::vector<std::string>(), serverLog().take());

    // An object of a class no session serves cannot be raised again.
    const WXNSmrPtr<IWexaObject> stranger(new CWexaBaseObject(
        *name("NO_SuchClass", [] {
            Keys k = keys();
            addString(k, "Id", "x");
            return k;
        }()),
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >()));
    const WXNSmrPtr<IWexaIndication> bad = legacy(8, 1, stranger);
    EXPECT_FALSE(observer->notify(bad));
    EXPECT_EQ(std::vector<std::string>(), recorder->take());
    EXPECT_EQ(std::vector<std::string>{"1|Notify failed on indication: " + std::string(bad->toString().data())},
              serverLog().take());
    sub->setProperty("SubscriptionState", api::Value(uint16_t(4), api::Type::TYPE_UINT16));
}

}  // namespace
