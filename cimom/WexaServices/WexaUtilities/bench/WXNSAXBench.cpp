// The SAX facade against a bare Xerces SAX2 parse of the same CIM-XML bytes.
// The facade's extra work (UTF-8 conversion, attribute lists, per-element
// text) should cost at most 1.3 times the bare parse.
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

#include "CimBenchDocument.h"
#include "WXNSAX.h"

namespace {

const size_t kTargetBytes = 5 * 1024 * 1024;

const std::string& cimDocument()
{
    static const std::string doc = cimBenchDocument(0, kTargetBytes);
    return doc;
}

// Does the least a reader does: looks at each event.
class CountingHandler : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    bool processStartElement(const WXNString&, const WXNXMLAttributeList& attributes) override
    {
        ++elements;
        attributeCount += attributes.getNumberOfAttributes();
        return true;
    }
    bool processEndElement(const WXNString&, const WXNXMLAttributeList&) override { return true; }
    bool processBody(const WXNString& text) override
    {
        textBytes += text.length();
        return true;
    }

    size_t elements = 0;
    size_t attributeCount = 0;
    size_t textBytes = 0;
};

void BM_FacadeParse(benchmark::State& state)
{
    const std::string& doc = cimDocument();
    for (auto _ : state) {
        // Filling the caller's stream is not the facade's work.
        state.PauseTiming();
        std::istringstream in(doc);
        state.ResumeTiming();
        CountingHandler handler;
        WXNSAX sax(in);
        sax.setStartElementHandler(handler);
        sax.setEndElementHandler(handler);
        sax.setBodyHandler(handler);
        sax.parse();
        benchmark::DoNotOptimize(handler.elements);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}

// A bare parse: an empty handler. Hardened, it carries the reader settings
// every parse of outside input gets (no external DTD or entities, an
// entity-expansion limit), which shows how much of the gap is the hardening
// rather than the facade.
void bareParse(benchmark::State& state, bool hardened)
{
    XERCES_CPP_NAMESPACE_USE
    XMLPlatformUtils::Initialize();
    const std::string& doc = cimDocument();
    for (auto _ : state) {
        DefaultHandler handler;
        SecurityManager security;
        SAX2XMLReader* reader = XMLReaderFactory::createXMLReader();
        if (hardened) {
            reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
            reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
            reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        }
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(doc.data()), doc.size(), "");
        reader->parse(source);
        delete reader;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}

void BM_BareXercesParse(benchmark::State& state)
{
    bareParse(state, false);
}

void BM_BareXercesParseHardened(benchmark::State& state)
{
    bareParse(state, true);
}

} // namespace

BENCHMARK(BM_BareXercesParseHardened)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareXercesParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacadeParse)->Unit(benchmark::kMillisecond);
