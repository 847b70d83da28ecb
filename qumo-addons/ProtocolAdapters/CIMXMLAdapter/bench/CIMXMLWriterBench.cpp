// Writing an EnumerateInstances reply of 10,000 instances of about 1.1 KB
// each (a string key, a uint64, a uint32, a datetime and a 1,000-character
// string) through the adapter's writer into a stream that drops the bytes,
// beside copying the very same bytes with memcpy in the same block size, so
// the writer's cost reads against a bare copy in one run. The same reply
// made of the first 100 instances over and over, which stay in the caches,
// shows the formatting alone without the waits for memory. Then the same
// instances shared by their maker (their texts kept by a first reply) as an
// enumeration, an associators answer (VALUE.OBJECTWITHPATH) and a query
// answer write them, and the names alone as an AssociatorNames answer
// (OBJECTPATH) writes them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <streambuf>
#include <string>
#include <vector>

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"

namespace {

using cimxmlpa::CIMXMLStream;
using cimxmlpa::CIMXMLUtil;

const int kInstances = 10000;

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

WXNSmrPtr<IWexaProperty> property(const char* name, IWexaValue* value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), key));
}

const std::vector<WXNSmrPtr<IWexaObject> >& instances()
{
    static const std::vector<WXNSmrPtr<IWexaObject> > all = [] {
        std::string pattern;
        for (int i = 0; i < 1000; ++i)
            pattern += static_cast<char>('a' + i % 26);
        std::vector<WXNSmrPtr<IWexaObject> > v;
        for (int n = 0; n < kInstances; ++n) {
            const std::string id = "item-" + std::to_string(n);
            WXNSmrPtr<PropertyList> props(new PropertyList());
            props->append(property("Id", new CWexaValue(WXNString(id.c_str())), true));
            props->append(property("SequenceNumber",
                                   new CWexaValue(static_cast<WXNuint64>(1000000000ULL + n),
                                                  CWexaType::uint64)));
            props->append(property("Interval", new CWexaValue(60000u, CWexaType::uint32)));
            props->append(property("TimeStamp", new CWexaValue(WXNString("20261217091500.000000+000"),
                                                               CWexaType::datetime)));
            props->append(property("Pattern", new CWexaValue(WXNString(pattern.c_str()))));
            v.push_back(WXNSmrPtr<IWexaObject>(
                new CWexaObject("root/cxbench", "CX_BenchItem", WXNString(id.c_str()), props)));
        }
        return v;
    }();
    return all;
}

// distinct: how many of the instances the reply cycles through.
void writeReply(std::ostream& out, size_t distinct = kInstances)
{
    CIMXMLUtil::streamMessageHeader(out, "1001", "2.0", "2.0");
    out << "<SIMPLERSP>\n<IMETHODRESPONSE NAME=\"EnumerateInstances\">\n<IRETURNVALUE>\n";
    const CIMXMLUtil::PropertyList all;
    const WXNSmrPtr<IWexaClass> noClass;
    for (size_t n = 0; n < static_cast<size_t>(kInstances); ++n)
        CIMXMLUtil::streamValueNamedInstance(out, *instances()[n % distinct], all, true, noClass,
                                             false);
    out << "</IRETURNVALUE>\n</IMETHODRESPONSE>\n</SIMPLERSP>\n";
    CIMXMLUtil::streamMessageTrailer(out);
}

// A connection that takes every byte and keeps none.
class NullConnection : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

const std::string& writtenReply()
{
    static const std::string doc = [] {
        CIMXMLStream out;
        writeReply(out);
        return out.str();
    }();
    return doc;
}

void writeToNullStream(benchmark::State& state, size_t distinct)
{
    instances();
    NullConnection connection;
    std::ostream target(&connection);
    uint64_t written = 0;
    for (auto _ : state) {
        CIMXMLStream out(target);
        writeReply(out, distinct);
        out.flushOut();
        written = out.bytesWritten();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(written));
}

void BM_WriteEnumerationToNullStream(benchmark::State& state)
{
    writeToNullStream(state, kInstances);
}
BENCHMARK(BM_WriteEnumerationToNullStream)->Unit(benchmark::kMillisecond);

void BM_WriteCachedInstancesToNullStream(benchmark::State& state)
{
    writeToNullStream(state, 100);
}
BENCHMARK(BM_WriteCachedInstancesToNullStream)->Unit(benchmark::kMillisecond);

// The instances again, shared by their maker: made apart, so that the
// kept texts lie where a server's would.
const std::vector<WXNSmrPtr<IWexaObject> >& sharedInstances()
{
    static const std::vector<WXNSmrPtr<IWexaObject> > all = [] {
        std::vector<WXNSmrPtr<IWexaObject> > v;
        for (const WXNSmrPtr<IWexaObject>& object : instances()) {
            CWexaObject* copy = new CWexaObject(*object, true);
            copy->markShared();
            v.push_back(WXNSmrPtr<IWexaObject>(copy));
        }
        return v;
    }();
    return all;
}

enum Form { NAMED, OBJECT_WITH_PATH, QUERY_OBJECT, OBJECT_PATH };

void writeSharedReply(std::ostream& out, Form form)
{
    CIMXMLUtil::streamMessageHeader(out, "1001", "2.0", "2.0");
    out << "<SIMPLERSP>\n<IMETHODRESPONSE NAME=\"Associators\">\n<IRETURNVALUE>\n";
    const CIMXMLUtil::PropertyList all;
    const WXNSmrPtr<IWexaClass> noClass;
    for (const WXNSmrPtr<IWexaObject>& object : sharedInstances()) {
        switch (form) {
        case NAMED:
            CIMXMLUtil::streamValueNamedInstance(out, *object, all, true, noClass, false);
            break;
        case OBJECT_WITH_PATH:
            CIMXMLUtil::streamValueObjectWithPath(out, *object, all, true, noClass, false);
            break;
        case QUERY_OBJECT:
            CIMXMLUtil::streamObject(out, *object, all, true, noClass, false, false);
            break;
        case OBJECT_PATH:
            CIMXMLUtil::streamObjectPath(out, *object->getInstanceName(), true);
            break;
        }
    }
    out << "</IRETURNVALUE>\n</IMETHODRESPONSE>\n</SIMPLERSP>\n";
    CIMXMLUtil::streamMessageTrailer(out);
}

void writeSharedToNullStream(benchmark::State& state, Form form)
{
    NullConnection connection;
    std::ostream target(&connection);
    {
        // The first reply keeps the texts.
        CIMXMLStream out(target);
        writeSharedReply(out, form);
        out.flushOut();
    }
    uint64_t written = 0;
    for (auto _ : state) {
        CIMXMLStream out(target);
        writeSharedReply(out, form);
        out.flushOut();
        written = out.bytesWritten();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(written));
}

void BM_WriteSharedNamedInstances(benchmark::State& state)
{
    writeSharedToNullStream(state, NAMED);
}
BENCHMARK(BM_WriteSharedNamedInstances)->Unit(benchmark::kMillisecond);

void BM_WriteSharedObjectsWithPath(benchmark::State& state)
{
    writeSharedToNullStream(state, OBJECT_WITH_PATH);
}
BENCHMARK(BM_WriteSharedObjectsWithPath)->Unit(benchmark::kMillisecond);

void BM_WriteSharedQueryObjects(benchmark::State& state)
{
    writeSharedToNullStream(state, QUERY_OBJECT);
}
BENCHMARK(BM_WriteSharedQueryObjects)->Unit(benchmark::kMillisecond);

void BM_WriteObjectPaths(benchmark::State& state)
{
    writeSharedToNullStream(state, OBJECT_PATH);
}
BENCHMARK(BM_WriteObjectPaths)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state)
{
    const std::string& doc = writtenReply();
    std::vector<char> block(CIMXMLStream::DEFAULT_BLOCK_SIZE);
    for (auto _ : state) {
        for (size_t at = 0; at < doc.size(); at += block.size()) {
            const size_t n = std::min(block.size(), doc.size() - at);
            std::memcpy(block.data(), doc.data() + at, n);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
