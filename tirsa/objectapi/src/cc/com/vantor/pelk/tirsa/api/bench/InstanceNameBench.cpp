// Instance names: encoding and decoding 100,000 names of a class with three
// keys, one a reference, beside the same text built from a std::map of key
// texts ordered ignoring case and split again with std::string::find.
// Run: tirsa_InstanceNameBench (a Release build without sanitizers gives the
// figures that matter).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using api::Type;
using api::Value;

const int NAMES = 100000;
const int DISTINCT = 1000;

const api::ClassDef& portClass()
{
    static const tirsatest::FixtureClass c(
        "ns:Port", nullptr,
        {{"Disk", Type::TYPE_REFERENCE, true, false, &tirsatest::classes::disk()},
         {"Number", Type::TYPE_UINT32, true, false, nullptr},
         {"Name", Type::TYPE_STRING, true, false, nullptr}});
    return c.def();
}

struct Ports {
    api::SessionRef session{new tirsatest::FixtureSession({&tirsatest::classes::disk(), &portClass()})};
    std::vector<api::InstanceRef> ports;

    Ports()
    {
        for (uint32_t i = 0; i < DISTINCT; ++i) {
            api::InstanceRef disk = tirsatest::makeInstance(
                *session, tirsatest::classes::disk(),
                {{"Id", Value(i, Type::TYPE_UINT32)}, {"System", Value("sys-a", Type::TYPE_STRING)}});
            ports.push_back(tirsatest::makeInstance(
                *session, portClass(),
                {{"Disk", Value(disk, Type::TYPE_REFERENCE)},
                 {"Number", Value(i * 7, Type::TYPE_UINT32)},
                 {"Name", Value("port " + std::to_string(i), Type::TYPE_STRING)}}));
        }
    }
};

void InstanceName_EncodeDecode(benchmark::State& state)
{
    Ports p;
    for (auto _ : state) {
        for (int i = 0; i < NAMES; ++i) {
            const std::string name = api::InstanceName::encode(p.ports[i % DISTINCT]);
            api::PropertySet keys;
            benchmark::DoNotOptimize(&api::InstanceName::decode(keys, name, p.session));
            benchmark::DoNotOptimize(keys);
        }
    }
    state.SetItemsProcessed(state.iterations() * NAMES);
}

typedef std::map<std::string, std::string, com::vantor::pelk::bexl::type::StringLessIgnoreCase>
    KeyMap;

std::string build(const std::string& cls, const KeyMap& keys)
{
    std::string out = cls;
    for (const auto& k : keys) {
        out += '%';
        out += k.first;
        out += '=';
        out += k.second;
    }
    return out;
}

std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '=' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> split(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t at = text.find('%');
    while (at != std::string::npos) {
        const std::size_t eq = text.find('=', at + 1);
        const std::size_t next = text.find('%', eq);
        out.emplace_back(text.substr(at + 1, eq - at - 1),
                         text.substr(eq + 1, next == std::string::npos ? next : next - eq - 1));
        at = next;
    }
    return out;
}

void StdMap_BuildSplit(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < NAMES; ++i) {
            const uint32_t n = static_cast<uint32_t>(i % DISTINCT);
            const std::string disk = build(
                "ns:Disk", KeyMap{{"Id", std::to_string(n)}, {"System", "sys-a"}});
            const std::string name =
                build("ns:Port", KeyMap{{"Disk", escape(disk)},
                                        {"Number", std::to_string(n * 7)},
                                        {"Name", "port " + std::to_string(n)}});
            benchmark::DoNotOptimize(split(name));
        }
    }
    state.SetItemsProcessed(state.iterations() * NAMES);
}

BENCHMARK(InstanceName_EncodeDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMap_BuildSplit)->Unit(benchmark::kMillisecond);

}  // namespace
