// EnumerateInstances of 100,000 small instances from four providers
// through the operation handler (provider threads, transactions, access
// check per instance, the result collection) to a consumer on the calling
// thread, beside the same instances handed to the consumer by one plain
// loop. Run in a Release build.
#include <benchmark/benchmark.h>

#include "LocalEnumerateInstancesOperation.h"
#include "OhTestSupport.h"

namespace {

const int InstancesPerProvider = 25000;

// The four providers of Oh_Thing, each with its quarter of the instances.
ohtest::World& preparedWorld()
{
    static ohtest::World& w = [] () -> ohtest::World& {
        ohtest::World& world = ohtest::world();
        world.reset();
        world.authenticator.setRecording(false);
        int id = 0;
        for (ohtest::TestProvider* p : {&world.alpha, &world.beta, &world.gamma, &world.delta}) {
            for (int i = 0; i < InstancesPerProvider; ++i)
                p->instances.push_back(ohtest::instance("Oh_Thing", std::to_string(id++)));
        }
        return world;
    }();
    return w;
}

// The consumer: takes each instance as the adapter's writer would.
inline void consume(const WXNSmrPtr<IWexaObject>& instance, size_t& count)
{
    benchmark::DoNotOptimize(instance.Get());
    ++count;
}

// Arg 1: every instance passes the caller's access check (the server's
// rule and the security plug-in); arg 0: CIM request authentication is
// switched off, so the checks answer at once.
void BM_EnumerateInstancesThroughTheHandler(benchmark::State& state)
{
    ohtest::World& w = preparedWorld();
    ohtest::ServerLog log;
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                              state.range(0) != 0);
    size_t total = 0;
    for (auto _ : state) {
        WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> op(
            new qumo::LocalEnumerateInstancesOperation(ohtest::NS, "Oh_Thing", ohtest::token(), 0,
                                                        true, false,
                                                        WXNSmrPtr<WXNValSlist<WXNString> >()));
        WXNSmrPtr<IWexaEnumerateInstancesOperation> typed;
        ForceCopySmrPtr(typed, op);
        w.handler->handleEnumerateInstances(typed);
        size_t count = 0;
        while (op->hasNext())
            consume(op->next(), count);
        op->signalProcessCompletion();
        if (count != 4u * InstancesPerProvider)
            state.SkipWithError("instances were lost");
        total += count;
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled", true);
}
BENCHMARK(BM_EnumerateInstancesThroughTheHandler)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SameInstancesByOnePlainLoop(benchmark::State& state)
{
    ohtest::World& w = preparedWorld();
    size_t total = 0;
    for (auto _ : state) {
        size_t count = 0;
        for (ohtest::TestProvider* p : {&w.alpha, &w.beta, &w.gamma, &w.delta})
            for (const WXNSmrPtr<IWexaObject>& instance : p->instances)
                consume(instance, count);
        total += count;
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_SameInstancesByOnePlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
