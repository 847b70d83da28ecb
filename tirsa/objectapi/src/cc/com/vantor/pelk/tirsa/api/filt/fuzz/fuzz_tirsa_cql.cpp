// libFuzzer target over the CQL compiler: the input is a query text up to
// its first NUL byte, compiled for a session of the object layer's test
// provider; a text that compiles is evaluated on instances drawn from the
// bytes after the NUL (one to eight instances of CIM_X, CIM_A or CIM_B,
// each property absent, without a value or holding a value of its type,
// arrays of up to four elements, Link an embedded instance drawn the same
// way; the bytes run out into zero values). Every input must end in a
// filter or the object layer's Exception. A query whose first byte is
// 0x80 or above is a WQL filter query instead: the rest is rewritten as CQL
// the way the indication queue rewrites it, then compiled and evaluated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <pthread.h>
#include <unistd.h>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlFilterFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "support/FixtureInstance.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace cql = com::vantor::pelk::tirsa::api::filt::cql;

using api::Type;
using api::Value;

struct Fixture {
    Fixture()
    {
        const std::string prefix = "fz/com.vantor.pelk.tirsa.api.Session.";
        com::vantor::pelk::bexl::io::Properties p;
        p.setProperty(prefix + "providers", "p1");
        p.setProperty(prefix + "provider.p1.resource", "TirsaTestProvider");
        p.setProperty(prefix + "provider.p1.entry", "com.vantor.pelk.tirsa.test.TestSession");
        p.setProperty(prefix + "cache.file", "/tmp/fuzz-tirsa-cql-" + std::to_string(::getpid()));
        p.setProperty(prefix + "x.count", "0");
        session = api::Session::getSession("fz", p);
        for (const char* name : {"CIM_X", "CIM_A", "CIM_B"})
            classes.push_back(&session->getClass(std::string("root/tirsatest:") + name));
    }
    api::SessionRef session;
    std::vector<const api::ClassDef*> classes;
};

api::InstanceRef drawInstance(FuzzedDataProvider& bytes, Fixture& fixture, bool embedded);

Value drawItem(FuzzedDataProvider& bytes, Type::TypeE type, Fixture& fixture, bool embedded)
{
    switch (type) {
    case Type::TYPE_BOOLEAN:
        return Value(bytes.ConsumeBool(), type);
    case Type::TYPE_SINT8:
        return Value(bytes.ConsumeIntegral<int8_t>(), type);
    case Type::TYPE_UINT8:
        return Value(bytes.ConsumeIntegral<uint8_t>(), type);
    case Type::TYPE_SINT16:
        return Value(bytes.ConsumeIntegral<int16_t>(), type);
    case Type::TYPE_UINT16:
        return Value(bytes.ConsumeIntegral<uint16_t>(), type);
    case Type::TYPE_SINT32:
        return Value(bytes.ConsumeIntegral<int32_t>(), type);
    case Type::TYPE_UINT32:
        return Value(bytes.ConsumeIntegral<uint32_t>(), type);
    case Type::TYPE_SINT64:
        return Value(static_cast<Value::sint64>(bytes.ConsumeIntegral<int64_t>()), type);
    case Type::TYPE_UINT64:
        return Value(static_cast<Value::uint64>(bytes.ConsumeIntegral<uint64_t>()), type);
    case Type::TYPE_REAL32: {
        // Every bit pattern: NaNs and infinities too.
        const uint32_t bits = bytes.ConsumeIntegral<uint32_t>();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return Value(v, type);
    }
    case Type::TYPE_REAL64: {
        const uint64_t bits = bytes.ConsumeIntegral<uint64_t>();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return Value(v, type);
    }
    case Type::TYPE_CHAR16:
        return Value(api::char16(bytes.ConsumeIntegral<uint16_t>()), type);
    case Type::TYPE_STRING:
        return Value(bytes.ConsumeRandomLengthString(64), type);
    case Type::TYPE_DATETIME:
        return Value(api::DateTime(bytes.ConsumeIntegral<int64_t>(), bytes.ConsumeBool()), type);
    case Type::TYPE_REFERENCE:
        if (embedded)
            return Value(type);
        return Value(drawInstance(bytes, fixture, true), type);
    default:
        return Value(type);
    }
}

api::InstanceRef drawInstance(FuzzedDataProvider& bytes, Fixture& fixture, bool embedded)
{
    const api::ClassDef& type = *fixture.classes[bytes.ConsumeIntegralInRange<size_t>(0, 2)];
    std::vector<std::pair<std::string, Value>> values;
    CI_AutoPtr_U<api::ConstPropertyDefIterator> defs = type.getProperties();
    while (defs->hasNext()) {
        const api::PropertyDef& def = defs->next();
        const Type::TypeE t = def.getType().getType();
        switch (bytes.ConsumeIntegralInRange<int>(0, 7)) {
        case 6:
            continue;  // absent
        case 7:
            values.emplace_back(def.getName(), Value(t));  // without a value
            continue;
        default:
            break;
        }
        if (!Type::isArray(t)) {
            values.emplace_back(def.getName(), drawItem(bytes, t, fixture, embedded));
            continue;
        }
        Value array(t);
        const size_t n = bytes.ConsumeIntegralInRange<size_t>(0, 4);
        for (size_t k = 0; k < n; ++k)
            array.getArray().push_back(drawItem(bytes, Type::baseType(t), fixture, embedded));
        values.emplace_back(def.getName(), array);
    }
    return tirsatest::makeInstance(*fixture.session, type, values);
}

struct Input {
    Fixture* fixture;
    std::string query;
    const uint8_t* items;
    size_t itemBytes;
};

void* compileAndEvaluate(void* arg)
{
    const Input& in = *static_cast<const Input*>(arg);
    Fixture* fixture = in.fixture;
    const std::string& query = in.query;
    FuzzedDataProvider bytes(in.items, in.itemBytes);
    std::vector<api::ConstInstanceRef> items;
    const size_t count = 1 + bytes.ConsumeIntegralInRange<size_t>(0, 7);
    for (size_t i = 0; i < count; ++i)
        items.push_back(api::ConstInstanceRef(drawInstance(bytes, *fixture, false)));
    api::ConstInstanceRef kept;
    try {
        const com::vantor::pelk::bexl::mem::ConstRcoRef<cql::CqlQueryFilter> filter(
            new cql::CqlQueryFilter(query, *fixture->session));
        for (const api::ConstInstanceRef& item : items) {
            try {
                kept = filter->evaluate(item);
            } catch (const api::Exception&) {
                // A filter may fail on an instance (a missing property).
            }
        }
    } catch (const api::Exception&) {
        // A bad query.
    }
    return nullptr;
}

}  // namespace

// Each input runs on a thread with the platform threads' 2 MB stack, where
// the object layer compiles queries in the server.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture* fixture = new Fixture;
    const uint8_t* nul = size > 0 ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const size_t querySize = nul != nullptr ? static_cast<size_t>(nul - data) : size;
    const size_t rest = nul != nullptr ? size - querySize - 1 : 0;
    Input in{fixture, std::string(reinterpret_cast<const char*>(data), querySize),
             nul != nullptr ? nul + 1 : data + size, rest};
    if (querySize > 0 && data[0] >= 0x80) {
        const std::string wql = in.query.substr(1);
        in.query = com::vantor::pelk::tirsa::api::ind::translateWqlToCql(wql);
        // The rewrite only inserts scopes: the original text stays in order.
        if (in.query.size() < wql.size())
            std::abort();
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attr, &compileAndEvaluate, &in) != 0)
        std::abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return 0;
}
