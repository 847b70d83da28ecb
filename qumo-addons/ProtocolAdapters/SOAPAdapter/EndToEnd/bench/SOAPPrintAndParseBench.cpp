// The two paths every WS-Management reply and request takes, each beside a
// baseline in the same run:
// - printXML of a Pull reply holding 10,000 items of the CIM-XML benchmark
//   class (about 1.6 KB each, with their endpoint references) into a
//   reused buffer, beside appending the very same bytes to that buffer;
// - the parse of a 1 MB request through the parser chain with the four
//   WS-Management header parsers, beside a bare Xerces SAX2 parse of the
//   same bytes with an empty handler.
// Built, not run by the tests; the ratios are what to read.
#include <benchmark/benchmark.h>

#include <limits>
#include <sstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>

#include "Contexts.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPMessageFactory.h"
#include "SOAPParserChain.h"
#include "SOAPParserMain.h"
#include "WSAddressingParser10.h"
#include "WSEnumeration2004Parser.h"
#include "WSManCim10Parser.h"
#include "WSManagementParser10.h"

namespace {

const int kItems = 10000;
const char* const CLASS_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CX_BenchItem";
const char* const COMMON_URI = "http://schemas.dmtf.org/wbem/wscim/1/common";
const char* const WSA = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const char* const WSMAN = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd";
const char* const WSEN = "http://schemas.xmlsoap.org/ws/2004/09/enumeration";

typedef WXNSmrPtr<SOAPElement> Element;

Element child(const Element& parent, const char* prefix, const char* local, const char* uri,
              const std::string* text = nullptr)
{
    Element e = SOAPElement::makeElement(local, prefix, uri);
    if (text)
        e->setTextValue(*text);
    parent->addChildElement(e);
    e->setParent(parent);
    return e;
}

Element child(const Element& parent, const char* prefix, const char* local, const char* uri,
              const std::string& text)
{
    return child(parent, prefix, local, uri, &text);
}

// An instance of the CIM-XML benchmark class, with its properties.
Element instance(int n, const std::string& pattern)
{
    const std::string id = "item-" + std::to_string(n);
    Element instance = SOAPElement::makeElement("CX_BenchItem", "p", CLASS_URI);
    instance->addNamespaceDeclaration("p", CLASS_URI);
    instance->addNamespaceDeclaration("cim", COMMON_URI);
    child(instance, "p", "Id", CLASS_URI, id);
    child(instance, "p", "SequenceNumber", CLASS_URI, std::to_string(1000000000ULL + n));
    child(instance, "p", "Interval", CLASS_URI, std::string("60000"));
    Element stamp = child(instance, "p", "TimeStamp", CLASS_URI);
    child(stamp, "cim", "Datetime", COMMON_URI, std::string("2026-12-17T09:15:00Z"));
    child(instance, "p", "Pattern", CLASS_URI, pattern);
    return instance;
}

// Its endpoint reference, under parent.
void endpointReference(const Element& parent, int n)
{
    Element epr = child(parent, "wsa", "EndpointReference", WSA);
    child(epr, "wsa", "Address", WSA,
          std::string("http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"));
    Element parameters = child(epr, "wsa", "ReferenceParameters", WSA);
    child(parameters, "wsman", "ResourceURI", WSMAN, std::string(CLASS_URI));
    Element selectors = child(parameters, "wsman", "SelectorSet", WSMAN);
    child(selectors, "wsman", "Selector", WSMAN, "item-" + std::to_string(n))
        ->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("Name")), "Id");
    child(selectors, "wsman", "Selector", WSMAN, std::string("root/cxbench"))
        ->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("Name")), "__cimnamespace");
}

// One item of a Pull reply as the WS-Management writer lays it out.
Element item(int n, const std::string& pattern)
{
    Element item = SOAPElement::makeElement("Item", "wsman", WSMAN);
    Element i = instance(n, pattern);
    item->addChildElement(i);
    i->setParent(item);
    endpointReference(item, n);
    return item;
}

std::string pattern()
{
    std::string p;
    for (int i = 0; i < 1000; ++i)
        p += static_cast<char>('a' + i % 26);
    return p;
}

struct Reply {
    WXNSmrPtr<SOAPMessage> message;
    std::vector<std::string> pieces;  // the printed bytes, one piece per item
    size_t size = 0;
};

const Reply& reply()
{
    static const Reply r = [] {
        Reply built;
        built.message = SOAPMessageFactory::newInstance(SOAPDefinitions::SOAP_1_2_PROTOCOL)
                            ->createEmptySOAPMessage(1);
        WXNSmrPtr<SOAPEnvelope> envelope = built.message->getEnvelope();
        envelope->addNamespaceDeclaration("wsa", WSA);
        envelope->addNamespaceDeclaration("wsman", WSMAN);
        envelope->addNamespaceDeclaration("wsen", WSEN);
        Element body = makeDynCast<SOAPElement>(envelope->getBody());
        Element items = child(child(body, "wsen", "PullResponse", WSEN), "wsen", "Items", WSEN);
        const std::string text = pattern();
        for (int n = 0; n < kItems; ++n) {
            Element i = item(n, text);
            items->addChildElement(i);
            i->setParent(items);
            std::ostringstream piece;
            i->printXML(piece, std::numeric_limits<size_t>::max());
            built.pieces.push_back(piece.str());
        }
        std::ostringstream whole;
        built.size = envelope->printXML(whole, std::numeric_limits<size_t>::max());
        return built;
    }();
    return r;
}

// Appends everything to a buffer kept across runs, as a reply's buffer is,
// through a put area of its own like the HTTP output stream's.
class AppendSink : public std::streambuf {
public:
    explicit AppendSink(std::string& buffer) : _buffer(buffer)
    {
        setp(_area, _area + sizeof _area);
    }
    ~AppendSink() override { sync(); }

protected:
    int_type overflow(int_type c) override
    {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        _buffer.append(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(_area, _area + sizeof _area);
        return 0;
    }

private:
    std::string& _buffer;
    char _area[65536];
};

void BM_PrintPullReply(benchmark::State& state)
{
    const Reply& r = reply();
    std::string buffer;
    buffer.reserve(r.size);
    for (auto _ : state) {
        buffer.clear();
        AppendSink sink(buffer);
        std::ostream out(&sink);
        r.message->getEnvelope()->printXML(out, r.message->getMessageSize());
        out.flush();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(r.size));
}
BENCHMARK(BM_PrintPullReply)->Unit(benchmark::kMillisecond);

void BM_AppendSameBytes(benchmark::State& state)
{
    const Reply& r = reply();
    std::string buffer;
    buffer.reserve(r.size);
    for (auto _ : state) {
        buffer.clear();
        for (const std::string& piece : r.pieces)
            buffer.append(piece);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(r.size));
}
BENCHMARK(BM_AppendSameBytes)->Unit(benchmark::kMillisecond);

// A WS-Management Put of about 1 MB: the usual headers and a body of items.
const std::string& request()
{
    static const std::string text = [] {
        SOAPParserMain::initialize();
        std::string body;
        const std::string p = pattern();
        // Instances that refer to others, as a Put or Create carries them.
        for (int n = 0; body.size() < 1024 * 1024; ++n) {
            Element i = instance(n, p);
            endpointReference(child(i, "p", "Peer", CLASS_URI), n + 1);
            std::ostringstream out;
            i->printXML(out, std::numeric_limits<size_t>::max());
            body += out.str();
        }
        return std::string(
                   "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                   "xmlns:wsa=\"") +
               WSA + "\" xmlns:wsman=\"" + WSMAN +
               "\"><s:Header>"
               "<wsa:To>http://127.0.0.1/wsman</wsa:To>"
               "<wsman:ResourceURI s:mustUnderstand=\"true\">" +
               CLASS_URI +
               "</wsman:ResourceURI><wsa:ReplyTo><wsa:Address>"
               "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address>"
               "</wsa:ReplyTo><wsa:Action s:mustUnderstand=\"true\">"
               "http://schemas.xmlsoap.org/ws/2004/09/transfer/Put</wsa:Action>"
               "<wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">153600</wsman:MaxEnvelopeSize>"
               "<wsa:MessageID>uuid:00000000-1111-4222-8333-444444444444</wsa:MessageID>"
               "<wsman:SelectorSet><wsman:Selector Name=\"Id\">item-1</wsman:Selector>"
               "</wsman:SelectorSet></s:Header><s:Body><b:Put xmlns:b=\"urn:bench\">" +
               body + "</b:Put></s:Body></s:Envelope>";
    }();
    return text;
}

void BM_ParseThroughChain(benchmark::State& state)
{
    const std::string& text = request();
    for (auto _ : state) {
        WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
        WXNSmrPtr<MessageContextBase> context(new MessageContext(""));
        chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSManagementParser10()), context,
                         "wsmanparser");
        chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSAddressingParser10()), context,
                         "wsaddressingparser");
        chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSEnumeration2004Parser()), context, "");
        chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSManCim10Parser()), context, "");
        chain->parse(text);
        if (chain->getErrorCount() != 0 || chain->getSOAPMessage().IsNull()) {
            state.SkipWithError("the request did not parse");
            break;
        }
        benchmark::DoNotOptimize(chain->getSOAPMessage().Get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseThroughChain)->Unit(benchmark::kMillisecond);

void BM_BareXercesSAX2(benchmark::State& state)
{
    using namespace XERCES_CPP_NAMESPACE;
    const std::string& text = request();
    DefaultHandler handler;
    for (auto _ : state) {
        SAX2XMLReader* reader = XMLReaderFactory::createXMLReader();
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "");
        reader->parse(source);
        benchmark::DoNotOptimize(reader->getErrorCount());
        delete reader;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BareXercesSAX2)->Unit(benchmark::kMillisecond);

}  // namespace
