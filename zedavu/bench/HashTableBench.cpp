// CI_HashTable_U beside std::unordered_map: building a table by insertion
// and looking up every key, for integer and string keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "CI_HashTable_U.h"
#include "CI_String.h"

namespace {

struct IntKey {
    long v;
};
unsigned int CI_hash(IntKey const& k)
{
    return ::CI_hash(k.v);
}
dv_bool_t CI_keyEq(IntKey const& a, IntKey const& b)
{
    return a.v == b.v;
}

std::vector<long> const& intKeys(size_t n)
{
    static std::vector<long> keys;
    if (keys.size() != n) {
        std::mt19937_64 rng(42);
        keys.clear();
        for (size_t i = 0; i < n; ++i)
            keys.push_back(static_cast<long>(rng() >> 33));
    }
    return keys;
}

std::vector<std::string> const& strKeys(size_t n)
{
    static std::vector<std::string> keys;
    if (keys.size() != n) {
        std::mt19937_64 rng(43);
        keys.clear();
        for (size_t i = 0; i < n; ++i)
            keys.push_back("obj." + std::to_string(rng() % 1000000007) + ".name");
    }
    return keys;
}

std::vector<CI_String> const& ciStrKeys(size_t n)
{
    static std::vector<CI_String> keys;
    if (keys.size() != n) {
        keys.clear();
        for (std::string const& s : strKeys(n))
            keys.push_back(CI_String(s.c_str()));
    }
    return keys;
}

void IntInsert_CI(benchmark::State& st)
{
    auto const& keys = intKeys(st.range(0));
    for (auto _ : st) {
        CI_HashTable_U<IntKey, long> t;
        for (long k : keys)
            t.add(IntKey{k}, k);
        benchmark::DoNotOptimize(t.size());
    }
    st.SetItemsProcessed(st.iterations() * keys.size());
}

void IntInsert_Std(benchmark::State& st)
{
    auto const& keys = intKeys(st.range(0));
    for (auto _ : st) {
        std::unordered_map<long, long> t;
        for (long k : keys)
            t[k] = k;
        benchmark::DoNotOptimize(t.size());
    }
    st.SetItemsProcessed(st.iterations() * keys.size());
}

void IntLookup_CI(benchmark::State& st)
{
    auto const& keys = intKeys(st.range(0));
    CI_HashTable_U<IntKey, long> t;
    for (long k : keys)
        t.add(IntKey{k}, k);
    std::vector<long> order(keys);
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    for (auto _ : st) {
        long sum = 0, v = 0;
        for (long k : order)
            if (t.get(IntKey{k}, v))
                sum += v;
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * keys.size());
}

void IntLookup_Std(benchmark::State& st)
{
    auto const& keys = intKeys(st.range(0));
    std::unordered_map<long, long> t;
    for (long k : keys)
        t[k] = k;
    std::vector<long> order(keys);
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    for (auto _ : st) {
        long sum = 0;
        for (long k : order) {
            auto it = t.find(k);
            if (it != t.end())
                sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * keys.size());
}

void StrInsert_CI(benchmark::State& st)
{
    auto const& keys = ciStrKeys(st.range(0));
    for (auto _ : st) {
        CI_HashTable_U<CI_String, long> t;
        long i = 0;
        for (CI_String const& k : keys)
            t.add(k, ++i);
        benchmark::DoNotOptimize(t.size());
    }
    st.SetItemsProcessed(st.iterations() * keys.size());
}

void StrInsert_Std(benchmark::State& st)
{
    auto const& keys = strKeys(st.range(0));
    for (auto _ : st) {
        std::unordered_map<std::string, long> t;
        long i = 0;
        for (std::string const& k : keys)
            t[k] = ++i;
        benchmark::DoNotOptimize(t.size());
    }
    st.SetItemsProcessed(st.iterations() * keys.size());
}

void StrLookup_CI(benchmark::State& st)
{
    auto const& keys = ciStrKeys(st.range(0));
    CI_HashTable_U<CI_String, long> t;
    long i = 0;
    for (CI_String const& k : keys)
        t.add(k, ++i);
    for (auto _ : st) {
        long sum = 0, v = 0;
        for (CI_String const& k : keys)
            if (t.get(k, v))
                sum += v;
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * keys.size());
}

void StrLookup_Std(benchmark::State& st)
{
    auto const& keys = strKeys(st.range(0));
    std::unordered_map<std::string, long> t;
    long i = 0;
    for (std::string const& k : keys)
        t[k] = ++i;
    for (auto _ : st) {
        long sum = 0;
        for (std::string const& k : keys) {
            auto it = t.find(k);
            if (it != t.end())
                sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * keys.size());
}

} // namespace

// Each class-library figure is registered right before its standard-library
// equivalent, so the two stand side by side in the output.
namespace {

struct Pair {
    char const* name;
    void (*ci)(benchmark::State&);
    void (*std)(benchmark::State&);
    std::vector<int64_t> sizes;
};

int registerPairs()
{
    Pair const pairs[] = {
        {"IntInsert", IntInsert_CI, IntInsert_Std, {1 << 10, 1 << 16, 1 << 20}},
        {"IntLookup", IntLookup_CI, IntLookup_Std, {1 << 10, 1 << 16, 1 << 20}},
        {"StrInsert", StrInsert_CI, StrInsert_Std, {1 << 10, 1 << 16}},
        {"StrLookup", StrLookup_CI, StrLookup_Std, {1 << 10, 1 << 16}},
    };
    for (Pair const& p : pairs) {
        for (int64_t n : p.sizes) {
            benchmark::RegisterBenchmark((std::string(p.name) + "/CI_HashTable_U").c_str(), p.ci)->Arg(n);
            benchmark::RegisterBenchmark((std::string(p.name) + "/std::unordered_map").c_str(), p.std)->Arg(n);
        }
    }
    return 0;
}

int const registered = registerPairs();

} // namespace
