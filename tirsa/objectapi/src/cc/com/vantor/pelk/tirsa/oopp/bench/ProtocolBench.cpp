// 10,000 instances of a 20-property class from one process's point of view
// to the other's, over one loopback connection, in replies of at most 25:
//   Protocol      each instance as an ins element (its marshalled text)
//                 and its properties as prop elements, written as documents,
//                 framed, read back into trees, instances and values;
//   PlainCopy     the same marshalled texts framed as they are, read back
//                 into instances and values, without XML.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;
using api::Type;
using api::Value;
using com::vantor::pelk::tirsa::oopp::req::OoppXmlOps;
using com::vantor::pelk::tirsa::serial::Element;

const int INSTANCES = 10000;
const int PER_REPLY = 25;
const size_t PROPERTIES = 20;

const api::ClassDef& volume()
{
    static const tirsatest::FixtureClass c(
        "ns:Volume", nullptr,
        {{"Id", Type::TYPE_STRING, true, false, nullptr},
         {"System", Type::TYPE_STRING, true, false, nullptr},
         {"Name", Type::TYPE_STRING, false, false, nullptr},
         {"Caption", Type::TYPE_STRING, false, false, nullptr},
         {"Description", Type::TYPE_STRING, false, false, nullptr},
         {"BlockSize", Type::TYPE_UINT64, false, false, nullptr},
         {"Blocks", Type::TYPE_UINT64, false, false, nullptr},
         {"Consumable", Type::TYPE_UINT64, false, false, nullptr},
         {"Health", Type::TYPE_UINT16, false, false, nullptr},
         {"Status", Type::TYPE_UINT16_ARRAY, false, false, nullptr},
         {"StatusText", Type::TYPE_STRING_ARRAY, false, false, nullptr},
         {"Primordial", Type::TYPE_BOOLEAN, false, false, nullptr},
         {"Thin", Type::TYPE_BOOLEAN, false, false, nullptr},
         {"Created", Type::TYPE_DATETIME, false, false, nullptr},
         {"Ratio", Type::TYPE_REAL64, false, false, nullptr},
         {"Usage", Type::TYPE_UINT16, false, false, nullptr},
         {"Extents", Type::TYPE_UINT32, false, false, nullptr},
         {"Redundancy", Type::TYPE_UINT16, false, false, nullptr},
         {"Pool", Type::TYPE_STRING, false, false, nullptr},
         {"Owner", Type::TYPE_STRING, false, false, nullptr}});
    return c.def();
}

struct Fixture {
    api::SessionRef session{new tirsatest::FixtureSession({&volume()})};
    std::vector<api::InstanceRef> instances;
    tcp::ConnectionSecretRef secret = tcp::ConnectionSecret::generate();
    tcp::TcpAcceptor acceptor = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), secret);
    std::unique_ptr<tcp::TcpMessageStream> out;
    std::unique_ptr<tcp::TcpMessageStream> in;

    Fixture()
    {
        OoppXmlOps::initialize();
        const api::ClassDef& c = volume();
        for (int i = 0; i < INSTANCES; ++i) {
            api::PropertySet p;
            const std::string n = std::to_string(i);
            p.insert(c.getProperty("Id")) = Value("vol-" + n, Type::TYPE_STRING);
            p.insert(c.getProperty("System")) = Value("array-1", Type::TYPE_STRING);
            p.insert(c.getProperty("Name")) = Value("Volume " + n, Type::TYPE_STRING);
            p.insert(c.getProperty("Caption")) = Value("Storage volume", Type::TYPE_STRING);
            p.insert(c.getProperty("Description")) = Value("A volume of the first pool, thin provisioned", Type::TYPE_STRING);
            p.insert(c.getProperty("BlockSize")) = Value(Value::uint64(512), Type::TYPE_UINT64);
            p.insert(c.getProperty("Blocks")) = Value(Value::uint64(2097152 + i), Type::TYPE_UINT64);
            p.insert(c.getProperty("Consumable")) = Value(Value::uint64(2097000 + i), Type::TYPE_UINT64);
            p.insert(c.getProperty("Health")) = Value(uint16_t(5), Type::TYPE_UINT16);
            Value st(Type::TYPE_UINT16_ARRAY);
            st.getArray() = {Value(uint16_t(2), Type::TYPE_UINT16), Value(uint16_t(32768), Type::TYPE_UINT16)};
            p.insert(c.getProperty("Status")) = st;
            Value stt(Type::TYPE_STRING_ARRAY);
            stt.getArray() = {Value("OK", Type::TYPE_STRING), Value("Online", Type::TYPE_STRING)};
            p.insert(c.getProperty("StatusText")) = stt;
            p.insert(c.getProperty("Primordial")) = Value(false, Type::TYPE_BOOLEAN);
            p.insert(c.getProperty("Thin")) = Value(true, Type::TYPE_BOOLEAN);
            p.insert(c.getProperty("Created")) = Value(api::DateTime(1797683696123456LL + i, false), Type::TYPE_DATETIME);
            p.insert(c.getProperty("Ratio")) = Value(0.75, Type::TYPE_REAL64);
            p.insert(c.getProperty("Usage")) = Value(uint16_t(2), Type::TYPE_UINT16);
            p.insert(c.getProperty("Extents")) = Value(uint32_t(i % 7), Type::TYPE_UINT32);
            p.insert(c.getProperty("Redundancy")) = Value(uint16_t(1), Type::TYPE_UINT16);
            p.insert(c.getProperty("Pool")) = Value("pool-1", Type::TYPE_STRING);
            p.insert(c.getProperty("Owner")) = Value("admin", Type::TYPE_STRING);
            instances.push_back(api::InstanceRef(new tirsatest::FixtureInstance(session.get(), c, p)));
        }
        acceptor.open();
        tcp::TcpConnector connector = tcp::TcpMechanism::makeConnector(acceptor.getAddress(), secret);
        out.reset(new tcp::TcpMessageStream(connector.connect()));
        in.reset(new tcp::TcpMessageStream(acceptor.accept()));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Reads a rebuilt instance's values, as a caller would.
size_t readValues(const api::Instance& instance)
{
    size_t n = 0;
    CI_AutoPtr_U<api::ConstPropertyIterator> it = instance.getProperties(false);
    while (it->hasNext())
        n += it->next().getValue().isNull() ? 0 : 1;
    return n;
}

void Protocol(benchmark::State& state)
{
    Fixture& f = fixture();
    const api::ClassDef& c = volume();
    for (auto _ : state) {
        size_t values = 0;
        std::thread reader([&] {
            OoppXmlOps ops;
            std::string text;
            for (int got = 0; got < INSTANCES;) {
                text.clear();
                f.in->recv(text);
                std::unique_ptr<v1::oopp_type> root;
                ops.deserialize(text, root);
                const v1::rsp_type& rsp = root->rsp().get();
                for (const v1::ins_type& ins : rsp.ins()) {
                    Element e(ins);
                    values += readValues(*e.reconstitute(*f.session, true));
                    ++got;
                }
                // Each instance's properties in a run of their own.
                api::PropertySet props;
                for (const v1::prop_type& p : rsp.im_ret()->prop()) {
                    if (props.size() == PROPERTIES) {
                        values += props.size();
                        props = api::PropertySet();
                    }
                    props.add(ops.convertProperty(p, c, f.session));
                }
                values += props.size();
            }
        });
        OoppXmlOps ops;
        std::string text;
        for (int i = 0; i < INSTANCES; i += PER_REPLY) {
            v1::oopp_type root;
            v1::rsp_type rsp(i, 1);
            v1::im_ret_type ret(ops.convertProperty("InvokeMethodReturnValue", Value(uint32_t(0), Type::TYPE_UINT32)));
            for (int k = i; k < i + PER_REPLY && k < INSTANCES; ++k) {
                rsp.ins().push_back(v1::ins_type(Element(*f.instances[k], true).marshal()));
                api::PropertySet props;
                CI_AutoPtr_U<api::ConstPropertyIterator> it = f.instances[k]->getProperties(false);
                while (it->hasNext())
                    props.add(it->next());
                ops.convertProperties(props, ret.prop());
            }
            rsp.im_ret(ret);
            root.rsp(rsp);
            ops.serialize(root, text);
            f.out->send(text);
        }
        reader.join();
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}

void PlainCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        size_t values = 0;
        std::thread reader([&] {
            std::string text;
            for (int got = 0; got < INSTANCES;) {
                text.clear();
                f.in->recv(text);
                size_t pos = 0;
                while (pos < text.size()) {
                    size_t end = text.find('\n', pos);
                    Element e(text.substr(pos, end - pos));
                    values += readValues(*e.reconstitute(*f.session, true));
                    ++got;
                    pos = end + 1;
                }
            }
        });
        std::string text;
        for (int i = 0; i < INSTANCES; i += PER_REPLY) {
            text.clear();
            for (int k = i; k < i + PER_REPLY && k < INSTANCES; ++k) {
                text += Element(*f.instances[k], true).marshal();
                text += '\n';
            }
            f.out->send(text);
        }
        reader.join();
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Protocol)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
