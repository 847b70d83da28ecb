// Marshalling 10,000 instances of 20 properties to "VTRS" strings and
// reading them back, beside the server's CIM-XML writer and reader doing
// the same for the same instances as one EnumerateInstances response.
// Target: the marshalled round trip takes at most the CIM-XML round trip.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "CIMUtil.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNCIMMessage.h"
#include "WXNLog.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using api::Type;
using api::Value;
using com::vantor::pelk::tirsa::serial::Element;

const int kInstances = 10000;
const char* const kWhen = "20260101120000.000000+000";

const api::ClassDef& benchDisk()
{
    static const tirsatest::FixtureClass c(
        "root/cimv2:Qumo_BenchDisk", nullptr,
        {{"DeviceID", Type::TYPE_STRING, true, false, nullptr},
         {"SystemName", Type::TYPE_STRING, true, false, nullptr},
         {"ElementName", Type::TYPE_STRING, false, false, nullptr},
         {"BlockSize", Type::TYPE_UINT64, false, false, nullptr},
         {"NumberOfBlocks", Type::TYPE_UINT64, false, false, nullptr},
         {"HealthState", Type::TYPE_UINT16, false, false, nullptr},
         {"OperationalStatus", Type::TYPE_UINT16_ARRAY, false, false, nullptr},
         {"InstallDate", Type::TYPE_DATETIME, false, false, nullptr},
         {"Caption", Type::TYPE_STRING, false, false, nullptr},
         {"Description", Type::TYPE_STRING, false, false, nullptr},
         {"Enabled", Type::TYPE_BOOLEAN, false, false, nullptr},
         {"Temperature", Type::TYPE_SINT32, false, false, nullptr},
         {"Ratio", Type::TYPE_REAL64, false, false, nullptr},
         {"Vendor", Type::TYPE_STRING, false, false, nullptr},
         {"Model", Type::TYPE_STRING, false, false, nullptr},
         {"SerialNumber", Type::TYPE_STRING, false, false, nullptr},
         {"Firmware", Type::TYPE_STRING, false, false, nullptr},
         {"Speed", Type::TYPE_UINT32, false, false, nullptr},
         {"Ports", Type::TYPE_UINT16, false, false, nullptr},
         {"Tags", Type::TYPE_STRING_ARRAY, false, false, nullptr}});
    return c.def();
}

api::SessionRef& benchSession()
{
    static api::SessionRef session(
        new tirsatest::FixtureSession(std::vector<const api::ClassDef*>{&benchDisk()}));
    return session;
}

Value strings(std::initializer_list<const char*> texts)
{
    Value v(Type::TYPE_STRING_ARRAY);
    Value::ValueArray& into = v.getArray();
    for (const char* t : texts)
        into.emplace_back(t, Type::TYPE_STRING);
    return v;
}

const std::vector<api::InstanceRef>& instances()
{
    static const std::vector<api::InstanceRef> all = [] {
        std::vector<api::InstanceRef> v;
        v.reserve(kInstances);
        Value status(Type::TYPE_UINT16_ARRAY);
        status.getArray().emplace_back(uint16_t(2), Type::TYPE_UINT16);
        status.getArray().emplace_back(uint16_t(32768), Type::TYPE_UINT16);
        for (int n = 0; n < kInstances; ++n) {
            const std::string id = std::to_string(n);
            v.push_back(tirsatest::makeInstance(
                *benchSession(), benchDisk(),
                {{"DeviceID", Value("disk-" + id, Type::TYPE_STRING)},
                 {"SystemName", Value("array-07", Type::TYPE_STRING)},
                 {"ElementName", Value("Disk \"" + id + "\" in enclosure <3>", Type::TYPE_STRING)},
                 {"BlockSize", Value(512ULL, Type::TYPE_UINT64)},
                 {"NumberOfBlocks", Value(1953525168ULL + n, Type::TYPE_UINT64)},
                 {"HealthState", Value(uint16_t(5), Type::TYPE_UINT16)},
                 {"OperationalStatus", status},
                 {"InstallDate", Value(kWhen, Type::TYPE_DATETIME)},
                 {"Caption", Value(Type::TYPE_STRING)},
                 {"Description", Value("A disk of the bench array", Type::TYPE_STRING)},
                 {"Enabled", Value(true, Type::TYPE_BOOLEAN)},
                 {"Temperature", Value(int32_t(38), Type::TYPE_SINT32)},
                 {"Ratio", Value(0.75, Type::TYPE_REAL64)},
                 {"Vendor", Value("Vantor", Type::TYPE_STRING)},
                 {"Model", Value("VX-9000", Type::TYPE_STRING)},
                 {"SerialNumber", Value("SN" + id, Type::TYPE_STRING)},
                 {"Firmware", Value("4.2.1", Type::TYPE_STRING)},
                 {"Speed", Value(uint32_t(12000), Type::TYPE_UINT32)},
                 {"Ports", Value(uint16_t(2), Type::TYPE_UINT16)},
                 {"Tags", strings({"hot", "spare"})}}));
        }
        return v;
    }();
    return all;
}

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

WXNSmrPtr<IWexaProperty> property(const char* name, IWexaValue* value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), key));
}

const std::vector<WXNSmrPtr<IWexaObject> >& cimInstances()
{
    static const std::vector<WXNSmrPtr<IWexaObject> > all = [] {
        WXNSmrPtr<IWexaType> u16Array(new CWexaType("uint16", true, false, true, false, false));
        WXNSmrPtr<IWexaType> strArray(new CWexaType("string", true, false, true, false, false));
        std::vector<WXNSmrPtr<IWexaObject> > v;
        for (int n = 0; n < kInstances; ++n) {
            const std::string id = std::to_string(n);
            WXNSmrPtr<PropertyList> props(new PropertyList());
            props->append(property("DeviceID", new CWexaValue(WXNString(("disk-" + id).c_str())), true));
            props->append(property("SystemName", new CWexaValue(WXNString("array-07")), true));
            props->append(property(
                "ElementName",
                new CWexaValue(WXNString(("Disk \"" + id + "\" in enclosure <3>").c_str()))));
            props->append(property("BlockSize", new CWexaValue((WXNuint64)512, CWexaType::uint64)));
            props->append(property("NumberOfBlocks",
                                   new CWexaValue((WXNuint64)(1953525168ULL + n), CWexaType::uint64)));
            props->append(property("HealthState", new CWexaValue((unsigned short)5, CWexaType::uint16)));
            WXNSmrPtr<ValueList> status(new ValueList());
            status->append(WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned short)2, CWexaType::uint16)));
            status->append(WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned short)32768, CWexaType::uint16)));
            props->append(property("OperationalStatus", new CWexaValue(status, u16Array)));
            props->append(property("InstallDate", new CWexaValue(WXNdatetime(WXNString(kWhen)))));
            props->append(property("Caption", new CWexaValue(CWexaType::string)));
            props->append(property("Description", new CWexaValue(WXNString("A disk of the bench array"))));
            props->append(property("Enabled", new CWexaValue(true, CWexaType::boolean)));
            props->append(property("Temperature", new CWexaValue(38, CWexaType::sint32)));
            props->append(property("Ratio", new CWexaValue(0.75, CWexaType::real64)));
            props->append(property("Vendor", new CWexaValue(WXNString("Vantor"))));
            props->append(property("Model", new CWexaValue(WXNString("VX-9000"))));
            props->append(property("SerialNumber", new CWexaValue(WXNString(("SN" + id).c_str()))));
            props->append(property("Firmware", new CWexaValue(WXNString("4.2.1"))));
            props->append(property("Speed", new CWexaValue(12000u, CWexaType::uint32)));
            props->append(property("Ports", new CWexaValue((unsigned short)2, CWexaType::uint16)));
            WXNSmrPtr<ValueList> tags(new ValueList());
            tags->append(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("hot"))));
            tags->append(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("spare"))));
            props->append(property("Tags", new CWexaValue(tags, strArray)));
            v.push_back(WXNSmrPtr<IWexaObject>(
                new CWexaObject("root/cimv2", "Qumo_BenchDisk", WXNString(id.c_str()), props)));
        }
        return v;
    }();
    return all;
}

class NullDestination : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }
};

void BM_CimXmlWriteAndRead(benchmark::State& state)
{
    static const bool logReady = [] {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new NullDestination(), "bench");
        return true;
    }();
    (void)logReady;
    const std::vector<WXNSmrPtr<IWexaObject> >& all = cimInstances();
    for (auto _ : state) {
        std::ostringstream out;
        CIMUtil::StreamMessageHeader(out, 1001);
        out << "<SIMPLERSP><IMETHODRESPONSE NAME=\"EnumerateInstances\"><IRETURNVALUE>";
        for (size_t i = 0; i < all.size(); ++i)
            CIMUtil::StreamValueNamedInstance(out, *all[i], WXNSmrPtr<ValueList>(), true, false);
        out << "</IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP>";
        CIMUtil::StreamMessageTrailer(out);
        std::istringstream in(out.str());
        WXNCIMMessage message(in, false, false);
        WXNCIMReturnValue::NamedInstanceListPtr named =
            message.getSimpleRsp()->getMethodResponse()->getReturnValue()->getNamedInstanceList();
        if (!message.isWellFormed() || named.IsNull() ||
            named->entries() != static_cast<uint64_t>(kInstances))
            state.SkipWithError("the response was not read completely");
        benchmark::DoNotOptimize(named);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInstances);
}

void BM_MarshalAndRead(benchmark::State& state)
{
    const std::vector<api::InstanceRef>& all = instances();
    for (auto _ : state) {
        size_t records = 0;
        for (const api::InstanceRef& instance : all) {
            const std::string text = Element(*instance, true).marshal();
            const Element back(text);
            records += back.classname().size();
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInstances);
}

void BM_MarshalReadAndReconstitute(benchmark::State& state)
{
    const std::vector<api::InstanceRef>& all = instances();
    const api::Session& session = *benchSession();
    for (auto _ : state) {
        size_t made = 0;
        for (const api::InstanceRef& instance : all) {
            const std::string text = Element(*instance, true).marshal();
            made += Element(text).reconstitute(session, true) ? 1 : 0;
        }
        benchmark::DoNotOptimize(made);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInstances);
}

}  // namespace

BENCHMARK(BM_CimXmlWriteAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarshalAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarshalReadAndReconstitute)->Unit(benchmark::kMillisecond);
