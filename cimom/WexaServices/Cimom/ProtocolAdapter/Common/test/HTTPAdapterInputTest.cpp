// The HTTP adapter input over a real loopback connection of the HTTP server:
// plain and chunked bodies are read whole, one past the size limit is
// answered 413 before its body is read, a short or broken one 400, and the
// connection then ends; the server state turns requests away. In memory:
// the response framing by setting, version and headers, and the refusal of
// a request from elsewhere while the server starts.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <string>
#include <vector>

#include "../../../../WexaUtilities/net/test/HTTPTestServer.h"
#include "../../../../WexaUtilities/net/test/HTTPTestStreams.h"
#include "HTTPAdapterInput.h"
#include "HTTPAdapterInputData.h"
#include "OperationTestSupport.h"
#include "QumoConfigManager.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace {

using qumo::pa::common::HTTPAdapterInput;
using qumo::pa::common::HTTPAdapterInputData;
using wxnhttptest::text;

const int Limit = 52428800;

// The server state as the tests set it, and the requests in progress.
class StateContext : public optest::FakeContext {
public:
    State getCurrentState() override { return current.load(); }
    void registerRequest() override { ++inProgress; }
    void deRegisterRequest() override { --inProgress; }

    std::atomic<State> current{STARTED};
    std::atomic<int> inProgress{0};
};

// Reads the body through the adapter input and answers "length:body" (the
// body only when short), closing after the answer unless the request asks
// for keep-alive. Rejections have answered already and end the connection.
class InputProcessor : public WXNHTTPRequestProcessor {
public:
    explicit InputProcessor(StateContext& context) : _context(context) {}

    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool& persistConnection,
                 bool& clientStreamsImported, const qumo::PortData&,
                 const std::vector<qumo::PortData>&) override
    {
        HTTPAdapterInputData data(request, response, in, out,
                                  WXNSmrPtr<qumo::security::ISecurityToken>(), persistConnection,
                                  clientStreamsImported, _context);
        HTTPAdapterInput input(data);
        const WXNString body = input.getHttpPayload();
        _context.deRegisterRequest();
        std::string answer = std::to_string(body.length()) + ":";
        if (body.length() < 1000)
            answer += text(body);
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        response.writeResponseTo(out);
        out.markStartOfContent();
        out.write(answer.data(), static_cast<std::streamsize>(answer.size()));
    }

private:
    StateContext& _context;
};

class InputFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new InputProcessor(context);
    }
    mutable StateContext context;
};

// A started HTTP server on a free loopback port, stopped when destroyed.
class InputServer : public wxnhttptest::BasicTestServer<InputFactory> {
public:
    // Sends the bytes (then ends the sending side when asked) and returns
    // everything the server sent until it closed.
    std::string exchange(const std::string& bytes, bool endSending = false) const
    {
        wxnhttptest::Client client(port);
        if (!client.connected || !client.send(bytes))
            return "no connection";
        if (endSending)
            ::shutdown(client.fd(), SHUT_WR);
        return client.receive();
    }
};

std::string head(const std::string& framing, const char* version = "HTTP/1.1")
{
    return std::string("POST /cimom ") + version + "\r\nHost: localhost\r\nConnection: close\r\n" +
           framing + "\r\n";
}

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string bodyOf(const std::string& answer)
{
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? "" : answer.substr(at + 4);
}

TEST(HTTPAdapterInput, ReadsAndRejectsBodiesOverALoopbackConnection)
{
    optest::recordServerLog();
    InputServer server;
    ASSERT_GT(server.port, 0);
    const std::string longSizeLine(128 - 1, '0');
    const struct {
        const char* name;
        std::string request;
        bool endSending;
        const char* status;
        std::string body;
    } cases[] = {
        {"plain", head("Content-Length: 5\r\n") + "hello", false, "HTTP/1.1 200 OK", "5:hello"},
        {"plain, HTTP/1.0", head("Content-Length: 3\r\n", "HTTP/1.0") + "abc", false,
         "HTTP/1.0 200 OK", "3:abc"},
        {"no length, no transfer coding", head(""), false, "HTTP/1.1 200 OK", "0:"},
        {"two chunks", head("Transfer-Encoding: chunked\r\n") + "3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n",
         false, "HTTP/1.1 200 OK", "7:abcdefg"},
        {"chunk extension and trailer",
         head("Transfer-Encoding: chunked\r\n") + "3;name=value\r\nabc\r\n0\r\nX-Sum: 1\r\n\r\n",
         false, "HTTP/1.1 200 OK", "3:abc"},
        {"size line of 128 characters",
         head("Transfer-Encoding: chunked\r\n") + longSizeLine + "3\r\nabc\r\n0\r\n\r\n", false,
         "HTTP/1.1 200 OK", "3:abc"},
        {"length over the limit", head("Content-Length: 52428801\r\n"), false,
         "HTTP/1.1 413 Request Entity Too Large", ""},
        // A negative or unreadable length never gets here: the HTTP server
        // answers it with 400 itself.
        {"byte of value 0 in a plain body",
         head("Content-Length: 10\r\n") + std::string("abcd\0fghij", 10), false,
         "HTTP/1.1 400 Bad Request", ""},
        {"plain body shorter than its length", head("Content-Length: 10\r\n") + "abcd", true,
         "HTTP/1.1 400 Bad Request", ""},
        {"size line of 129 characters",
         head("Transfer-Encoding: chunked\r\n") + longSizeLine + "03\r\nabc\r\n0\r\n\r\n", false,
         "HTTP/1.1 400 Bad Request", ""},
        {"chunk shorter than announced", head("Transfer-Encoding: chunked\r\n") + "a\r\nabcd",
         true, "HTTP/1.1 400 Bad Request", ""},
        {"chunk not ended by CR LF",
         head("Transfer-Encoding: chunked\r\n") + "3\r\nabcXY0\r\n\r\n", false,
         "HTTP/1.1 400 Bad Request", ""},
        {"chunk past the limit", head("Transfer-Encoding: chunked\r\n") + "3200001\r\n", false,
         "HTTP/1.1 413 Request Entity Too Large", ""},
        {"chunks past the limit together",
         head("Transfer-Encoding: chunked\r\n") + "3\r\nabc\r\n31fffff\r\n", false,
         "HTTP/1.1 413 Request Entity Too Large", ""},
        {"byte of value 0 in a chunked body",
         head("Transfer-Encoding: chunked\r\n") + std::string("3\r\na\0c\r\n0\r\n\r\n", 13),
         false, "HTTP/1.1 400 Bad Request", ""},
    };
    for (const auto& c : cases) {
        const std::string answer = server.exchange(c.request, c.endSending);
        EXPECT_EQ(c.status, statusLine(answer)) << c.name << "\n" << answer;
        EXPECT_EQ(c.body, bodyOf(answer)) << c.name;
        const bool served = std::string(c.status).find(" 200 ") != std::string::npos;
        if (!served) {
            EXPECT_NE(std::string::npos, answer.find("Content-Length: 0\r\n")) << c.name;
        }
        EXPECT_EQ(served ? 0 : 1, server.factory.context.inProgress.load())
            << c.name << ": a rejection leaves the registration to the caller";
        server.factory.context.inProgress = 0;
    }
}

// A body of exactly the limit is read whole.
TEST(HTTPAdapterInput, ABodyOfExactlyTheLimitIsRead)
{
    optest::recordServerLog();
    InputServer server;
    ASSERT_GT(server.port, 0);
    const std::string answer =
        server.exchange(head("Content-Length: 52428800\r\n") + std::string(Limit, 'x'));
    EXPECT_EQ("HTTP/1.1 200 OK", statusLine(answer));
    EXPECT_EQ(std::to_string(Limit) + ":", bodyOf(answer));
}

// The trailer of a chunked body is read with it, so a request that follows
// on the same connection is served.
TEST(HTTPAdapterInput, ARequestAfterAChunkedBodyOnTheSameConnectionIsServed)
{
    optest::recordServerLog();
    InputServer server;
    ASSERT_GT(server.port, 0);
    const std::string first =
        "POST /cimom HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n"
        "2\r\nab\r\n0\r\nX-Sum: 1\r\n\r\n";
    const std::string answer = server.exchange(first + head("Content-Length: 2\r\n") + "cd");
    EXPECT_NE(std::string::npos, answer.find("2:ab")) << answer;
    EXPECT_NE(std::string::npos, answer.find("2:cd")) << answer;
}

TEST(HTTPAdapterInput, TheServerStateTurnsLoopbackRequestsAwayOnlyWhileStopping)
{
    optest::RecordingLog* log = optest::recordServerLog();
    InputServer server;
    ASSERT_GT(server.port, 0);
    const struct {
        IWexaOperationHandlerContext::State state;
        bool served;
    } cases[] = {
        {IWexaOperationHandlerContext::INITIALIZING, true},
        {IWexaOperationHandlerContext::STARTING, true},
        {IWexaOperationHandlerContext::STARTED, true},
        {IWexaOperationHandlerContext::SHUTTING_DOWN, false},
        {IWexaOperationHandlerContext::SHUT_DOWN, false},
    };
    for (const auto& c : cases) {
        log->take();
        server.factory.context.current = c.state;
        const std::string answer = server.exchange(head("Content-Length: 2\r\n") + "ok");
        if (c.served) {
            EXPECT_EQ("2:ok", bodyOf(answer)) << "state " << c.state;
        } else {
            EXPECT_EQ("", answer) << "state " << c.state << ": nothing is answered";
            bool traced = false;
            for (const std::string& line : log->take())
                traced = traced ||
                         line.find("A request was thrown out, the CIMOM is shutting down.") !=
                             std::string::npos;
            EXPECT_TRUE(traced) << "state " << c.state;
        }
        EXPECT_EQ(0, server.factory.context.inProgress.load())
            << "state " << c.state << ": the count is where it was";
    }
}

// In memory, as one request reaches an adapter.
class RemoteIStream : public wxnhttptest::MemoryIStream {
public:
    RemoteIStream(const std::string& data, bool loopback)
        : wxnhttptest::MemoryIStream(data), _loopback(loopback)
    {
    }
    bool isLoopback() const override { return _loopback; }

private:
    bool _loopback;
};

struct Outcome {
    WXNGenericHTTPStreamBuf::StreamType type;
    std::string body;
    std::string error;
    std::string written;
    std::string unread;
    int inProgress;
};

Outcome runInput(const std::string& bytes, bool loopback, IWexaOperationHandlerContext::State state,
                 bool persist = false,
                 WXNGenericHTTPStreamBuf::StreamType before = WXNGenericHTTPStreamBuf::Full)
{
    RemoteIStream in(bytes, loopback);
    wxnhttptest::MemoryOStream out;
    out.setStreamType(before);
    WXNHTTPRequest request;
    request.readRequestFrom(in, true);
    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    bool persistConnection = persist;
    bool imported = false;
    StateContext context;
    context.current = state;
    HTTPAdapterInputData data(request, response, in, out,
                              WXNSmrPtr<qumo::security::ISecurityToken>(), persistConnection,
                              imported, context);
    Outcome outcome;
    try {
        outcome.body = text(HTTPAdapterInput(data).getHttpPayload());
    } catch (const WXNHTTPException& e) {
        outcome.error = text(e.getWhere()) + "|" + text(e.getMessage()) + "|" +
                        std::to_string(e.getCode());
    }
    outcome.type = out.getStreamType();
    outcome.written = out.text();
    outcome.unread = in.rest();
    outcome.inProgress = context.inProgress.load();
    return outcome;
}

TEST(HTTPAdapterInput, TheResponseFramingFollowsSettingVersionAndHeaders)
{
    optest::recordServerLog();
    const WXNGenericHTTPStreamBuf::StreamType Full = WXNGenericHTTPStreamBuf::Full;
    const WXNGenericHTTPStreamBuf::StreamType Chunked = WXNGenericHTTPStreamBuf::Chunked;
    const WXNGenericHTTPStreamBuf::StreamType NotEncoded = WXNGenericHTTPStreamBuf::NotEncoded;
    // Unchanged: the type the stream had before.
    const int Unchanged = -1;
    // Ordered: the setting cannot be removed again once set.
    const struct {
        const char* setting;  // null: absent
        const char* version;
        const char* headers;
        bool persist;
        int expected;
        const char* body;
    } cases[] = {
        {nullptr, "HTTP/1.1", "", false, Chunked, ""},
        {nullptr, "HTTP/1.0", "", false, NotEncoded, ""},
        {nullptr, "HTTP/0.9", "", false, Unchanged, ""},
        {"Auto", "HTTP/1.1", "", false, Chunked, ""},
        {"chunked", "HTTP/1.1", "", false, Chunked, ""},
        {"CHUNKED", "HTTP/1.0", "Connection: keep-alive\r\n", true, NotEncoded, ""},
        {"ConditionalChunked", "HTTP/1.1", "", false, NotEncoded, ""},
        {"ConditionalChunked", "HTTP/1.1", "", true, Full, ""},
        {"ConditionalChunked", "HTTP/1.1", "Connection: Keep-Alive\r\n", false, Full, ""},
        {"ConditionalChunked", "HTTP/1.1", "TE: trailers\r\n", false, Chunked, ""},
        {"ConditionalChunked", "HTTP/1.1", "Transfer-Encoding: chunked\r\n", false, Chunked,
         "2\r\nok\r\n0\r\n\r\n"},
        {"ConditionalChunked", "HTTP/1.1", "TE: trailers\r\nContent-Length: 2\r\n", false,
         Chunked, "ok"},
        {"Off", "HTTP/1.1", "TE: trailers\r\n", false, NotEncoded, ""},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.setting ? c.setting : "(absent)") + " " +
                                 c.version + " " + c.headers + (c.persist ? " persistent" : "");
        if (c.setting != nullptr) {
            ASSERT_TRUE(QumoConfigManager::getInstance()->setString("QUMO", "HTTPTransferEncoding",
                                                                     c.setting));
        }
        for (WXNGenericHTTPStreamBuf::StreamType before : {Full, NotEncoded}) {
            const Outcome outcome =
                runInput(std::string("POST /cimom ") + c.version + "\r\nHost: h\r\n" +
                             c.headers + "\r\n" + c.body,
                         true, IWexaOperationHandlerContext::STARTED, c.persist, before);
            EXPECT_EQ("", outcome.error) << name;
            EXPECT_EQ(std::string(c.body).empty() ? "" : "ok", outcome.body) << name;
            EXPECT_EQ("", outcome.unread) << name;
            EXPECT_EQ(c.expected == Unchanged ? before : c.expected, outcome.type) << name;
            EXPECT_EQ(1, outcome.inProgress) << name << ": registered for the caller to release";
        }
    }
}

TEST(HTTPAdapterInput, RequestsFromElsewhereWaitForTheStartAndRejectionsLeaveTheBodyUnread)
{
    optest::RecordingLog* log = optest::recordServerLog();
    const std::string request = "POST /cimom HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nok";
    const struct {
        const char* name;
        IWexaOperationHandlerContext::State state;
        const char* trace;  // null: served
    } cases[] = {
        {"starting", IWexaOperationHandlerContext::STARTING,
         "A non loopback request was thrown out, the CIMOM is not started."},
        {"started", IWexaOperationHandlerContext::STARTED, nullptr},
        {"shutting down", IWexaOperationHandlerContext::SHUTTING_DOWN,
         "A non loopback request was thrown out, the CIMOM is not started."},
        {"unknown state", IWexaOperationHandlerContext::UNDEFINED,
         "A non loopback request was thrown out, the CIMOM is not started."},
    };
    for (const auto& c : cases) {
        log->take();
        const Outcome outcome = runInput(request, false, c.state);
        if (c.trace == nullptr) {
            EXPECT_EQ("", outcome.error) << c.name;
            EXPECT_EQ("ok", outcome.body) << c.name;
            EXPECT_EQ(1, outcome.inProgress) << c.name;
            continue;
        }
        EXPECT_EQ("VeskAdapter::processInput|The CIMOM is not fully initialized or shutting "
                  "down.|4",
                  outcome.error)
            << c.name;
        EXPECT_EQ("", outcome.written) << c.name;
        EXPECT_EQ(0, outcome.inProgress) << c.name;
        bool traced = false;
        for (const std::string& line : log->take())
            traced = traced || line.find(c.trace) != std::string::npos;
        EXPECT_TRUE(traced) << c.name;
    }

    const Outcome tooLarge = runInput(
        "POST /cimom HTTP/1.1\r\nHost: h\r\nContent-Length: 52428801\r\n\r\nabc", true,
        IWexaOperationHandlerContext::STARTED);
    EXPECT_EQ("VeskAdapter::rejectConnection|Input stream may have data remaining|4",
              tooLarge.error);
    EXPECT_EQ("abc", tooLarge.unread) << "refused before a single body byte is read";
    EXPECT_EQ(1, tooLarge.inProgress);
    EXPECT_EQ(WXNGenericHTTPStreamBuf::NotEncoded, tooLarge.type);
    bool logged = false;
    for (const std::string& line : log->take())
        logged = logged || line.find("Rejecting request that exceeds maximum supported size. "
                                     "Max = 52428800; Request = 52428801") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
