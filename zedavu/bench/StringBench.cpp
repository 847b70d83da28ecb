// CI_String beside std::string: copying and comparing, short and long texts.
// Run: zedavu_StringBench (a Release build without sanitizers gives the
// figures that matter).
#include <benchmark/benchmark.h>

#include <string>

#include "CI_String.h"

namespace {

std::string text(size_t n)
{
    std::string t;
    for (size_t i = 0; i < n; ++i)
        t += static_cast<char>('a' + i % 26);
    return t;
}

void CI_String_Copy(benchmark::State& state)
{
    std::string t = text(static_cast<size_t>(state.range(0)));
    CI_String s(t.c_str());
    for (auto _ : state) {
        CI_String copy(s);
        benchmark::DoNotOptimize(copy);
    }
}

void std_string_Copy(benchmark::State& state)
{
    std::string s = text(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::string copy(s);
        benchmark::DoNotOptimize(copy);
    }
}

void CI_String_Assign(benchmark::State& state)
{
    std::string t = text(static_cast<size_t>(state.range(0)));
    CI_String a(t.c_str()), b((t + "x").c_str()), target;
    bool flip = false;
    for (auto _ : state) {
        target = flip ? a : b;
        flip = !flip;
        benchmark::DoNotOptimize(target);
    }
}

void std_string_Assign(benchmark::State& state)
{
    std::string a = text(static_cast<size_t>(state.range(0))), b = a + "x", target;
    bool flip = false;
    for (auto _ : state) {
        target = flip ? a : b;
        flip = !flip;
        benchmark::DoNotOptimize(target);
    }
}

// Equal texts in separate blocks, so the bytes are really compared.
void CI_String_CompareEqual(benchmark::State& state)
{
    std::string t = text(static_cast<size_t>(state.range(0)));
    CI_String a(t.c_str()), b(t.c_str());
    for (auto _ : state) {
        bool eq = a == b;
        benchmark::DoNotOptimize(eq);
        benchmark::DoNotOptimize(a);
    }
}

void std_string_CompareEqual(benchmark::State& state)
{
    std::string a = text(static_cast<size_t>(state.range(0))), b = a;
    for (auto _ : state) {
        bool eq = a == b;
        benchmark::DoNotOptimize(eq);
        benchmark::DoNotOptimize(a);
    }
}

void CI_String_CompareLess(benchmark::State& state)
{
    std::string t = text(static_cast<size_t>(state.range(0)));
    CI_String a(t.c_str()), b((t + "b").c_str());
    for (auto _ : state) {
        bool lt = a < b;
        benchmark::DoNotOptimize(lt);
        benchmark::DoNotOptimize(a);
    }
}

void std_string_CompareLess(benchmark::State& state)
{
    std::string a = text(static_cast<size_t>(state.range(0))), b = a + "b";
    for (auto _ : state) {
        bool lt = a < b;
        benchmark::DoNotOptimize(lt);
        benchmark::DoNotOptimize(a);
    }
}

}  // namespace

BENCHMARK(CI_String_Copy)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(std_string_Copy)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(CI_String_Assign)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(std_string_Assign)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(CI_String_CompareEqual)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(std_string_CompareEqual)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(CI_String_CompareLess)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(std_string_CompareLess)->Arg(8)->Arg(64)->Arg(1024);
