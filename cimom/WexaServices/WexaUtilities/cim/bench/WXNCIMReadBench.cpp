// Reading a 10,000-instance EnumerateInstances response into the message
// model, beside a bare Xerces SAX2 parse of the same bytes: the gap is what
// the element readers and the object tree cost.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "../../bench/CimBenchDocument.h"
#include "WXNCIMMessage.h"
#include "WXNLog.h"

namespace {

const int kInstances = 10000;

const std::string& enumerateInstancesResponse()
{
    static const std::string doc = cimBenchDocument(kInstances, 0);
    return doc;
}

class NullDestination : public qumo::log::ILogDestination
{
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }
};

void BM_ReadIntoMessage(benchmark::State& state)
{
    static const bool logReady = [] {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new NullDestination(), "bench");
        return true;
    }();
    (void)logReady;
    const std::string& doc = enumerateInstancesResponse();
    for (auto _ : state) {
        state.PauseTiming();
        std::istringstream in(doc);
        state.ResumeTiming();
        WXNCIMMessage message(in, false, false);
        WXNCIMReturnValue::NamedInstanceListPtr named =
            message.getSimpleRsp()->getMethodResponse()->getReturnValue()->getNamedInstanceList();
        if (!message.isWellFormed() || named.IsNull() || named->entries() != static_cast<uint64_t>(kInstances))
            state.SkipWithError("the response was not read completely");
        benchmark::DoNotOptimize(named);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInstances);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}

// The same bytes through Xerces alone, with the settings every parse of
// outside input gets.
void BM_BareXercesSax2(benchmark::State& state)
{
    XERCES_CPP_NAMESPACE_USE
    XMLPlatformUtils::Initialize();
    const std::string& doc = enumerateInstancesResponse();
    for (auto _ : state) {
        DefaultHandler handler;
        SecurityManager security;
        SAX2XMLReader* reader = XMLReaderFactory::createXMLReader();
        reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(doc.data()), doc.size(), "");
        reader->parse(source);
        delete reader;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInstances);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}

}  // namespace

BENCHMARK(BM_BareXercesSax2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntoMessage)->Unit(benchmark::kMillisecond);
