// Values beside their plain standard counterparts, in one run:
//  - making, copying and reading back 1,000,000 Values of mixed scalar
//    types beside the same payloads in a std::variant (target: at most
//    1.5 times the variant);
//  - toString of 1,000,000 numeric Values beside std::to_chars of the same
//    numbers into one buffer (target: at most 3 times to_chars).
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <variant>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using com::vantor::pelk::tirsa::api::char16;
using com::vantor::pelk::tirsa::api::DateTime;
using com::vantor::pelk::tirsa::api::Type;
using com::vantor::pelk::tirsa::api::Value;

const int kValues = 1000000;

typedef std::variant<bool, uint8_t, int16_t, int32_t, unsigned long long, double, char16, DateTime,
                     std::string>
    Plain;

// The i-th payload, in both forms.
Value makeValue(int i)
{
    switch (i % 9) {
    case 0:
        return Value((i & 1) != 0, Type::TYPE_BOOLEAN);
    case 1:
        return Value(static_cast<uint8_t>(i), Type::TYPE_UINT8);
    case 2:
        return Value(static_cast<int16_t>(i), Type::TYPE_SINT16);
    case 3:
        return Value(static_cast<int32_t>(i), Type::TYPE_SINT32);
    case 4:
        return Value(static_cast<unsigned long long>(i) << 20, Type::TYPE_UINT64);
    case 5:
        return Value(i * 0.5, Type::TYPE_REAL64);
    case 6:
        return Value(char16(static_cast<uint16_t>(i)), Type::TYPE_CHAR16);
    case 7:
        return Value(DateTime(static_cast<int64_t>(i), false), Type::TYPE_DATETIME);
    default:
        return Value("short", Type::TYPE_STRING);
    }
}

Plain makePlain(int i)
{
    switch (i % 9) {
    case 0:
        return Plain((i & 1) != 0);
    case 1:
        return Plain(static_cast<uint8_t>(i));
    case 2:
        return Plain(static_cast<int16_t>(i));
    case 3:
        return Plain(static_cast<int32_t>(i));
    case 4:
        return Plain(static_cast<unsigned long long>(i) << 20);
    case 5:
        return Plain(i * 0.5);
    case 6:
        return Plain(char16(static_cast<uint16_t>(i)));
    case 7:
        return Plain(DateTime(static_cast<int64_t>(i), false));
    default:
        return Plain(std::string("short"));
    }
}

double readValue(const Value& v)
{
    switch (v.getType().getType()) {
    case Type::TYPE_BOOLEAN:
        return v.getBoolean() ? 1 : 0;
    case Type::TYPE_UINT8:
        return v.getUint8();
    case Type::TYPE_SINT16:
        return v.getSint16();
    case Type::TYPE_SINT32:
        return v.getSint32();
    case Type::TYPE_UINT64:
        return static_cast<double>(v.getUint64());
    case Type::TYPE_REAL64:
        return v.getReal64();
    case Type::TYPE_CHAR16:
        return v.getChar16().val;
    case Type::TYPE_DATETIME:
        return static_cast<double>(v.getDateTime().getTime());
    default:
        return static_cast<double>(v.getString().size());
    }
}

double readPlain(const Plain& p)
{
    switch (p.index()) {
    case 0:
        return std::get<bool>(p) ? 1 : 0;
    case 1:
        return std::get<uint8_t>(p);
    case 2:
        return std::get<int16_t>(p);
    case 3:
        return std::get<int32_t>(p);
    case 4:
        return static_cast<double>(std::get<unsigned long long>(p));
    case 5:
        return std::get<double>(p);
    case 6:
        return std::get<char16>(p).val;
    case 7:
        return static_cast<double>(std::get<DateTime>(p).getTime());
    default:
        return static_cast<double>(std::get<std::string>(p).size());
    }
}

void BM_ValueMakeCopyRead(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Value> made;
        made.reserve(kValues);
        for (int i = 0; i < kValues; ++i)
            made.push_back(makeValue(i));
        const std::vector<Value> copied(made);
        double sum = 0;
        for (const Value& v : copied)
            sum += readValue(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kValues);
}

void BM_VariantMakeCopyRead(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Plain> made;
        made.reserve(kValues);
        for (int i = 0; i < kValues; ++i)
            made.push_back(makePlain(i));
        const std::vector<Plain> copied(made);
        double sum = 0;
        for (const Plain& p : copied)
            sum += readPlain(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kValues);
}

// Numbers of four kinds, the reals with fractions.
const std::vector<Value>& numericValues()
{
    static const std::vector<Value> all = [] {
        std::vector<Value> v;
        v.reserve(kValues);
        for (int i = 0; i < kValues; ++i) {
            switch (i % 4) {
            case 0:
                v.emplace_back(static_cast<int32_t>(i * 37 - 5000000), Type::TYPE_SINT32);
                break;
            case 1:
                v.emplace_back(static_cast<uint32_t>(i) * 4099u, Type::TYPE_UINT32);
                break;
            case 2:
                v.emplace_back(static_cast<unsigned long long>(i) * 1000003ULL, Type::TYPE_UINT64);
                break;
            default:
                v.emplace_back(i * 1.25 + 0.001, Type::TYPE_REAL64);
                break;
            }
        }
        return v;
    }();
    return all;
}

void BM_ValueToString(benchmark::State& state)
{
    const std::vector<Value>& values = numericValues();
    for (auto _ : state) {
        size_t length = 0;
        for (const Value& v : values)
            length += v.toString().size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kValues);
}

void BM_ToCharsIntoBuffer(benchmark::State& state)
{
    const std::vector<Value>& values = numericValues();
    char buf[400];
    for (auto _ : state) {
        size_t length = 0;
        for (int i = 0; i < kValues; ++i) {
            const Value& v = values[static_cast<size_t>(i)];
            std::to_chars_result r;
            switch (i % 4) {
            case 0:
                r = std::to_chars(buf, buf + sizeof(buf), v.getSint32());
                break;
            case 1:
                r = std::to_chars(buf, buf + sizeof(buf), v.getUint32());
                break;
            case 2:
                r = std::to_chars(buf, buf + sizeof(buf), v.getUint64());
                break;
            default:
                r = std::to_chars(buf, buf + sizeof(buf), v.getReal64(), std::chars_format::fixed,
                                  6);
                break;
            }
            length += static_cast<size_t>(r.ptr - buf);
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kValues);
}

}  // namespace

BENCHMARK(BM_VariantMakeCopyRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueMakeCopyRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCharsIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueToString)->Unit(benchmark::kMillisecond);
