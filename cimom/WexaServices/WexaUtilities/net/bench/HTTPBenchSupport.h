// What the HTTP benchmarks share: the 1 KB body, a log destination that
// drops everything, the server answering 1 KB, and the client's request and
// answer framing. Header-only, for bench sources; nothing here is
// thread-safe beyond what the server itself guarantees.
#ifndef HTTPBENCHSUPPORT_H
#define HTTPBENCHSUPPORT_H

#include <string>
#include <vector>

#include "../test/HTTPTestServer.h"
#include "ILogDestination.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace httpbench {

const size_t kBodySize = 1024;

inline const std::string& body()
{
    static const std::string text(kBodySize, 'b');
    return text;
}

class QuietDestination : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_ERROR; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }
};

// Reads the 1 KB body and answers 1 KB in one Full message.
class KilobyteProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool&, bool&,
                 const qumo::PortData&, const std::vector<qumo::PortData>&) override
    {
        char buffer[kBodySize];
        int left = request.getContentLength();
        while (left > 0) {
            const int want = left < static_cast<int>(sizeof(buffer)) ? left : sizeof(buffer);
            in.read(buffer, want);
            if (in.gcount() <= 0)
                return;
            left -= static_cast<int>(in.gcount());
        }
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        response.setContentType("text/plain");
        response.writeResponseTo(out);
        out.markStartOfContent();
        out.write(body().data(), static_cast<std::streamsize>(body().size()));
    }
};

class KilobyteFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new KilobyteProcessor();
    }
};

// The HTTP server under test on a loop-back port with the given settings;
// port stays -1 if it did not start.
class KilobyteServer : public wxnhttptest::BasicTestServer<KilobyteFactory> {
public:
    explicit KilobyteServer(qumo::PortData::PortSettings* settings)
        : wxnhttptest::BasicTestServer<KilobyteFactory>("127.0.0.1", settings)
    {
    }
};

inline std::string postRequest()
{
    return "POST /bench HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
           "Content-Length: " +
           std::to_string(kBodySize) + "\r\n\r\n" + body();
}

// Reads one whole answer with recv(buffer, size) -> bytes, <= 0 on end or
// error; false when the answer is cut, unframed or followed by extra bytes.
template <typename Receive>
bool readAnswer(std::string& pending, char* buffer, size_t size, Receive recv)
{
    pending.clear();
    for (;;) {
        const size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const size_t at = pending.find("Content-Length: ");
            if (at == std::string::npos || at > headEnd)
                return false;
            const size_t length = std::stoul(pending.substr(at + 16));
            if (pending.size() >= headEnd + 4 + length)
                return pending.size() == headEnd + 4 + length;
        }
        const long n = static_cast<long>(recv(buffer, size));
        if (n <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace httpbench

#endif
