// Compiled object-layer CQL filters of four shapes (equality on a string
// key, a range on a uint32, LIKE on a string, ANY over a string array, each
// with an AND of two further comparisons) over 100,000 items of the test
// provider, beside the server's query library answering the same WHERE
// clauses over the same values as server instances (FROM and WHERE only,
// as in its own WHERE benchmark); and a cache hit of the filter factory with 65,535
// texts cached beside a std::map lookup of the text.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WXNQL_InstanceSource.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_Query.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_SymbolTable.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/filt/QueryFilter.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace filt = com::vantor::pelk::tirsa::api::filt;

const unsigned kItems = 100000;

const char* const kShapes[] = {
    "A.Name = 'item-50000' AND A.Count > 10 AND A.Short < 65000",
    "A.Count >= 25000 AND A.Count < 75000 AND A.Short < 65000 AND A.Name <> 'x'",
    "A.Name LIKE 'item-1' AND A.Count > 10 AND A.Short < 65000",
    "ANY A.Tags = 't3' AND A.Count > 10 AND A.Short < 65000",
};

// The test provider's session with its items, loaded through the registry.
struct Layer {
    Layer()
    {
        const std::string prefix = "bench/com.vantor.pelk.tirsa.api.Session.";
        com::vantor::pelk::bexl::io::Properties p;
        p.setProperty(prefix + "providers", "p1");
        p.setProperty(prefix + "provider.p1.resource", "TirsaTestProvider");
        p.setProperty(prefix + "provider.p1.entry", "com.vantor.pelk.tirsa.test.TestSession");
        p.setProperty(prefix + "cache.file", "/tmp/tirsa-cql-bench-" + std::to_string(::getpid()));
        p.setProperty(prefix + "x.count", std::to_string(kItems));
        session = api::Session::getSession("bench", p);
        api::Session::InstanceIteratorRef all =
            session->getInstances(session->getClass("root/tirsatest:CIM_X"), api::PropertySet::EMPTY);
        while (all->hasNext())
            items.push_back(api::ConstInstanceRef(all->next()));
    }
    api::SessionRef session;
    std::vector<api::ConstInstanceRef> items;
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

// The same items as server instances of A: Name, Count, Short and Tags.
class Server : public WXNQL_InstanceSource {
public:
    Server() : list(new WXNValSlist<Obj>())
    {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new NullLog(), "bench");
        for (const api::ConstInstanceRef& item : layer().items) {
            WXNSmrPtr<CWexaBaseObject::PropertyList> p(new CWexaBaseObject::PropertyList());
            const std::string name = item->getProperty("Name").getValue().getString();
            p->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("Name", WValue(new CWexaValue(WXNString(name.c_str()))), true)));
            p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
                "Count", WValue(new CWexaValue(item->getProperty("Count").getValue().getUint32(), CWexaType::uint32)),
                false)));
            p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
                "Short", WValue(new CWexaValue(item->getProperty("Short").getValue().getUint16(), CWexaType::uint16)),
                false)));
            WXNSmrPtr<WXNValSlist<WValue>> tags(new WXNValSlist<WValue>());
            const api::FoundProperty tagsFound = item->getProperty("Tags");
            for (const api::Value& t : tagsFound.getValue().getArray())
                tags->append(WValue(new CWexaValue(WXNString(t.getString().c_str()))));
            p->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("Tags", WValue(new CWexaValue(tags, CWexaType::string)), false)));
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
    InstanceList associators(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                             const WXNString&, const WXNString&, const PropertyList&) override
    {
        return InstanceList(new WXNValSlist<Obj>());
    }
    Obj getInstance(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&, const PropertyList&) override
    {
        return Obj();
    }
    InstanceList list;
};

Server& server()
{
    static Server* held = new Server;
    return *held;
}

// What the object layer's filter selects; the query library must agree.
std::size_t expectedRows(int shape)
{
    static std::map<int, std::size_t> counted;
    auto found = counted.find(shape);
    if (found != counted.end())
        return found->second;
    filt::FilterFactory::ConstQueryFilterRef f = filt::FilterFactory::getInstance("DMTF:CQL")->getFilter(
        std::string("SELECT * FROM CIM_X AS A WHERE ") + kShapes[shape], *layer().session);
    std::size_t n = 0;
    for (const api::ConstInstanceRef& item : layer().items)
        n += f->evaluate(item) ? 1 : 0;
    return counted[shape] = n;
}

void BM_ObjectLayerFilter(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const std::size_t want = expectedRows(shape);
    filt::FilterFactory::ConstQueryFilterRef f = filt::FilterFactory::getInstance("DMTF:CQL")->getFilter(
        std::string("SELECT * FROM CIM_X AS A WHERE ") + kShapes[shape], *layer().session);
    for (auto _ : state) {
        std::size_t kept = 0;
        for (const api::ConstInstanceRef& item : layer().items)
            kept += f->evaluate(item) ? 1 : 0;
        if (kept != want)
            state.SkipWithError("wrong row count");
    }
    state.counters["rows"] = static_cast<double>(want);
}
BENCHMARK(BM_ObjectLayerFilter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_QueryLibraryWhere(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const std::size_t want = expectedRows(shape);
    server();
    const WXNString query((std::string("SELECT * FROM A WHERE ") + kShapes[shape]).c_str());
    for (auto _ : state) {
      try {
        WXNQL_SymbolTable symbols(nullptr);
        symbols.setInstanceSource(&server());
        WXNQL_Lexer lexer(query, false);
        // Parsed as nested: FROM and WHERE, no select list to build.
        WXNSmrPtr<WXNQL_Executable> statement =
            WXNQL_Query::parse(symbols, lexer, true, query, "CQL", "root/bench");
        WXNSmrPtr<WXNQL_DataTable> table(new WXNQL_DataTable());
        statement->execute(symbols, table, nullptr, "root/bench");
        const std::size_t kept = table->getRowCount();
        if (kept != want) {
            state.SkipWithError(("wrong row count " + std::to_string(kept)).c_str());
            break;
        }
      } catch (const WexaBaseException& e) {
        state.SkipWithError(std::string(e.getMessage().data() ? e.getMessage().data() : "").c_str());
        break;
      }
    }
    state.counters["rows"] = static_cast<double>(want);
}
BENCHMARK(BM_QueryLibraryWhere)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// 65,535 texts cached; the hit looks one of them up.
std::vector<std::string>& cachedTexts()
{
    static std::vector<std::string>* texts = [] {
        auto* t = new std::vector<std::string>;
        filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance("DMTF:CQL");
        for (unsigned k = 0; k < 65535; ++k) {
            t->push_back("SELECT * FROM CIM_X WHERE Count = " + std::to_string(k));
            factory->getFilter(t->back(), *layer().session);
        }
        return t;
    }();
    return *texts;
}

void BM_FilterCacheHit(benchmark::State& state)
{
    const std::vector<std::string>& texts = cachedTexts();
    filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance("DMTF:CQL");
    const api::Session& session = *layer().session;
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(factory->getFilter(texts[k], session).get());
        k = (k + 7919) % texts.size();
    }
}
BENCHMARK(BM_FilterCacheHit);

void BM_StdMapLookup(benchmark::State& state)
{
    const std::vector<std::string>& texts = cachedTexts();
    std::map<std::string, int> map;
    for (const std::string& t : texts)
        map.emplace(t, 1);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(texts[k]));
        k = (k + 7919) % texts.size();
    }
}
BENCHMARK(BM_StdMapLookup);

}  // namespace
