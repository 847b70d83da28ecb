// Sessions of the test provider through the registry: getInstances of
// 100,000 instances, synchronously and on the worker pool, beside the
// provider's own producer filling a std::vector; findInstance by name among
// 10,000 cached instances beside a std::map lookup of the same names
// ignoring case. Run: tirsa_SessionBench (a Release build without
// sanitizers gives the figures that matter).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bio = com::vantor::pelk::bexl::io;

const unsigned ENUMERATED = 100000;
const unsigned CACHED = 10000;
const char* const PREFIX = "com.vantor.pelk.tirsa.api.Session.";

std::string cacheFile(const std::string& id)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir ? dir : "/tmp") + "/tirsa-bench-"
           + std::to_string(::getpid()) + "-" + id;
}

api::SessionRef open(const std::string& id, bool async)
{
    bio::Properties p;
    p.setProperty(id + "/" + PREFIX + "providers", "p1");
    p.setProperty(id + "/" + PREFIX + "provider.p1.resource", "TirsaTestProvider");
    p.setProperty(id + "/" + PREFIX + "provider.p1.entry", "com.vantor.pelk.tirsa.test.TestSession");
    p.setProperty(id + "/" + PREFIX + "cache.file", cacheFile(id));
    p.setProperty(id + "/" + PREFIX + "count", std::to_string(ENUMERATED));
    if (async)
        p.setProperty(id + "/" + PREFIX + "async_collection", "true");
    return api::Session::getSession(id, p);
}

// Opens the sessions once and gives them back, with their cache files,
// when the program ends.
struct Sessions {
    // Made first, so that it outlives the release at the program's end.
    const api::ClassDef& subscriptions = api::CIM_IndicationSubscription::classDef();
    api::SessionRef sync = open("bsync", false);
    api::SessionRef async = open("basync", true);
    ~Sessions()
    {
        sync.clear();
        async.clear();
        api::Session::releaseSessions(true);
        ::unlink(cacheFile("bsync").c_str());
        ::unlink(cacheFile("basync").c_str());
    }
    const api::ClassDef& disk() const { return sync->getClass("root/tirsatest:TST_Disk"); }
};

Sessions& sessions()
{
    static Sessions s;
    return s;
}

void drain(benchmark::State& state, const api::SessionRef& session)
{
    const api::ClassDef& disk = session->getClass("root/tirsatest:TST_Disk");
    for (auto _ : state) {
        api::Session::InstanceIteratorRef it = session->getInstances(disk, api::PropertySet::EMPTY);
        unsigned n = 0;
        while (it->hasNext()) {
            benchmark::DoNotOptimize(it->next().get());
            ++n;
        }
        if (n != ENUMERATED)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * ENUMERATED);
}

void GetInstances_Sync(benchmark::State& state)
{
    drain(state, sessions().sync);
}

void GetInstances_Async(benchmark::State& state)
{
    drain(state, sessions().async);
}

class VectorCollector : public api::InstanceCollector {
public:
    std::vector<api::InstanceRef> all;
    bool add(const api::InstanceRef& instance) override
    {
        all.push_back(instance);
        return true;
    }
};

// The baseline: the same producer straight into a vector, read back.
void Producer_Vector(benchmark::State& state)
{
    const api::SessionRef& session = sessions().sync;
    const api::ClassDef& disk = sessions().disk();
    for (auto _ : state) {
        VectorCollector out;
        disk.getInstances(out, session, api::PropertySet::EMPTY);
        for (const api::InstanceRef& inst : out.all)
            benchmark::DoNotOptimize(inst.get());
        if (out.all.size() != ENUMERATED)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * ENUMERATED);
}

struct Cached {
    std::vector<std::string> names;
    std::vector<api::InstanceRef> instances;
    Cached()
    {
        const api::SessionRef& session = sessions().sync;
        const api::ClassDef& disk = sessions().disk();
        for (unsigned i = 0; i < CACHED; ++i) {
            const std::string name = api::InstanceName::encode(
                disk.getFqName(), {{"Id", std::to_string(i)}, {"System", "sys"}}, session);
            api::InstanceRef inst = session->getInstance(name, api::PropertySet::EMPTY);
            session->cacheInstance(inst, false, 1);
            names.push_back(name);
            instances.push_back(inst);
        }
    }
};

Cached& cached()
{
    static Cached c;
    return c;
}

void FindInstance_Cached(benchmark::State& state)
{
    const api::SessionRef& session = sessions().sync;
    const Cached& c = cached();
    for (auto _ : state) {
        for (const std::string& name : c.names) {
            api::InstanceRef found = session->findInstance(name, api::PropertySet::EMPTY);
            benchmark::DoNotOptimize(found.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * CACHED);
}

void StdMap_FindIgnoringCase(benchmark::State& state)
{
    const Cached& c = cached();
    std::map<std::string, api::InstanceRef, com::vantor::pelk::bexl::type::StringLessIgnoreCase> map;
    for (std::size_t i = 0; i < c.names.size(); ++i)
        map.emplace(c.names[i], c.instances[i]);
    for (auto _ : state) {
        for (const std::string& name : c.names) {
            auto found = map.find(name);
            api::InstanceRef copy = found->second;
            benchmark::DoNotOptimize(copy.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * CACHED);
}

BENCHMARK(Producer_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(GetInstances_Sync)->Unit(benchmark::kMillisecond);
BENCHMARK(GetInstances_Async)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMap_FindIgnoringCase)->Unit(benchmark::kMillisecond);
BENCHMARK(FindInstance_Cached)->Unit(benchmark::kMillisecond);

}  // namespace
