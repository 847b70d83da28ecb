// libFuzzer entry for the HTTP server's reading of requests: each input is
// what one client sends on a connection, served by a real connection
// worker over a socket that hands the bytes out in uneven pieces. The
// processor looks at everything a handler reads of a request, drains the
// body, and answers in a framing chosen by the request, so the readers, the
// body draining and stepping over unread bodies, and the writers all run
// on bad input. Refusals are answers; what must never happen is a crash, a
// leak or a worker that does not end.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_log.h"
#include "../test/HTTPTestStreams.h"
#include "PortData.h"
#include "WXNHTTPAuthorization.h"
#include "WXNHTTPException.h"
#include "WXNHTTPIStream.h"
#include "WXNHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPRequestProcessor.h"
#include "WXNHTTPRequestProcessorFactory.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPServerListener.h"
#include "WXNHTTPServerWorker.h"
#include "WXNHTTPUtil.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"
#include "WexaBaseException.h"

namespace {

// A connection without a descriptor: receives hand out the input in pieces
// of varying size, sends are counted and dropped.
class MemorySocket : public WXNSocket {
public:
    MemorySocket(const uint8_t* data, size_t size)
        : WXNSocket(WXNSmrPtr<WXNSockAddr>(new WXNSockAddr("^^KVT^^", 0, 0, 1, 0, false)), -1, 1),
          _data(data),
          _size(size),
          _at(0),
          _step(size > 0 ? data[0] : 0)
    {
    }
    int get(char* buffer, size_t size) override
    {
        const size_t left = _size - _at;
        _step = _step * 33 + 7;
        size_t piece = 1 + _step % 97;
        if (piece > size)
            piece = size;
        if (piece > left)
            piece = left;
        for (size_t i = 0; i < piece; ++i)
            buffer[i] = static_cast<char>(_data[_at + i]);
        _at += piece;
        return static_cast<int>(piece);
    }
    int wait(int) override { return 0; }
    int put(const char*, size_t size) override
    {
        sent += size;
        return static_cast<int>(size);
    }
    size_t sent = 0;

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at;
    unsigned _step;
};

// Counts what is written and keeps nothing.
class CountingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

template <class F>
void guarded(F f)
{
    try {
        f();
    } catch (const WexaBaseException&) {
    }
}

class TouchingProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool& persistConnection, bool&,
                 const qumo::PortData&, const std::vector<qumo::PortData>&) override
    {
        const size_t pick = request.getRawUri().length() + request.getMethod().length();
        guarded([&] { request.getCookies(); });
        guarded([&] { request.getCookie("QumoSecurity"); });
        guarded([&] {
            WXNSmrPtr<WXNHTTPAuthorization> credentials = request.getAuthorization();
            if (!credentials.IsNull())
                credentials->getText();
        });
        guarded([&] {
            WXNSmrPtr<WXNHTTPOperation::ExtHeaderGroupList> groups =
                request.findExtHeaderGroups(nullptr, WXNHTTPExtHeaderGroup::UNDEFINED_STRENGTH,
                                            WXNHTTPExtHeaderGroup::UNDEFINED_SCOPE, nullptr);
            for (size_t i = 0; i < groups->entries(); ++i)
                groups->at(i)->getHeaderField("CIMOperation");
        });
        request.isKeepAlive();
        request.isPayloadExceedsMaxSize();
        guarded([&] {
            wxnhttptest::MemoryOStream copy;
            request.writeRequestTo(copy);
        });

        // Every other request leaves its body for the stream to step over.
        if (pick % 2 == 0) {
            CountingBuffer counting;
            std::ostream sink(&counting);
            try {
                WXNHTTPUtil::readPayload(request, in, sink);
            } catch (const WXNHTTPException&) {
                response.setStatus("400");
                response.setReasonPhrase("Bad Request");
                persistConnection = false;
            }
        }
        static const WXNGenericHTTPStreamBuf::StreamType modes[] = {
            WXNGenericHTTPStreamBuf::Full, WXNGenericHTTPStreamBuf::Chunked,
            WXNGenericHTTPStreamBuf::NotEncoded};
        out.setStreamType(modes[pick % 3]);
        response.writeResponseTo(out);
        out.markStartOfContent();
        const std::string body(pick * 61 % 9000, 'b');
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
};

class Factory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new TouchingProcessor();
    }
};

const qumo::PortData& port()
{
    static const qumo::PortData data(
        "Port0", 5988, WXNSmrPtr<qumo::PortData::PortSettings>(new qumo::PortData::PortSettings()),
        qumo::PortData::InterfaceList());
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxnfuzz::quietServerLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Factory factory;
    static const std::vector<qumo::PortData> ports(1, port());

    MemorySocket* socket = new MemorySocket(data, size);
    WXNHTTPIStream* in = new WXNHTTPIStream(socket, false);
    WXNHTTPOStream* out = new WXNHTTPOStream(socket, true);
    // Admitted as a listener would; the worker gives the places back.
    WXNHTTPServerListener::incrementConnectionCount(true);
    WXNHTTPServerListener::incrementHostConnectionCount("fuzz", true);
    // Not in thread mode: the worker serves on this thread and frees the
    // streams and the socket when the connection ends.
    WXNHTTPServerWorker worker(socket, port(), ports, in, out, factory, false, false, "fuzz");
    worker.execute();

    // The client side reads the same bytes as a response.
    const std::string text(reinterpret_cast<const char*>(data), size);
    wxnhttptest::MemoryIStream answer(text);
    WXNHTTPResponse response;
    guarded([&] { response.readResponseFrom(answer); });
    return 0;
}
