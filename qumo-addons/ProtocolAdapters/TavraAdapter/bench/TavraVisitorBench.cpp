// Rendering 10,000 instances of the CIM-XML benchmark's class CX_BenchItem
// (a string key, a uint64, a uint32, a datetime and a 1,000-character
// string, about 1.1 KB of CIM-XML each) as one REST feed, through the Atom
// and the JSON visitor into their buffers, each instance handed over in its
// wrapper as the adapter's operations do; beside it the CIM-XML writer
// writes the same instances as an EnumerateInstances reply into a stream
// that drops the bytes. One run gives the three times, so the visitors'
// cost reads against the CIM-XML writer's. The Atom and JSON stream
// writers alone, given the texts of the same feeds ready-made and writing
// into the dropping stream, show the writers' share of the visitors' time.
#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "AtomStreamWriterImpl.h"
#include "AtomVisitor.h"
#include "AtomVisitorTestSupport.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "Constants.h"
#include "JsonStreamWriterImpl.h"
#include "JsonVisitor.h"
#include "TavraWexaObject.h"
#include "WXNdatetime.h"

namespace {

using avtest::NS;

const int kInstances = 10000;
const char* const kClass = "CX_BenchItem";

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

WXNSmrPtr<IWexaProperty> property(const char* name, IWexaValue* value, bool key = false) {
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), key));
}

// The instances, and their class in the repository the visitors consult.
const std::vector<WXNSmrPtr<IWexaObject> >& instances() {
    static const std::vector<WXNSmrPtr<IWexaObject> > all = [] {
        avtest::classes()
            .add(kClass)
            .property("Id", CWexaType::string, {"Key"})
            .property("SequenceNumber", CWexaType::uint64)
            .property("Interval", CWexaType::uint32)
            .property("TimeStamp", CWexaType::datetime)
            .property("Pattern", CWexaType::string);
        std::string pattern;
        for (int i = 0; i < 1000; ++i)
            pattern += static_cast<char>('a' + i % 26);
        std::vector<WXNSmrPtr<IWexaObject> > v;
        for (int n = 0; n < kInstances; ++n) {
            const std::string id = "item-" + std::to_string(n);
            WXNSmrPtr<PropertyList> props(new PropertyList());
            props->append(property("Id", new CWexaValue(WXNString(id.c_str())), true));
            props->append(property("SequenceNumber",
                                   new CWexaValue(static_cast<WXNuint64>(1000000000ULL + n), CWexaType::uint64)));
            props->append(property("Interval", new CWexaValue(60000u, CWexaType::uint32)));
            props->append(property("TimeStamp",
                                   new CWexaValue(WXNString("20261217091500.000000+000"), CWexaType::datetime)));
            props->append(property("Pattern", new CWexaValue(WXNString(pattern.c_str()))));
            v.push_back(WXNSmrPtr<IWexaObject>(new CWexaObject(
                WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS)), kClass, "", props)));
        }
        return v;
    }();
    return all;
}

// One relationships request, mapped, with the handler the visitors ask
// for relationship links and a loopback socket for absolute links.
struct Request {
    Request()
        : raw(spinetest::httpText("GET", std::string("/qumo/tavra/") + NS + "/instances/" + kClass +
                                             "/Id::item-0/relationships/CX_BenchLink")),
          request(raw.request, raw.data()),
          cimRequest(request) {}

    spinetest::RawRequest raw;
    TavraHttpRequest request;
    CimOverTavraHttpRequest cimRequest;
    avtest::Context context;
    avtest::LoopbackSocket loopback;
};

template <class Visitor>
void renderFeed(benchmark::State& state) {
    instances();
    Request r;
    int64_t written = 0;
    for (auto _ : state) {
        tavra::visitors::VisitorConfig config(r.raw.out, r.cimRequest);
        config.setOpHandlerContext(&r.context);
        config.setWXNSocket(r.loopback.socket.get());
        config.setTok(r.context.relations.token);
        config.setPropertyList(r.cimRequest.getPropertyList());
        // The document stays in the buffer instead of going to the client.
        config.setAppendOutput(true);
        {
            Visitor visitor(config);
            for (const WXNSmrPtr<IWexaObject>& object : instances()) {
                tavra::visitors::TavraWexaObject wrapped(*object);
                wrapped.accept(visitor);
            }
        }
        written = static_cast<int64_t>(config.getStringStream()->tellp());
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written);
    state.counters["bytes"] = static_cast<double>(written);
}

void BM_AtomVisitorFeed(benchmark::State& state) { renderFeed<tavra::visitors::AtomVisitor>(state); }
BENCHMARK(BM_AtomVisitorFeed)->Unit(benchmark::kMillisecond);

void BM_JsonVisitorFeed(benchmark::State& state) { renderFeed<tavra::visitors::JsonVisitor>(state); }
BENCHMARK(BM_JsonVisitorFeed)->Unit(benchmark::kMillisecond);

// A connection that takes every byte, keeps none and counts them.
class NullConnection : public std::streambuf {
public:
    int64_t count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += n;
        return n;
    }
    int_type overflow(int_type c) override {
        ++count;
        return traits_type::not_eof(c);
    }
};

// The texts of one entry, as a visitor hands them to the writer.
struct EntryTexts {
    std::string id;
    std::string href;
    std::vector<std::string> values;
};

const std::vector<EntryTexts>& entryTexts() {
    static const std::vector<EntryTexts> all = [] {
        std::vector<EntryTexts> v;
        for (const WXNSmrPtr<IWexaObject>& object : instances()) {
            EntryTexts e;
            e.id = "urn:uuid:2f1c7a52-8d3e-4b0a-9c61-5e7f0d2a4b19";
            e.href = std::string("http://127.0.0.1:5988/qumo/tavra/") + NS + "/instances/" + kClass + "/Id::" +
                     object->getPropertyAt(0)->getValue()->getAsString().data();
            for (int i = 0; i < 5; ++i)
                e.values.push_back(object->getPropertyAt(i)->getValue()->getAsString().data());
            v.push_back(e);
        }
        return v;
    }();
    return all;
}

const char* const kPropertyNames[] = {"Id", "SequenceNumber", "Interval", "TimeStamp", "Pattern"};

void BM_AtomStreamWriterFeed(benchmark::State& state) {
    const std::vector<EntryTexts>& entries = entryTexts();
    const std::string classNs = std::string(tavra::atom::Constants::QUMO_SCHEMA_URI) + NS + "/" + kClass;
    const tavra::xml::QName object(classNs, kClass, "inst");
    std::vector<tavra::xml::QName> names;
    for (const char* name : kPropertyNames)
        names.emplace_back(classNs, name, "inst");
    const std::string title = kClass;
    const std::string now = "2026-12-17T23:00:00Z";
    const std::string self = "self";
    NullConnection connection;
    std::ostream target(&connection);
    int64_t written = 0;
    for (auto _ : state) {
        connection.count = 0;
        tavra::writer::AtomStreamWriterImpl w(target);
        w.startDocument().startFeed().writeTitle(title).writeUpdated(now).writeId(entries[0].id);
        for (const EntryTexts& e : entries) {
            w.startEntry().writeTitle(title).writeUpdated(now).writeId(e.id).writeLink(self, e.href);
            w.startContent(tavra::writer::AtomStreamWriter::CONTENT_XML).startElement(object);
            for (size_t i = 0; i < names.size(); ++i)
                w.startElement(names[i]).writeString(e.values[i]).endElement();
            w.endElement().endContent().endEntry();
        }
        w.endFeed();
        written = connection.count;
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written);
    state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_AtomStreamWriterFeed)->Unit(benchmark::kMillisecond);

void BM_JsonStreamWriterFeed(benchmark::State& state) {
    const std::vector<EntryTexts>& entries = entryTexts();
    const std::string classNs = std::string(tavra::atom::Constants::QUMO_SCHEMA_URI) + NS + "/" + kClass;
    const tavra::xml::QName object(classNs, kClass, "inst");
    std::vector<tavra::xml::QName> names;
    for (const char* name : kPropertyNames)
        names.emplace_back(classNs, name, "inst");
    const tavra::writer::JsonStreamWriter::JsonValType types[] = {
        tavra::writer::JsonStreamWriter::stringVal, tavra::writer::JsonStreamWriter::uintVal,
        tavra::writer::JsonStreamWriter::uintVal, tavra::writer::JsonStreamWriter::stringVal,
        tavra::writer::JsonStreamWriter::stringVal};
    const std::string now = "2026-12-17T23:00:00Z";
    NullConnection connection;
    std::ostream target(&connection);
    int64_t written = 0;
    for (auto _ : state) {
        connection.count = 0;
        tavra::writer::JsonStreamWriterImpl w(target);
        w.startFeed().writeUpdated(now).writeId(entries[0].id).startEntries();
        for (const EntryTexts& e : entries) {
            w.startEntry().writeUpdated(now).startLinks().writeLinkSelf(e.href).endLinks();
            w.startContent().writeAtTypeValue(object);
            for (size_t i = 0; i < names.size(); ++i)
                w.writeObjProperty(names[i], e.values[i], types[i]);
            w.endContent().endEntry();
        }
        w.endEntries().endFeed();
        written = connection.count;
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written);
    state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_JsonStreamWriterFeed)->Unit(benchmark::kMillisecond);

void BM_CimXmlWriterReply(benchmark::State& state) {
    instances();
    NullConnection connection;
    std::ostream target(&connection);
    const cimxmlpa::CIMXMLUtil::PropertyList all;
    const WXNSmrPtr<IWexaClass> noClass;
    int64_t written = 0;
    for (auto _ : state) {
        cimxmlpa::CIMXMLStream out(target);
        cimxmlpa::CIMXMLUtil::streamMessageHeader(out, "1001", "2.0", "2.0");
        out << "<SIMPLERSP>\n<IMETHODRESPONSE NAME=\"EnumerateInstances\">\n<IRETURNVALUE>\n";
        for (const WXNSmrPtr<IWexaObject>& object : instances())
            cimxmlpa::CIMXMLUtil::streamValueNamedInstance(out, *object, all, true, noClass, false);
        out << "</IRETURNVALUE>\n</IMETHODRESPONSE>\n</SIMPLERSP>\n";
        cimxmlpa::CIMXMLUtil::streamMessageTrailer(out);
        out.flushOut();
        written = static_cast<int64_t>(out.bytesWritten());
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * written);
    state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_CimXmlWriterReply)->Unit(benchmark::kMillisecond);

}  // namespace
