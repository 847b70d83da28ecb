// send of 10,000 creation indications over 100 enabled subscriptions whose
// CQL filters each select one indication in ten (a range on the source
// instance's Count), beside the server's query library answering the same
// 100 WHERE clauses over the same 10,000 values as server instances.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <unistd.h>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNLog.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_InstanceSource.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_Query.h"
#include "WXNQL_SymbolTable.h"
#include "WexaBaseException.h"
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

// The clause of subscription j: 1,000 of the 10,000 Counts.
std::string clause(const char* scope, unsigned j)
{
    const unsigned low = j * 90;
    return std::string(scope) + "Count >= " + std::to_string(low) + " AND " + scope
           + "Count < " + std::to_string(low + 1000);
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
            api::InstanceRef filter = factory->createFilter(
                "bench-" + std::to_string(j),
                "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA CIM_X AND "
                    + clause("SourceInstance.CIM_X::", j),
                "DMTF:CQL", false);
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

void BM_SendOverSubscriptions(benchmark::State& state)
{
    Layer& l = layer();
    for (auto _ : state) {
        l.counter->n = 0;
        for (const api::InstanceRef& i : l.indications)
            dynamic_cast<ind::InstCreation&>(*i).send();
        if (l.counter->n != long(kSubscriptions) * 1000)
            state.SkipWithError(("wrong delivery count " + std::to_string(l.counter->n)).c_str());
    }
    state.counters["deliveries"] = double(kSubscriptions) * 1000;
}
BENCHMARK(BM_SendOverSubscriptions)->Unit(benchmark::kMillisecond);

class NullLog : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_ERROR; }
    void setSeverity(Severity) override {}
};

typedef WXNSmrPtr<IWexaObject> Obj;
typedef WXNSmrPtr<IWexaValue> WValue;

// The source instances' Name and Count as server instances of A.
class Server : public WXNQL_InstanceSource {
public:
    Server() : list(new WXNValSlist<Obj>())
    {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new NullLog(), "indbench");
        for (const api::InstanceRef& item : layer().items) {
            WXNSmrPtr<CWexaBaseObject::PropertyList> p(new CWexaBaseObject::PropertyList());
            const std::string& name = item->getProperty("Name").getValue().getString();
            p->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("Name", WValue(new CWexaValue(WXNString(name.c_str()))), true)));
            p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
                "Count",
                WValue(new CWexaValue(item->getProperty("Count").getValue().getUint32(), CWexaType::uint32)),
                false)));
            list->append(Obj(new CWexaBaseObject("root/bench", "A", WXNString(name.c_str()), p)));
        }
    }
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString&) override
    {
        return WXNSmrPtr<IWexaClass>();
    }
    InstanceList enumerateInstances(const WXNString&, const WXNString&, const PropertyList&,
                                    const WXNString&, const WXNString&) override
    {
        return InstanceList(new WXNValSlist<Obj>(*list));
    }
    InstanceList associators(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&, const WXNString&,
                             const WXNString&, const PropertyList&) override
    {
        return InstanceList(new WXNValSlist<Obj>());
    }
    Obj getInstance(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&, const PropertyList&) override
    {
        return Obj();
    }
    InstanceList list;
};

void BM_QueryLibrarySameClauses(benchmark::State& state)
{
    static Server* server = new Server;
    std::vector<WXNString> queries;
    for (unsigned j = 0; j < kSubscriptions; ++j)
        queries.push_back(WXNString(("SELECT * FROM A WHERE " + clause("A.", j)).c_str()));
    for (auto _ : state) {
        std::size_t rows = 0;
        try {
            for (const WXNString& query : queries) {
                WXNQL_SymbolTable symbols(nullptr);
                symbols.setInstanceSource(server);
                WXNQL_Lexer lexer(query, false);
                WXNSmrPtr<WXNQL_Executable> statement =
                    WXNQL_Query::parse(symbols, lexer, true, query, "CQL", "root/bench");
                WXNSmrPtr<WXNQL_DataTable> table(new WXNQL_DataTable());
                statement->execute(symbols, table, nullptr, "root/bench");
                rows += table->getRowCount();
            }
        } catch (const WexaBaseException& e) {
            state.SkipWithError(std::string(e.getMessage().data() ? e.getMessage().data() : "").c_str());
            break;
        }
        if (rows != std::size_t(kSubscriptions) * 1000)
            state.SkipWithError(("wrong row count " + std::to_string(rows)).c_str());
    }
    state.counters["rows"] = double(kSubscriptions) * 1000;
}
BENCHMARK(BM_QueryLibrarySameClauses)->Unit(benchmark::kMillisecond);

}  // namespace
