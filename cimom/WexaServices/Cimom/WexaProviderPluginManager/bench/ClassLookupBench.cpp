// Locating the providers of each of 2,000 registered classes in a 6-level
// class tree, beside a std::unordered_map lookup of the same names, so the
// class lists' cost can be read against the map's in one run.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "CWexaType.h"
#include "WexaProviderInfo.h"
#include "WexaProviderNameSpaceList.h"
#include "WexaProviderPluginManagerSaxRecords.h"

namespace {

const int kClasses = 2000;
const int kLevels = 6;
const char* const kNameSpace = "root/vantor/bench";

typedef WexaProviderNameSpaceList::ProviderList ProviderList;

WXNSmrPtr<IWexaType> plainType(const WXNString& name)
{
    return WXNSmrPtr<IWexaType>(new CWexaType(name, true, false, false, false, false));
}

// Level sizes 1, 5, 25, 125, 625 and the rest: each class derives from a
// class one level up, round robin, with two properties of its own.
struct Model {
    Model() : all(new WXNValSlist<WXNSmrPtr<WexaProviderInfo> >())
    {
        WXNSmrPtr<WexaProviderInfo> provider(new WexaProviderInfo());
        provider->setName("BenchProvider");
        provider->setNameSpace(kNameSpace);
        all->append(provider);
        WXNSmrPtr<WexaProviderClassList> list(new WexaProviderClassList(kNameSpace));
        std::vector<std::string> previous;
        int levelSize = 1;
        for (int level = 0; level < kLevels && int(names.size()) < kClasses; ++level) {
            if (level == kLevels - 1)
                levelSize = kClasses - int(names.size());
            std::vector<std::string> current;
            for (int i = 0; i < levelSize; ++i) {
                std::string name = "Bench_Level" + std::to_string(level) + "_Class" + std::to_string(i);
                std::string base = previous.empty() ? "" : previous[i % previous.size()];
                WexaProviderPluginManagerSaxProviderClass record(name.c_str(), base.c_str());
                record._properties.append(new WexaProviderPluginManagerSaxProviderProperty("Id", "string"));
                record._properties.append(new WexaProviderPluginManagerSaxProviderProperty(
                    ("Value" + std::to_string(level)).c_str(), "uint32"));
                WexaProviderNameSpaceList::registerClass(*list, record, provider, plainType);
                current.push_back(name);
                names.push_back(name);
            }
            previous = current;
            levelSize *= 5;
        }
        trees.addClassList(list);
        for (const std::string& name : names) {
            baseline.emplace(name, list->findProviderList(name.c_str())->getProviderList());
            wxnNames.push_back(WXNString(name.c_str()));
        }
    }

    WexaProviderNameSpaceList trees;
    ProviderList all;
    std::vector<std::string> names;
    std::vector<WXNString> wxnNames;
    std::unordered_map<std::string, ProviderList> baseline;
};

Model& model()
{
    static Model m;
    return m;
}

void BM_LocateProviders(benchmark::State& state)
{
    Model& m = model();
    const WXNString nameSpace(kNameSpace);
    for (auto _ : state) {
        for (const WXNString& name : m.wxnNames) {
            ProviderList providers = m.trees.locateProviders(nameSpace, name, m.all);
            benchmark::DoNotOptimize(providers.Get());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(m.wxnNames.size()));
}
BENCHMARK(BM_LocateProviders);

void BM_UnorderedMapBaseline(benchmark::State& state)
{
    Model& m = model();
    for (auto _ : state) {
        for (const std::string& name : m.names) {
            ProviderList providers = m.baseline.find(name)->second;
            benchmark::DoNotOptimize(providers.Get());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(m.names.size()));
}
BENCHMARK(BM_UnorderedMapBaseline);

}  // namespace
