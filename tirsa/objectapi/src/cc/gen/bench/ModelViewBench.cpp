// Typed accessors of a generated view beside the same reads and writes
// through the instance's own property operations with the name.
#include <benchmark/benchmark.h>

#include <string>

#include "com/vantor/pelk/tirsa/api/CIM_ManagedSystemElement.h"
#include "../test/ModelFakes.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace mem = com::vantor::pelk::bexl::mem;

class Element : public modeltest::FakeInstance<api::CIM_ManagedSystemElement> {};

const int64_t CALLS = 1000000;

void ViewUint16(benchmark::State& state)
{
    mem::RcoRef<Element> e(new Element);
    api::Value::uint16 v = 0;
    for (auto _ : state) {
        e->setHealthState(v);
        v = static_cast<api::Value::uint16>(e->getHealthState() + 1);
    }
    benchmark::DoNotOptimize(v);
}

void DirectUint16(benchmark::State& state)
{
    mem::RcoRef<Element> e(new Element);
    api::Instance& inst = *e;
    const std::string name("HealthState");
    api::Value::uint16 v = 0;
    for (auto _ : state) {
        inst.setProperty(name, api::Value(v, api::Type::TYPE_UINT16));
        v = static_cast<api::Value::uint16>(inst.getProperty(name).getValue().getUint16() + 1);
    }
    benchmark::DoNotOptimize(v);
}

void ViewString(benchmark::State& state)
{
    mem::RcoRef<Element> e(new Element);
    const std::string text("drive enclosure 7");
    std::size_t n = 0;
    for (auto _ : state) {
        e->setElementName(text);
        n += e->getElementName().size();
    }
    benchmark::DoNotOptimize(n);
}

void DirectString(benchmark::State& state)
{
    mem::RcoRef<Element> e(new Element);
    api::Instance& inst = *e;
    const std::string name("ElementName");
    const std::string text("drive enclosure 7");
    std::size_t n = 0;
    for (auto _ : state) {
        inst.setProperty(name, api::Value(text, api::Type::TYPE_STRING));
        n += std::string(inst.getProperty(name).getValue().getString()).size();
    }
    benchmark::DoNotOptimize(n);
}

}  // namespace

BENCHMARK(ViewUint16)->Iterations(CALLS);
BENCHMARK(DirectUint16)->Iterations(CALLS);
BENCHMARK(ViewString)->Iterations(CALLS);
BENCHMARK(DirectString)->Iterations(CALLS);
