// Typed accessors of a generated view beside the same reads and writes
// through the instance's own property operations with the name.
#include <benchmark/benchmark.h>

#include <string>

#include <map>

#include "com/vantor/pelk/tirsa/api/CIM_ManagedSystemElement.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace mem = com::vantor::pelk::bexl::mem;

// The cheapest store a provider could have: a write replaces the value of a
// property seen before, so what is measured is the view's own share. (The
// test fakes look the definition up on every write.)
class Element : public api::CIM_ManagedSystemElement {
public:
    std::string getNamespace() const override { return "root/bench"; }
    api::SessionRef getSession() const override { return api::SessionRef(); }
    std::string instanceName() const override { return CLASS_NAME; }
    api::FoundProperty findProperty(const std::string& name) const override
    {
        auto it = props.find(name);
        return it == props.end() ? nullptr : &it->second;
    }
    void setProperty(const std::string& name, const api::Value& value) override
    {
        auto it = props.find(name);
        if (it != props.end())
            it->second = value;
        else
            props.emplace(name, api::Property(classDef().getProperty(name), value));
    }

protected:
    bool isSparse() const override { return false; }

private:
    std::map<std::string, api::Property> props;
};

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
