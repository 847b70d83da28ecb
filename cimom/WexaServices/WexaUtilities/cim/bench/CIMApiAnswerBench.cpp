// The client's reading of an EnumerateInstances answer of 10,000 named
// instances (body collection, parse, extraction with the shared namespace
// path), beside a bare parse of the same body as a message, so the
// client's own cost can be read against the reader's in one run.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "../../fuzz/fuzz_log.h"
#include "../../net/test/HTTPTestStreams.h"
#include "../test/CIMApiTestServer.h"
#include "CIMApi.h"
#include "WXNCIMMessage.h"
#include "WXNHTTPResponse.h"

namespace {

const int kInstances = 10000;

void quietLog()
{
    static const bool once = (wxnfuzz::quietServerLog(), true);
    (void)once;
}

class Reader : public CIMApi {
public:
    Reader() : CIMApi("127.0.0.1", "5988") {}
    using CIMApi::_handleIntrinsicMethodResponse;
};

const std::string& body()
{
    static const std::string text = [] {
        std::string named;
        for (int n = 0; n < kInstances; ++n)
            named += cimapitest::namedWidget("disk-" + std::to_string(n));
        return cimapitest::responseDocument(
            "<IMETHODRESPONSE NAME=\"EnumerateInstances\"><IRETURNVALUE>" + named +
            "</IRETURNVALUE></IMETHODRESPONSE>");
    }();
    return text;
}

void BM_ClientReadsAnswer(benchmark::State& state)
{
    quietLog();
    const std::string answer = cimapitest::answer(
        "200 OK",
        "CIMOperation: MethodResponse\r\nContent-Length: " + std::to_string(body().size()) +
            "\r\n",
        body());
    Reader reader;
    for (auto _ : state) {
        wxnhttptest::MemoryIStream in(answer);
        WXNHTTPResponse response;
        response.readResponseFrom(in);
        CIMApi::ObjectList list =
            reader._handleIntrinsicMethodResponse(in, response, "127.0.0.1", "root/cimv2");
        benchmark::DoNotOptimize(list.Get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_ClientReadsAnswer)->Unit(benchmark::kMillisecond);

// Baseline: the message reader alone over the same body.
void BM_MessageParsesBody(benchmark::State& state)
{
    quietLog();
    for (auto _ : state) {
        std::istringstream in(body());
        WXNCIMMessage message(in, false, true);
        benchmark::DoNotOptimize(message.isWellFormed());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(body().size()));
}
BENCHMARK(BM_MessageParsesBody)->Unit(benchmark::kMillisecond);

}  // namespace
