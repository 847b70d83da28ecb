// A WHERE filter over 100,000 in-memory instances through the query
// library (parse and execute of SELECT * FROM A WHERE A.Size < 50000),
// beside a hand-written loop doing the same comparison, and the same
// statement answered while its instances arrive.
#include <benchmark/benchmark.h>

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
#include "WXNQL_StreamedQuery.h"
#include "WXNQL_SymbolTable.h"

namespace {

const unsigned kInstances = 100000;
const unsigned kLimit = 50000;

typedef WXNSmrPtr<IWexaObject> Obj;
typedef WXNSmrPtr<IWexaValue> Value;

class NullLog : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_ERROR; }
    void setSeverity(Severity) override {}
};

// Instances k0.. of A, Size k, and a Name, held once for the process.
class Instances : public WXNQL_InstanceSource {
public:
    Instances() : list(new WXNValSlist<Obj>())
    {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new NullLog(), "bench");
        for (unsigned i = 0; i < kInstances; ++i) {
            WXNSmrPtr<CWexaBaseObject::PropertyList> p(new CWexaBaseObject::PropertyList());
            const WXNString key = WXNString("k") + WXNString::itoa(i, 10);
            p->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("Key", Value(new CWexaValue(key)), true)));
            p->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("Size", Value(new CWexaValue(i, CWexaType::uint32)), false)));
            p->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty("Name", Value(new CWexaValue(WXNString("item"))), false)));
            list->append(Obj(new CWexaBaseObject("root/bench", "A", key, p)));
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
    Obj getInstance(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                    const PropertyList&) override
    {
        return Obj();
    }

    InstanceList list;
};

Instances& instances()
{
    static Instances* held = new Instances();
    return *held;
}

// The benchmark's statement, parsed over the instances.
WXNSmrPtr<WXNQL_Executable> parsed(WXNQL_SymbolTable& symbols, bool nested)
{
    const WXNString query("SELECT * FROM A WHERE A.Size < 50000");
    symbols.setInstanceSource(&instances());
    WXNQL_Lexer lexer(query, false);
    return WXNQL_Query::parse(symbols, lexer, nested, query, "CQL", "root/bench");
}

void BM_WhereThroughTheQueryLibrary(benchmark::State& state)
{
    for (auto _ : state) {
        WXNQL_SymbolTable symbols(nullptr);
        WXNSmrPtr<WXNQL_Executable> statement = parsed(symbols, false);
        WXNSmrPtr<WXNQL_DataTable> table(new WXNQL_DataTable());
        statement->execute(symbols, table, nullptr, "root/bench");
        if (table->getRowCount() != kLimit)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_WhereThroughTheQueryLibrary)->Unit(benchmark::kMillisecond);

// The same statement answered while its instances arrive, as ExecQuery
// answers it.
void BM_WhereStreamed(benchmark::State& state)
{
    for (auto _ : state) {
        WXNQL_SymbolTable symbols(nullptr);
        WXNSmrPtr<WXNQL_Executable> statement = parsed(symbols, false);
        WXNSmrPtr<WXNQL_Query> typed;
        ForceCopySmrPtr(typed, statement);
        unsigned kept = 0;
        WXNQL_StreamedQuery(*typed, symbols, "root/bench").run([&kept](const Obj&) { ++kept; });
        if (kept != kLimit)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_WhereStreamed)->Unit(benchmark::kMillisecond);

// The same statement parsed as nested: FROM and WHERE only, no select list.
void BM_WhereWithoutSelectList(benchmark::State& state)
{
    for (auto _ : state) {
        WXNQL_SymbolTable symbols(nullptr);
        WXNSmrPtr<WXNQL_Executable> statement = parsed(symbols, true);
        WXNSmrPtr<WXNQL_DataTable> table(new WXNQL_DataTable());
        statement->execute(symbols, table, nullptr, "root/bench");
        if (table->getRowCount() != kLimit)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_WhereWithoutSelectList)->Unit(benchmark::kMillisecond);

void BM_WhereByHand(benchmark::State& state)
{
    Instances& source = instances();
    for (auto _ : state) {
        WXNQL_InstanceSource::InstanceList all =
            source.enumerateInstances("root/bench", "A", WXNQL_InstanceSource::PropertyList(), "",
                                      "");
        std::vector<Obj> kept;
        WXNValSlistIterator<Obj> it(*all);
        while (it()) {
            WXNSmrPtr<IWexaProperty> size = it.key()->getPropertyByName("Size", true);
            if (!size.IsNull() && !size->getValue().IsNull() &&
                size->getValue()->getAsUInt() < kLimit)
                kept.push_back(it.key());
        }
        if (kept.size() != kLimit)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_WhereByHand)->Unit(benchmark::kMillisecond);

}  // namespace
