// send of 10,000 creation indications over 100 enabled subscriptions whose
// CQL filters take four shapes on the source instance (equality on its
// string key, a range on a uint32, LIKE on a string, ANY over a string
// array, each ANDed with two further comparisons; about one pair in ten of
// subscription and indication selected), beside the server's indication
// filter statements matching the same 100 WHERE clauses against the same
// 10,000 indications as server instances with their embedded SourceInstance.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "CQLQueryStatement.h"
#include "CQLTestClasses.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNLog.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace ind = com::vantor::pelk::tirsa::api::ind;

const unsigned kItems = 10000;
const unsigned kSubscriptions = 100;

const char* const kNamespace = "root/tirsatest";

// The WHERE clause of subscription j; prefix names a source property. A key
// equality selects one indication, so the other shapes select a little more
// than one in ten, for about one in ten of all pairs.
std::string clause(const std::string& prefix, unsigned j)
{
    const unsigned n = j / 4;
    switch (j % 4) {
    case 0:
        return prefix + "Name = 'item-" + std::to_string(j * 97) + "' AND " + prefix
               + "Count > 10 AND " + prefix + "Short < 65000";
    case 1:
        return prefix + "Count >= " + std::to_string(n * 360) + " AND " + prefix + "Count < "
               + std::to_string(n * 360 + 1300) + " AND " + prefix + "Short < 65000 AND "
               + prefix + "Name <> 'x'";
    case 2:
        return prefix + "Name LIKE 'item-" + std::to_string(n % 9 + 1) + "' AND " + prefix
               + "Count > 10 AND " + prefix + "Short < 65000";
    default:
        return "ANY " + prefix + "Tags = 't" + std::to_string(n % 5) + "' AND " + prefix
               + "Count >= " + std::to_string(n * 140) + " AND " + prefix + "Count < "
               + std::to_string(n * 140 + 6500);
    }
}

std::string query(unsigned j)
{
    return "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA CIM_X AND "
           + clause("SourceInstance.CIM_X::", j);
}

class Counter : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    void receive(const api::ConstInstanceRef&, const api::InstanceRef&) override { ++n; }
    std::atomic<long> n{0};
};

struct Layer {
    Layer() : counter(new Counter)
    {
        const std::string prefix = "indbench/com.vantor.pelk.tirsa.api.Session.";
        com::vantor::pelk::bexl::io::Properties p;
        p.setProperty(prefix + "providers", "p1");
        p.setProperty(prefix + "provider.p1.resource", "TirsaTestProvider");
        p.setProperty(prefix + "provider.p1.entry", "com.vantor.pelk.tirsa.test.TestSession");
        p.setProperty(prefix + "cache.file", "/tmp/tirsa-ind-bench-" + std::to_string(::getpid()));
        p.setProperty(prefix + "x.count", std::to_string(kItems));
        session = api::Session::getSession("indbench", p);
        api::Session::InstanceIteratorRef all =
            session->getInstances(session->getClass("root/tirsatest:CIM_X"), api::PropertySet::EMPTY);
        ind::IndicationFactoryRef factory = ind::getIndicationFactory(session);
        while (all->hasNext()) {
            api::InstanceRef item = all->next();
            items.push_back(item);
            indications.push_back(factory->createInstCreation(item));
        }
        for (unsigned j = 0; j < kSubscriptions; ++j) {
            api::InstanceRef filter =
                factory->createFilter("bench-" + std::to_string(j), query(j), "DMTF:CQL", false);
            api::InstanceRef dest =
                factory->createListenerDestination("bench-dest-" + std::to_string(j), counter.get());
            api::InstanceRef sub = factory->createSubscription(filter, dest);
            ind::Operations::setSubscriptionState(sub, 2);
            subscriptions.push_back(sub);
        }
    }
    api::SessionRef session;
    com::vantor::pelk::bexl::mem::RcoRef<Counter> counter;
    std::vector<api::InstanceRef> items;
    std::vector<api::InstanceRef> indications;
    std::vector<api::InstanceRef> subscriptions;
};

Layer& layer()
{
    static Layer* held = new Layer;
    return *held;
}

class NullLog : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_ERROR; }
    void setSeverity(Severity) override {}
};

typedef WXNSmrPtr<IWexaObject> Obj;
typedef WXNSmrPtr<IWexaValue> WValue;

WXNSmrPtr<IWexaType> stringArray()
{
    return WXNSmrPtr<IWexaType>(new CWexaType("string", true, false, true, false, false));
}

Obj object(const char* className, const WXNString& key,
           const WXNSmrPtr<CWexaBaseObject::PropertyList>& p)
{
    return Obj(new CWexaBaseObject(kNamespace, className, key, p));
}

// The classes the statements are checked against, the 100 validated
// statements and the indications as server instances of CIM_InstCreation.
struct Server {
    Server()
    {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new NullLog(), "indbench");
        cqltest::Repository* r = new cqltest::Repository();
        r->add(kNamespace, "CIM_ManagedElement").property("Caption", CWexaType::string);
        r->add(kNamespace, "CIM_X", "CIM_ManagedElement")
            .property("Name", CWexaType::string)
            .property("Count", CWexaType::uint32)
            .property("Short", CWexaType::uint16)
            .property("Tags", stringArray());
        r->add(kNamespace, "CIM_A", "CIM_X");
        r->add(kNamespace, "CIM_B", "CIM_X");
        r->add(kNamespace, "CIM_Indication").property("IndicationIdentifier", CWexaType::string);
        r->add(kNamespace, "CIM_InstIndication", "CIM_Indication")
            .property("SourceInstance", CWexaType::string);
        r->add(kNamespace, "CIM_InstCreation", "CIM_InstIndication");
        repository.reset(new cqltest::InstalledRepository(r));
        for (unsigned j = 0; j < kSubscriptions; ++j) {
            statements.emplace_back(new CQLQueryStatement("DMTF:CQL", query(j).c_str(), kNamespace,
                                                          kNamespace));
            if (statements.back()->validate() != QUERY_VALIDATE_SUCCESS)
                throw std::runtime_error("invalid statement: " + query(j));
        }
        for (const api::InstanceRef& item : layer().items) {
            WXNSmrPtr<CWexaBaseObject::PropertyList> p(new CWexaBaseObject::PropertyList());
            // A copy: the next look-up on the item may let go of the state
            // the name was found in.
            const std::string name = item->getProperty("Name").getValue().getString();
            const uint32_t count = item->getProperty("Count").getValue().getUint32();
            p->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("Name", WValue(new CWexaValue(WXNString(name.c_str()))), true)));
            p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
                "Count", WValue(new CWexaValue(count, CWexaType::uint32)), false)));
            p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
                "Short",
                WValue(new CWexaValue(item->getProperty("Short").getValue().getUint16(),
                                      CWexaType::uint16)),
                false)));
            WXNSmrPtr<WXNValSlist<WValue>> tags(new WXNValSlist<WValue>());
            const api::FoundProperty tagsFound = item->getProperty("Tags");
            for (const api::Value& t : tagsFound.getValue().getArray())
                tags->append(WValue(new CWexaValue(WXNString(t.getString().c_str()))));
            p->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("Tags", WValue(new CWexaValue(tags, CWexaType::string)), false)));
            // The test provider's classes of item i.
            const char* cls = count % 5 == 3 ? "CIM_A" : count % 5 == 4 ? "CIM_B" : "CIM_X";
            const Obj source = object(cls, WXNString(name.c_str()), p);
            WXNSmrPtr<CWexaBaseObject::PropertyList> q(new CWexaBaseObject::PropertyList());
            const WXNString id = WXNString::itoa(count, 10);
            q->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("IndicationIdentifier", WValue(new CWexaValue(id)), true)));
            q->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("SourceInstance", WValue(new CWexaValue(source)), false)));
            indications.push_back(object("CIM_InstCreation", id, q));
        }
    }
    long matches() const
    {
        long n = 0;
        for (const Obj& i : indications)
            for (const auto& s : statements)
                n += s->isMatch(i, kNamespace) ? 1 : 0;
        return n;
    }
    std::unique_ptr<cqltest::InstalledRepository> repository;
    std::vector<std::unique_ptr<CQLQueryStatement>> statements;
    std::vector<Obj> indications;
};

Server& server()
{
    static Server* held = new Server;
    return *held;
}

// What the server's statements select; the object layer must deliver as many.
long expectedDeliveries()
{
    static const long n = server().matches();
    return n;
}

void BM_SendOverSubscriptions(benchmark::State& state)
{
    Layer& l = layer();
    const long want = expectedDeliveries();
    for (auto _ : state) {
        l.counter->n = 0;
        for (const api::InstanceRef& i : l.indications)
            dynamic_cast<ind::InstCreation&>(*i).send();
        if (l.counter->n != want)
            state.SkipWithError(("wrong delivery count " + std::to_string(l.counter->n) + ", not "
                                 + std::to_string(want))
                                    .c_str());
    }
    state.counters["deliveries"] = double(want);
}
BENCHMARK(BM_SendOverSubscriptions)->Unit(benchmark::kMillisecond);

void BM_ServerStatementsSameClauses(benchmark::State& state)
{
    const Server& s = server();
    const long want = expectedDeliveries();
    for (auto _ : state) {
        const long n = s.matches();
        if (n != want)
            state.SkipWithError(("wrong match count " + std::to_string(n)).c_str());
    }
    state.counters["matches"] = double(want);
}
BENCHMARK(BM_ServerStatementsSameClauses)->Unit(benchmark::kMillisecond);

}  // namespace
