// libFuzzer target over the CQL compiler: the input is a query text,
// compiled for a fixed session of the object layer's test provider; a text
// that compiles is evaluated on five fixed items. Every input must end in
// a filter or the object layer's Exception. An input whose first byte is
// 0x80 or above is a WQL filter query instead: the rest is rewritten as CQL
// the way the indication queue rewrites it, then compiled and evaluated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <pthread.h>
#include <unistd.h>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlFilterFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace cql = com::vantor::pelk::tirsa::api::filt::cql;

struct Fixture {
    Fixture()
    {
        const std::string prefix = "fz/com.vantor.pelk.tirsa.api.Session.";
        com::vantor::pelk::bexl::io::Properties p;
        p.setProperty(prefix + "providers", "p1");
        p.setProperty(prefix + "provider.p1.resource", "TirsaTestProvider");
        p.setProperty(prefix + "provider.p1.entry", "com.vantor.pelk.tirsa.test.TestSession");
        p.setProperty(prefix + "cache.file", "/tmp/fuzz-tirsa-cql-" + std::to_string(::getpid()));
        p.setProperty(prefix + "x.count", "5");
        session = api::Session::getSession("fz", p);
        api::Session::InstanceIteratorRef all =
            session->getInstances(session->getClass("root/tirsatest:CIM_X"), api::PropertySet::EMPTY);
        while (all->hasNext())
            items.push_back(api::ConstInstanceRef(all->next()));
        if (items.size() != 5)
            std::abort();
    }
    api::SessionRef session;
    std::vector<api::ConstInstanceRef> items;
};

struct Input {
    Fixture* fixture;
    std::string query;
};

void* compileAndEvaluate(void* arg)
{
    const Input& in = *static_cast<const Input*>(arg);
    Fixture* fixture = in.fixture;
    const std::string& query = in.query;
    api::ConstInstanceRef kept;
    try {
        const com::vantor::pelk::bexl::mem::ConstRcoRef<cql::CqlQueryFilter> filter(
            new cql::CqlQueryFilter(query, *fixture->session));
        for (const api::ConstInstanceRef& item : fixture->items) {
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
    Input in{fixture, std::string(reinterpret_cast<const char*>(data), size)};
    if (size > 0 && data[0] >= 0x80) {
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
