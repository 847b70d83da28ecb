// The exchange against the test host, beside the same work in process, in
// one run:
//   GetInstancesAcross     GetInstances of 10,000 instances of a
//                          20-property class from the host, full form;
//   GetInstancesInProcess  the same enumeration on the same provider's
//                          session in this process;
//   GetInstanceRoundTrips  1,000 GetInstance requests, each on a
//                          connection of its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "OoppHostHarness.h"
#include "OoppTestProvider.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace req = com::vantor::pelk::tirsa::oopp::req;

const unsigned VOLUMES = 10000;
const unsigned ROUND_TRIPS = 1000;

api::PropertySet populated()
{
    api::PropertySet p;
    p.add(api::Property(api::InstanceConstraints::getAssurePopulated(), api::Value(true, api::Type::TYPE_BOOLEAN)));
    return p;
}

struct Counter : api::InstanceCollector {
    std::size_t n = 0;
    std::size_t props = 0;
    bool add(const api::InstanceRef& i) override
    {
        ++n;
        CI_AutoPtr_U<api::ConstPropertyIterator> all = i->getProperties(false);
        while (all->hasNext()) {
            all->next();
            ++props;
        }
        return true;
    }
};

oopptest::Host& host()
{
    static struct Started {
        Started() : h("bench" + std::to_string(::getpid()), VOLUMES)
        {
            req::OoppXmlOps::initialize();
            h.start();
        }
        oopptest::Host h;
    } started;
    return started.h;
}

void GetInstancesAcross(benchmark::State& state)
{
    oopptest::Host& h = host();
    const api::PropertySet cn = populated();
    for (auto _ : state) {
        Counter c;
        h.run(req::RequestRef(new req::GetInstances(h.session, c, oopptest::volumeClass(), cn)));
        if (c.n != VOLUMES || c.props != 20u * VOLUMES)
            state.SkipWithError("incomplete enumeration");
    }
    state.SetItemsProcessed(state.iterations() * VOLUMES);
}

void GetInstancesInProcess(benchmark::State& state)
{
    // The cache file goes to the host's directory, removed at the end.
    static api::SessionRef local = api::Session::getSession(
        "benchlocal:inproc", oopptest::providerSettings("benchlocal", "inproc", host().dir, VOLUMES));
    const api::PropertySet cn = populated();
    for (auto _ : state) {
        Counter c;
        api::Session::InstanceIteratorRef it = local->getInstances(oopptest::volumeClass(), cn);
        while (it->hasNext())
            c.add(it->next());
        if (c.n != VOLUMES)
            state.SkipWithError("incomplete enumeration");
    }
    state.SetItemsProcessed(state.iterations() * VOLUMES);
}

void GetInstanceRoundTrips(benchmark::State& state)
{
    oopptest::Host& h = host();
    for (auto _ : state) {
        for (unsigned i = 0; i < ROUND_TRIPS; ++i) {
            com::vantor::pelk::bexl::mem::RcoRef<req::GetInstance> one(new req::GetInstance(
                h.session, "root/oopptest:OT_Volume%Id=v" + std::to_string(i), api::PropertySet::EMPTY));
            h.run(req::RequestRef(one.get()));
            if (!one->getInstance())
                state.SkipWithError("no instance");
        }
    }
    state.SetItemsProcessed(state.iterations() * ROUND_TRIPS);
}

BENCHMARK(GetInstancesAcross)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetInstancesInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetInstanceRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
