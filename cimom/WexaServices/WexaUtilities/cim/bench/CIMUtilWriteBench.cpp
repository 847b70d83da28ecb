// Writing an EnumerateInstances response of 10,000 instances, beside a bare
// Xerces SAX2 parse of the very bytes written, so the writer's cost can be
// read against the parser's in one run.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "CIMUtil.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"

namespace {

const int kInstances = 10000;

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

WXNSmrPtr<IWexaProperty> property(const char* name, IWexaValue* value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), key));
}

const std::vector<WXNSmrPtr<IWexaObject> >& instances()
{
    static const std::vector<WXNSmrPtr<IWexaObject> > all = [] {
        WXNSmrPtr<IWexaType> u16Array(new CWexaType("uint16", true, false, true, false, false));
        std::vector<WXNSmrPtr<IWexaObject> > v;
        for (int n = 0; n < kInstances; ++n) {
            const std::string id = "disk-" + std::to_string(n);
            WXNSmrPtr<PropertyList> props(new PropertyList());
            props->append(property("DeviceID", new CWexaValue(WXNString(id.c_str())), true));
            props->append(property("SystemName", new CWexaValue(WXNString("array-07")), true));
            props->append(property("ElementName",
                                   new CWexaValue(WXNString(("Disk \"" + std::to_string(n) +
                                                             "\" in enclosure <3>").c_str()))));
            props->append(property("BlockSize", new CWexaValue((WXNuint64)512, CWexaType::uint64)));
            props->append(property("NumberOfBlocks",
                                   new CWexaValue((WXNuint64)(1953525168ULL + n), CWexaType::uint64)));
            props->append(property("HealthState", new CWexaValue((unsigned short)5, CWexaType::uint16)));
            WXNSmrPtr<ValueList> status(new ValueList());
            status->append(WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned short)2, CWexaType::uint16)));
            status->append(WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned short)32768, CWexaType::uint16)));
            props->append(property("OperationalStatus", new CWexaValue(status, u16Array)));
            props->append(property("Caption", new CWexaValue(CWexaType::string)));
            v.push_back(WXNSmrPtr<IWexaObject>(
                new CWexaObject("root/cimv2", "Qumo_BenchDisk", WXNString(id.c_str()), props)));
        }
        return v;
    }();
    return all;
}

void writeResponse(std::ostream& out)
{
    CIMUtil::StreamMessageHeader(out, 1001);
    out << "<SIMPLERSP><IMETHODRESPONSE NAME=\"EnumerateInstances\"><IRETURNVALUE>";
    const std::vector<WXNSmrPtr<IWexaObject> >& all = instances();
    for (size_t i = 0; i < all.size(); ++i) {
        CIMUtil::StreamValueNamedInstance(out, *all[i], WXNSmrPtr<ValueList>(), true, false);
    }
    out << "</IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP>";
    CIMUtil::StreamMessageTrailer(out);
}

const std::string& writtenDocument()
{
    static const std::string doc = [] {
        std::ostringstream out;
        writeResponse(out);
        return out.str();
    }();
    return doc;
}

void BM_WriteEnumerateInstancesResponse(benchmark::State& state)
{
    instances();
    size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        writeResponse(out);
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["instances"] = kInstances;
}

void BM_BareXercesParseOfWrittenResponse(benchmark::State& state)
{
    XERCES_CPP_NAMESPACE_USE
    XMLPlatformUtils::Initialize();
    const std::string& doc = writtenDocument();
    for (auto _ : state) {
        DefaultHandler handler;
        SAX2XMLReader* reader = XMLReaderFactory::createXMLReader();
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(doc.data()), doc.size(), "");
        reader->parse(source);
        delete reader;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}

}  // namespace

BENCHMARK(BM_WriteEnumerateInstancesResponse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXercesParseOfWrittenResponse)->Unit(benchmark::kMillisecond);
