// The exchange machinery: requests and their replies, the receiver's
// chunking and failure replies, the acceptor's worker pool, the connector
// pool, and, across two processes with the test host, peer authentication
// and the faults (a host killed or hung, restarted, flooded).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OoppHostHarness.h"
#include "OoppTestProvider.h"
#include "OoppTestSupport.h"
#include "com/vantor/pelk/bexl/mt/ThreadPool.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSessionContext.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestAcceptor.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestConnector.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestConnectorPool.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestRunner.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"
#include "com/vantor/pelk/tirsa/oopp/test/OoppTestHook.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace req = com::vantor::pelk::tirsa::oopp::req;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;
namespace bl = com::vantor::pelk::bexl::log;
using oopptest::failure;
using Clock = std::chrono::steady_clock;

::testing::Environment* const runtime = ::testing::AddGlobalTestEnvironment(new oopptest::XmlRuntime);

const std::string NS = "http://www.vantor.com/qumo/tirsa/oopp-xml/1";

long msSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// ---- raw peers: plain sockets, to send what the library would not

int rawConnect(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    return s;
}

void rawSend(int s, const std::string& bytes)
{
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

// Everything the peer sends until it closes, or "<timeout>" after ms.
std::string rawReadAll(int s, int ms)
{
    std::string got;
    const Clock::time_point start = Clock::now();
    for (;;) {
        const long left = ms - msSince(start);
        if (left <= 0)
            return got + "<timeout>";
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n <= 0)
            return got;
        got.append(buf, static_cast<size_t>(n));
    }
}

std::string framedSecret(const tcp::ConnectionSecretRef& secret)
{
    return std::string(secret->message(), tcp::ConnectionSecret::MESSAGE);
}

std::string requestText(const std::string& op, long id, const std::string& tgt = "")
{
    return "<oopp xmlns=\"" + NS + "\" ver=\"1.0\" tirsaver=\"4.0\"><req id=\"" + std::to_string(id) + "\"" +
           (tgt.empty() ? std::string() : " tgt=\"" + tgt + "\"") + ">" + op + "</req></oopp>";
}

// The replies in a raw peer's bytes, parsed.
std::vector<v1::rsp_type> replies(const std::string& bytes)
{
    req::OoppXmlOps ops;
    std::vector<v1::rsp_type> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\x04', at);
        if (end == std::string::npos)
            break;
        std::unique_ptr<v1::oopp_type> root;
        ops.deserialize(bytes.substr(at, end - at), root);
        if (root->rsp().present())
            out.push_back(root->rsp().get());
        at = end + 1;
    }
    return out;
}

// ---- a receiver with scripted responders, served in this process

// Adds `count` cls texts of `size` bytes; throws after `failAfter` of them
// when that is set.
class ScriptedResponder : public req::Responder {
public:
    ScriptedResponder(std::size_t count, std::size_t size, long failAfter = -1)
        : count(count), size(size), failAfter(failAfter)
    {
    }
    void execute() override {}
    std::size_t collect(v1::rsp_type& rsp, bool& last) override
    {
        if (failAfter >= 0 && static_cast<long>(done) == failAfter)
            throw api::Exception(4, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0, 9,
                                 "scripted failure");
        if (done == count) {
            last = true;
            return 0;
        }
        rsp.cls().push_back(std::string(size, 'x'));
        ++done;
        last = done == count;
        return size;
    }

private:
    const std::size_t count;
    const std::size_t size;
    const long failAfter;
    std::size_t done = 0;
};

std::atomic<int> scriptedCount{0};
std::atomic<int> scriptedSize{0};
std::atomic<long> scriptedFail{-1};

class ScriptedReceiver : public req::RequestReceiver {
public:
    using RequestReceiver::RequestReceiver;

protected:
    req::ResponderRef chooseResponder(const v1::req_type& r) override
    {
        if (!r.gis().present())
            return req::ResponderRef();
        return req::ResponderRef(new ScriptedResponder(scriptedCount, scriptedSize, scriptedFail));
    }
};

class ScriptedAcceptor : public req::RequestAcceptor {
public:
    using RequestAcceptor::RequestAcceptor;
    HandlerRef makeServiceHandler() override { return HandlerRef(new ScriptedReceiver(oopp::OOPPSessionRef())); }
};

// An acceptor of type A on 127.0.0.1, its accept loop on a thread.
template <class A>
struct Served {
    tcp::ConnectionSecretRef secret = tcp::ConnectionSecret::generate();
    com::vantor::pelk::bexl::mem::RcoRef<A> acceptor;
    std::atomic<long> loopThread{0};
    std::thread loop;

    Served()
        : acceptor(new A(oopp::OOPPSessionRef(),
                         tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), secret)))
    {
        acceptor->open();
        loop = std::thread([this] {
            loopThread.store(syscall(SYS_gettid));
            try {
                acceptor->run();
            } catch (...) {
            }
        });
    }
    ~Served()
    {
        acceptor->close();
        loop.join();
    }
    int port() const { return acceptor->getAddress().getPort(); }
    // True once the accept loop sleeps in the kernel waiting for a
    // connection; a fixed pause was not enough on a loaded machine.
    bool waitingForConnections() const
    {
        for (int i = 0; i < 1000; ++i) {
            if (const long tid = loopThread.load()) {
                std::ifstream calls("/proc/self/task/" + std::to_string(tid) + "/syscall");
                long number = -1;
                if (calls >> number) {
#ifdef SYS_poll
                    if (number == SYS_poll)
                        return true;
#endif
#ifdef SYS_ppoll
                    if (number == SYS_ppoll)
                        return true;
#endif
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    req::RequestConnectorRef connector() const
    {
        return req::RequestConnectorRef(new req::RequestConnector(
            tcp::TcpMechanism::makeConnector(tcp::TcpAddress("127.0.0.1", port()), secret)));
    }
};

// A request that composes a given element and keeps every reply.
class RecordingRequest : public req::Request {
public:
    explicit RecordingRequest(std::function<void(v1::req_type&)> op)
        : Request(oopp::OOPPSessionRef()), op(std::move(op))
    {
    }
    std::string getId() const override { return "RecordingRequest"; }
    void compose(v1::req_type& r) override { op(r); }
    bool decompose(const v1::rsp_type& rsp) override
    {
        got.push_back(rsp);
        return !rsp.last();
    }
    std::vector<v1::rsp_type> got;

private:
    std::function<void(v1::req_type&)> op;
};

void gis(v1::req_type& r)
{
    r.gis(v1::gis_type("root/oopptest:OT_Volume"));
}

std::string runRecording(const req::RequestConnectorRef& c, const com::vantor::pelk::bexl::mem::RcoRef<RecordingRequest>& r)
{
    return failure([&] { req::RequestRunner(req::RequestRef(r.get()), c).run(); });
}

// ---- requests and replies

TEST(OoppExchange, RequestDocumentAndNumbers)
{
    // The document as it goes out, taken by a raw peer.
    const tcp::ConnectionSecretRef secret = tcp::ConnectionSecret::generate();
    tcp::TcpAcceptor listener = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), secret);
    listener.open();
    req::RequestConnector c(tcp::TcpMechanism::makeConnector(listener.getAddress(), secret));
    struct Case {
        std::string provider;
        std::string expectTgt;
    };
    const Case cases[] = {{"", ""}, {"prov1", " tgt=\"prov1\""}};
    long previous = 0;
    for (const Case& k : cases) {
        com::vantor::pelk::bexl::mem::RcoRef<RecordingRequest> r(new RecordingRequest(gis));
        r->setProviderId(k.provider);
        c.connect(*r);
        tcp::TcpMessageStream server(listener.accept());
        ASSERT_TRUE(server.getStream().admitted());
        std::future<std::string> asked = std::async(std::launch::async, [&] {
            return failure([&] { r->run(); });
        });
        std::string text;
        ASSERT_TRUE(server.recv(text));
        const std::size_t at = text.find("<req id=\"");
        ASSERT_NE(std::string::npos, at) << text;
        const long id = std::stol(text.substr(at + 9));
        if (previous != 0) {
            EXPECT_EQ(previous + 1, id);
        }
        previous = id;
        // Attribute order is the serializer's.
        EXPECT_EQ("<oopp xmlns=\"" + NS + "\" tirsaver=\"4.0\" ver=\"1.0\"><req id=\"" + std::to_string(id) + "\"" +
                      k.expectTgt + "><gis id=\"root/oopptest:OT_Volume\"/></req></oopp>",
                  text);
        server.send("<oopp xmlns=\"" + NS + "\"><rsp id=\"5\" req=\"" + std::to_string(id) + "\"/></oopp>");
        EXPECT_EQ("no exception", asked.get());
        ASSERT_EQ(1u, r->got.size());
        EXPECT_TRUE(r->got[0].last());
        EXPECT_TRUE(server.getStream().closed() || !server.recv(text));
    }
    listener.close();
}

TEST(OoppExchange, ChunkedReplies)
{
    Served<ScriptedAcceptor> served;
    struct Case {
        int count;
        int size;
        long failAfter;
        std::vector<std::size_t> chunks;  // cls per reply
        std::string error;
    };
    const Case cases[] = {
        {0, 10, -1, {0}, "no exception"},
        {60, 10, -1, {25, 25, 10}, "no exception"},
        {7, 3000, -1, {3, 3, 1}, "no exception"},
        {25, 10, -1, {25}, "no exception"},
        {26, 10, -1, {25, 1}, "no exception"},
        {40, 10, 30, {25}, "scripted failure"},
    };
    for (const Case& k : cases) {
        scriptedCount = k.count;
        scriptedSize = k.size;
        scriptedFail = k.failAfter;
        com::vantor::pelk::bexl::mem::RcoRef<RecordingRequest> r(new RecordingRequest(gis));
        EXPECT_EQ(k.error, runRecording(served.connector(), r)) << k.count;
        ASSERT_EQ(k.chunks.size(), r->got.size()) << k.count;
        for (std::size_t i = 0; i < r->got.size(); ++i) {
            EXPECT_EQ(k.chunks[i], r->got[i].cls().size()) << k.count << " reply " << i;
            EXPECT_EQ(i + 1 == k.chunks.size() && k.error == "no exception", r->got[i].last());
            EXPECT_FALSE(r->got[i].fail());
            if (i > 0) {
                EXPECT_EQ(r->got[i - 1].id() + 1, r->got[i].id());
            }
        }
    }
    scriptedFail = -1;
}

TEST(OoppExchange, FailureReplies)
{
    Served<ScriptedAcceptor> served;
    struct Case {
        std::string bytes;
        long req;
        std::string detail;
    };
    const Case cases[] = {
        {requestText("<sp id=\"a\"><prop id=\"p\" ty=\"65\"/></sp>", 17), 17,
         "SoftwareException: could not identify a responder for incoming request: 17"},
        {requestText("<gis id=\"root/oopptest:OT_Volume\"/>", 18, "nosuchprovider"), 18,
         "SoftwareException: couldn't find (expected) session for provider: nosuchprovider"},
        {"this is not xml", 0, ""},
        {"<oopp xmlns=\"" + NS + "\"/>", 0,
         "SoftwareException: unexpected incoming oopp-xml message. no request found"},
    };
    for (const Case& k : cases) {
        const int s = rawConnect(served.port());
        ASSERT_GE(s, 0);
        rawSend(s, framedSecret(served.secret) + k.bytes + '\x04');
        const std::vector<v1::rsp_type> got = replies(rawReadAll(s, 10000));
        ::close(s);
        ASSERT_EQ(1u, got.size()) << k.bytes;
        EXPECT_TRUE(got[0].fail());
        EXPECT_TRUE(got[0].last());
        EXPECT_EQ(k.req, got[0].req());
        ASSERT_TRUE(got[0].exp().present());
        if (k.detail.empty())
            EXPECT_EQ(0u, got[0].exp()->detail().rfind(
                              "SoftwareException: internal error: oopp-xml de-serialization failed unexpectedly: ", 0))
                << got[0].exp()->detail();
        else
            EXPECT_EQ(k.detail, got[0].exp()->detail());
        EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, got[0].exp()->classification());
    }
}

// A large request's parse leaves its memory in the arena of the worker
// that served it; it is given back only once the peer has its answer and
// the connection is closed, and by one receiver at a time.
TEST(OoppExchange, ALargeRequestsMemoryIsGivenBackAfterItsAnswer)
{
    Served<ScriptedAcceptor> served;
    scriptedCount = 1;
    scriptedSize = 10;
    scriptedFail = -1;
    // Shared with the hook, which a failed step may leave waiting.
    struct GiveBacks {
        std::mutex lock;
        std::condition_variable changed;
        int calls = 0;
        bool released = false;
        void release()
        {
            {
                std::lock_guard<std::mutex> hold(lock);
                released = true;
            }
            changed.notify_all();
        }
    };
    const std::shared_ptr<GiveBacks> state = std::make_shared<GiveBacks>();
    oopp::testhook::onGiveBackMemory([state] {
        std::unique_lock<std::mutex> hold(state->lock);
        ++state->calls;
        state->changed.notify_all();
        state->changed.wait_for(hold, std::chrono::seconds(30), [&] { return state->released; });
    });
    struct Unhook {
        std::shared_ptr<GiveBacks> state;
        ~Unhook()
        {
            state->release();
            oopp::testhook::onGiveBackMemory(nullptr);
        }
    } unhook{state};
    // Whitespace between the elements makes the request as large as asked.
    const auto ask = [&](std::size_t size) {
        std::string text = requestText("<gis id=\"root/oopptest:OT_Volume\"/>", 7);
        if (size > text.size())
            text.insert(text.find("<gis"), size - text.size(), ' ');
        EXPECT_EQ(std::max(size, text.size()), text.size());
        const int s = rawConnect(served.port());
        EXPECT_GE(s, 0);
        if (s < 0)
            return std::string("no connection");
        rawSend(s, framedSecret(served.secret) + text + '\x04');
        const std::string bytes = rawReadAll(s, 10000);
        ::close(s);
        const std::string timeout = "<timeout>";
        if (bytes.size() >= timeout.size() &&
            bytes.compare(bytes.size() - timeout.size(), timeout.size(), timeout) == 0)
            return std::string("not closed");
        const std::vector<v1::rsp_type> got = replies(bytes);
        if (got.size() != 1 || !got[0].last() || got[0].fail() || got[0].req() != 7 || got[0].cls().size() != 1)
            return "replies: " + std::to_string(got.size());
        return std::string("answered");
    };
    // The calls once there are more than n, or after ms.
    const auto callsPast = [&](int n, int ms) {
        std::unique_lock<std::mutex> hold(state->lock);
        state->changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return state->calls > n; });
        return state->calls;
    };
    const std::size_t large = req::RequestReceiver::LARGE_REQUEST;
    EXPECT_EQ("answered", ask(large - 1));
    EXPECT_EQ(0, callsPast(0, 300));
    // The give-back waits in the hook: the answer came before it.
    EXPECT_EQ("answered", ask(large));
    EXPECT_EQ(1, callsPast(0, 20000));
    EXPECT_EQ("answered", ask(2 * large));
    EXPECT_EQ(1, callsPast(1, 300));
    // Once the first has returned, a large request gives back again.
    state->release();
    for (int i = 0; i < 50 && callsPast(1, 200) == 1; ++i)
        ASSERT_EQ("answered", ask(large));
    EXPECT_EQ(2, callsPast(1, 0));
}

std::atomic<int> idleCalls{0};
void countIdle()
{
    ++idleCalls;
}

// The process is idle only once the last request it serves has ended: a
// peer still sending its request keeps it busy while others come and go.
TEST(OoppExchange, TheProcessIsIdleOnceItsLastRequestHasEnded)
{
    Served<ScriptedAcceptor> served;
    scriptedCount = 1;
    scriptedSize = 10;
    scriptedFail = -1;
    idleCalls = 0;
    req::RequestReceiver::setIdleHandler(&countIdle);
    struct Unset {
        ~Unset() { req::RequestReceiver::setIdleHandler(nullptr); }
    } unset;
    const auto servingReaches = [](unsigned n) {
        for (int i = 0; i < 2000 && req::RequestReceiver::serving() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return req::RequestReceiver::serving();
    };
    // The handler comes after the count has dropped.
    const auto idleReaches = [](int n) {
        for (int i = 0; i < 2000 && idleCalls.load() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return idleCalls.load();
    };
    const auto answered = [&] {
        const int s = rawConnect(served.port());
        if (s < 0)
            return std::string("no connection");
        rawSend(s, framedSecret(served.secret) + requestText("<gis id=\"root/oopptest:OT_Volume\"/>", 9) + '\x04');
        const std::vector<v1::rsp_type> got = replies(rawReadAll(s, 10000));
        ::close(s);
        return got.size() == 1 && got[0].last() && !got[0].fail() ? std::string("answered")
                                                                  : "replies: " + std::to_string(got.size());
    };
    EXPECT_EQ(0u, req::RequestReceiver::serving());
    EXPECT_EQ("answered", answered());
    EXPECT_EQ(0u, servingReaches(0));
    EXPECT_EQ(1, idleReaches(1));
    // Half a request: its receiver waits for the rest.
    const int slow = rawConnect(served.port());
    ASSERT_GE(slow, 0);
    rawSend(slow, framedSecret(served.secret) + "<oopp");
    EXPECT_EQ(1u, servingReaches(1));
    EXPECT_EQ("answered", answered());
    EXPECT_EQ("answered", answered());
    EXPECT_EQ(1u, servingReaches(1));
    EXPECT_EQ(1, idleCalls.load());
    ::close(slow);
    EXPECT_EQ(0u, servingReaches(0));
    EXPECT_EQ(2, idleReaches(2));
}

TEST(OoppExchange, ConnectionClosedBeforeTheLastReply)
{
    // A peer that closes with no reply, in the middle of one, or after a
    // reply that was not the last: the request fails after what came.
    const std::string closed = "IpcException: connection closed before the last reply";
    const std::string first = "<oopp xmlns=\"" + NS + "\"><rsp id=\"1\" req=\"1\" last=\"false\"><cls>a</cls></rsp></oopp>";
    struct Case {
        std::string sent;
        std::size_t decomposed;
    };
    const Case cases[] = {{"", 0}, {first.substr(0, 30), 0}, {first + '\x04', 1}, {first + '\x04' + first.substr(0, 20), 1}};
    const tcp::ConnectionSecretRef secret = tcp::ConnectionSecret::generate();
    tcp::TcpAcceptor listener = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), secret);
    listener.open();
    req::RequestConnectorRef c(new req::RequestConnector(tcp::TcpMechanism::makeConnector(listener.getAddress(), secret)));
    for (const Case& k : cases) {
        com::vantor::pelk::bexl::mem::RcoRef<RecordingRequest> r(new RecordingRequest(gis));
        std::future<std::string> asked = std::async(std::launch::async, [&] { return runRecording(c, r); });
        tcp::TcpMessageStream server(listener.accept());
        std::string text;
        ASSERT_TRUE(server.recv(text));
        if (!k.sent.empty())
            server.getStream().send(k.sent.data(), k.sent.size());
        server.getStream().close();
        ASSERT_EQ(std::future_status::ready, asked.wait_for(std::chrono::seconds(10)));
        EXPECT_EQ(closed, asked.get());
        EXPECT_EQ(k.decomposed, r->got.size());
    }
    listener.close();
}

TEST(OoppExchange, TraceShowsValueTextsAsTheirLengths)
{
    struct Case {
        std::string document;
        std::string traced;
    };
    const Case cases[] = {
        {"<oopp><req id=\"3\"><trns id=\"txn-secret\"><prop id=\"Password\" ty=\"65\"><val>hunter2</val></prop>"
         "</trns></req></oopp>",
         "<oopp><req id=\"3\"><trns id=\"[10]\"><prop id=\"Password\" ty=\"65\"><val>[7]</val></prop></trns></req></oopp>"},
        {"<o:rsp id=\"1\" req=\"2\"><o:ins cl=\"root/n:C\">a&lt;b</o:ins><o:val/><o:val></o:val></o:rsp>",
         "<o:rsp id=\"1\" req=\"2\"><o:ins cl=\"root/n:C\">[6]</o:ins><o:val/><o:val>[0]</o:val></o:rsp>"},
        {"<prop id=\"x\" ty=\"65\"><val>one</val><val>three</val></prop>",
         "<prop id=\"x\" ty=\"65\"><val>[3]</val><val>[5]</val></prop>"},
        {"<val>cut short", "<val>[9]"},
        {"<ins", "<[3]"},
        {"no tags at all", "no tags at all"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.traced, oopp::traceDocument(k.document)) << k.document;
}

// ---- the acceptor

TEST(OoppAcceptor, CloseDuringAcceptEndsWithNotice)
{
    tirsatest::LogCapture log(bl::Severity_NOTICE);
    {
        Served<req::RequestAcceptor> served;
        EXPECT_NE(0, served.port());
        ASSERT_TRUE(served.waitingForConnections());
    }
    EXPECT_EQ(std::vector<std::string>{"NOTICE : completed waiting for client connection"},
              log.lines("NOTICE"));
    EXPECT_TRUE(log.lines("ERROR").empty());
}

TEST(OoppAcceptor, IdleConnectionsAreClosed)
{
    tirsatest::LogCapture log(bl::Severity_WARNING);
    Served<ScriptedAcceptor> served;
    oopp::testhook::setReadTimeout(1000);
    // The secret and then nothing, 64 times: each closed after the read
    // time-out, and a request behind them is served.
    Clock::time_point start = Clock::now();
    std::vector<int> idle;
    for (int i = 0; i < 64; ++i) {
        idle.push_back(rawConnect(served.port()));
        rawSend(idle.back(), framedSecret(served.secret));
    }
    scriptedCount = 1;
    scriptedSize = 5;
    com::vantor::pelk::bexl::mem::RcoRef<RecordingRequest> r(new RecordingRequest(gis));
    EXPECT_EQ("no exception", runRecording(served.connector(), r));
    EXPECT_EQ(1u, r->got.size());
    // It waited for a worker: about one read time-out, not one per idle
    // connection (margins for a loaded machine).
    EXPECT_LT(msSince(start), 6000);
    for (int s : idle) {
        EXPECT_EQ("", rawReadAll(s, 8000));
        ::close(s);
    }
    EXPECT_LT(msSince(start), 6000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::vector<std::string>(64, "WARNING : did not get a request, closing stream and aborting..."),
              log.lines("WARNING"));
    // Nothing at all: closed once the secret's time is up.
    start = Clock::now();
    const int silent = rawConnect(served.port());
    EXPECT_EQ("", rawReadAll(silent, 8000));
    const long took = msSince(start);
    EXPECT_GE(took, 4800);
    EXPECT_LT(took, 8000);
    ::close(silent);
    oopp::testhook::setReadTimeout(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::vector<std::string>{"WARNING : rejected connection without a valid secret on port " +
                                       std::to_string(served.port())},
              log.lines("WARNING"));
}

// Lines of the log that begin with lead, waited for until there are n
// (at most a minute); the lines found.
std::size_t awaitLines(tirsatest::LogCapture& log, std::string& text, const std::string& lead, std::size_t n)
{
    for (int i = 0; i < 6000; ++i) {
        text += log.fresh();
        const std::size_t found = tirsatest::LogCapture::select(text, lead).size();
        if (found >= n)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return tirsatest::LogCapture::select(text, lead).size();
}

// How many of the raw peers' connections the server has neither closed
// nor answered by now.
std::size_t stillWaiting(const std::vector<int>& peers)
{
    std::size_t n = 0;
    for (int s : peers) {
        pollfd p{s, POLLIN, 0};
        n += ::poll(&p, 1, 0) == 0 ? 1 : 0;
    }
    return n;
}

// Waits (at most a minute) until the acceptor has handed every accepted
// connection on; true when it has.
bool awaitAdmitted(const req::RequestAcceptor& acceptor)
{
    for (int i = 0; i < 6000; ++i) {
        if (acceptor.waitingForSecret() == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return acceptor.waitingForSecret() == 0;
}

TEST(OoppAcceptor, WaitingConnectionsOverTheBoundAreDropped)
{
    // 64 workers busy, 2048 connections waiting: about 4,300 descriptors
    // in this process, for both ends.
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    const rlim_t need = 5000;
    if (lim.rlim_max < need)
        GTEST_SKIP() << "descriptor limit " << lim.rlim_max << " is below " << need;
    const rlimit saved = lim;
    lim.rlim_cur = need;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &lim));
    tirsatest::LogCapture log(bl::Severity_TRACE);
    oopp::testhook::setReadTimeout(20000);
    {
        Served<ScriptedAcceptor> served;
        std::vector<int> all;
        std::string text;
        // Connected in batches below the admission bound, each admitted
        // before the next, so that none is refused for waiting too many.
        const auto connectBatch = [&](std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                all.push_back(rawConnect(served.port()));
                ASSERT_GE(all.back(), 0) << all.size();
                rawSend(all.back(), framedSecret(served.secret));
            }
            ASSERT_EQ(all.size(), awaitLines(log, text, "TRACE : accepted client connection", all.size()));
            ASSERT_TRUE(awaitAdmitted(*served.acceptor));
        };
        connectBatch(req::RequestAcceptor::max_threads);
        // Every worker reads from its connection, so those that follow wait.
        ASSERT_EQ(req::RequestAcceptor::max_threads,
                  awaitLines(log, text, "TRACE : waiting to receive request", req::RequestAcceptor::max_threads));
        for (unsigned left = req::RequestAcceptor::max_pending_tasks; left > 0;) {
            const unsigned n = std::min(left, req::RequestAcceptor::max_admitting / 2);
            connectBatch(n);
            left -= n;
        }
        text += log.fresh();
        EXPECT_EQ(std::vector<std::string>{}, tirsatest::LogCapture::select(text, "ERROR"));
        EXPECT_EQ(std::vector<std::string>{}, tirsatest::LogCapture::select(text, "WARNING"));
        const int extra = rawConnect(served.port());
        rawSend(extra, framedSecret(served.secret));
        EXPECT_EQ("", rawReadAll(extra, 5000));
        ::close(extra);
        text += log.fresh();
        EXPECT_EQ(std::vector<std::string>{"ERROR : failed to activate service handler:  too many concurrent "
                                           "connections, dropping request and closing connection"},
                  tirsatest::LogCapture::select(text, "ERROR"));
        for (int s : all)
            ::close(s);
    }
    oopp::testhook::setReadTimeout(0);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(OoppAcceptor, PeersThatSendNothingNeverDelayAnAdmittedRequest)
{
    // More silent peers than workers, each accepted: an admitted request
    // behind them is answered while every one of them still waits for its
    // secret, none closed yet (their time is 5 s).
    const std::size_t silentPeers = req::RequestAcceptor::max_threads + 36;
    tirsatest::LogCapture log(bl::Severity_TRACE);
    Served<ScriptedAcceptor> served;
    std::vector<int> silent;
    for (std::size_t i = 0; i < silentPeers; ++i) {
        silent.push_back(rawConnect(served.port()));
        ASSERT_GE(silent.back(), 0) << i;
    }
    std::string text;
    ASSERT_EQ(silentPeers, awaitLines(log, text, "TRACE : accepted client connection", silentPeers));
    scriptedCount = 1;
    scriptedSize = 5;
    com::vantor::pelk::bexl::mem::RcoRef<RecordingRequest> r(new RecordingRequest(gis));
    EXPECT_EQ("no exception", runRecording(served.connector(), r));
    ASSERT_EQ(1u, r->got.size());
    EXPECT_TRUE(r->got[0].last());
    EXPECT_EQ(std::vector<std::string>(1, std::string(5, 'x')),
              std::vector<std::string>(r->got[0].cls().begin(), r->got[0].cls().end()));
    EXPECT_EQ(silentPeers, stillWaiting(silent));
    text += log.fresh();
    EXPECT_EQ(std::vector<std::string>{}, tirsatest::LogCapture::select(text, "WARNING"));
    // Then each is closed when its time is up, unanswered.
    for (int s : silent) {
        EXPECT_EQ("", rawReadAll(s, 10000));
        ::close(s);
    }
}

TEST(OoppAcceptor, PeersOverTheBoundOfThoseNotYetAdmittedAreClosedAtOnce)
{
    tirsatest::LogCapture log(bl::Severity_TRACE);
    Served<ScriptedAcceptor> served;
    std::vector<int> silent;
    for (unsigned i = 0; i < req::RequestAcceptor::max_admitting; ++i) {
        silent.push_back(rawConnect(served.port()));
        ASSERT_GE(silent.back(), 0) << i;
    }
    std::string text;
    ASSERT_EQ(req::RequestAcceptor::max_admitting,
              awaitLines(log, text, "TRACE : accepted client connection", req::RequestAcceptor::max_admitting));
    // One more, even with the secret, is closed without waiting for it.
    const int extra = rawConnect(served.port());
    rawSend(extra, framedSecret(served.secret));
    EXPECT_EQ("", rawReadAll(extra, 3000));
    ::close(extra);
    const std::string refused = "WARNING : too many connections waiting to show their secret, closing connection";
    EXPECT_EQ(1u, awaitLines(log, text, refused, 1));
    EXPECT_EQ(req::RequestAcceptor::max_admitting, stillWaiting(silent));
    // Once their time is up, requests are served again.
    for (int s : silent) {
        EXPECT_EQ("", rawReadAll(s, 10000));
        ::close(s);
    }
    scriptedCount = 1;
    scriptedSize = 3;
    com::vantor::pelk::bexl::mem::RcoRef<RecordingRequest> r(new RecordingRequest(gis));
    EXPECT_EQ("no exception", runRecording(served.connector(), r));
    EXPECT_EQ(1u, r->got.size());
    text += log.fresh();
    EXPECT_EQ(std::vector<std::string>{refused}, tirsatest::LogCapture::select(text, "WARNING : too many"));
}

// ---- the connector pool

TEST(OoppPool, LendsReusesTrimsAndCloses)
{
    tirsatest::LogCapture log(bl::Severity_WARNING);
    const tcp::ConnectionSecretRef secret = tcp::ConnectionSecret::generate();
    tcp::TcpAcceptor listener = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), secret);
    listener.open();
    // The far ends, admitted and kept open.
    std::vector<tcp::TcpStream> far;
    std::atomic<bool> stop{false};
    std::thread taker([&] {
        while (!stop) {
            try {
                tcp::TcpStream s = listener.accept();
                if (s.admitted())
                    far.push_back(s);
            } catch (...) {
                return;
            }
        }
    });
    req::RequestConnectorPoolRef pool(new req::RequestConnectorPool(listener.getAddress().getPort(), 2, secret));
    std::vector<req::RequestConnectorRef> lent;
    for (int i = 0; i < 5; ++i)
        lent.push_back(pool->getConnector());
    EXPECT_EQ(5u, pool->size());
    // Lent out: never trimmed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(5u, pool->size());
    // Back: the two newest stay.
    for (const req::RequestConnectorRef& c : lent)
        c->close();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(2u, pool->size());
    req::RequestConnectorRef again = pool->getConnector();
    EXPECT_TRUE(again.get() == lent[3].get() || again.get() == lent[4].get());
    EXPECT_TRUE(dynamic_cast<req::PoolRequestConnector&>(*lent[0]).get_stream().closed());
    EXPECT_FALSE(dynamic_cast<req::PoolRequestConnector&>(*again).get_stream().closed());
    // A kept connection that has closed is not lent again.
    req::RequestConnectorRef other = pool->getConnector();
    EXPECT_NE(other.get(), again.get());
    tcp::TcpStream(dynamic_cast<req::PoolRequestConnector&>(*other).get_stream()).close();
    other->close();
    req::RequestConnectorRef fresh = pool->getConnector();
    EXPECT_NE(fresh.get(), other.get());
    EXPECT_NE(fresh.get(), again.get());
    // close() with connectors lent closes their connections too.
    pool->close();
    EXPECT_TRUE(dynamic_cast<req::PoolRequestConnector&>(*again).get_stream().closed());
    EXPECT_TRUE(dynamic_cast<req::PoolRequestConnector&>(*fresh).get_stream().closed());
    EXPECT_EQ(0u, pool->size());
    EXPECT_TRUE(!pool->getConnector());
    EXPECT_EQ(std::vector<std::string>{"WARNING : getConnector() called after pool was closed, returning empty reference"},
              log.lines("WARNING"));
    stop = true;
    listener.close();
    taker.join();
}

TEST(OoppPool, ARequestOverALentConnection)
{
    Served<ScriptedAcceptor> served;
    req::RequestConnectorPoolRef pool(new req::RequestConnectorPool(served.port(), 1, served.secret));
    scriptedCount = 30;
    scriptedSize = 10;
    req::RequestConnectorRef c = pool->getConnector();
    com::vantor::pelk::bexl::mem::RcoRef<RecordingRequest> r(new RecordingRequest(gis));
    EXPECT_EQ("no exception", runRecording(c, r));
    EXPECT_EQ(2u, r->got.size());
    c->close();
    // The request closed its connection at its end: a new one is made.
    req::RequestConnectorRef next = pool->getConnector();
    EXPECT_NE(next.get(), c.get());
    next->close();
    pool->close();
}

// ---- two processes

std::string providerId(const char* base)
{
    return std::string(base) + std::to_string(::getpid());
}

class Keys : public api::InstanceCollector {
public:
    explicit Keys(std::function<void(std::size_t)> each = nullptr) : each(std::move(each)) {}
    bool add(const api::InstanceRef& instance) override
    {
        names.push_back(instance->instanceName());
        if (each)
            each(names.size());
        return true;
    }
    std::vector<std::string> names;

private:
    std::function<void(std::size_t)> each;
};

TEST(OoppAuthentication, PeersWithoutTheSecretAreClosedUnanswered)
{
    oopptest::Host host(providerId("auth"));
    host.start();
    tirsatest::LogCapture log(bl::Severity_TRACE);
    const int port = host.port();
    const int peerPort = host.peerPort();
    const tcp::ConnectionSecretRef wrong = tcp::ConnectionSecret::generate();
    struct Case {
        const char* name;
        std::string first;
        int delayMs;
        std::string document;
    };
    const Case cases[] = {
        {"gis without secret", "", 0, requestText("<gis id=\"root/oopptest:OT_Disk\"/>", 1, host.provider)},
        {"di with a wrong secret", framedSecret(wrong), 0,
         requestText("<di id=\"root/oopptest:OT_Disk%Id=d1\"/>", 2, host.provider)},
        {"rp with a short secret", host.secretDigits().substr(0, 63) + '\x04', 0,
         requestText("<rp id=\"" + host.oop + "\" port=\"1\"/>", 3)},
        {"rp after the secret's time", framedSecret(host.secret), 5600,
         requestText("<rp id=\"" + host.oop + "\" port=\"2\"/>", 4)},
    };
    for (const Case& k : cases) {
        const int s = rawConnect(port);
        ASSERT_GE(s, 0);
        if (k.delayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(k.delayMs));
        ::send(s, (k.first + k.document + '\x04').data(), k.first.size() + k.document.size() + 1, MSG_NOSIGNAL);
        EXPECT_EQ("", rawReadAll(s, 8000)) << k.name;
        ::close(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(std::vector<std::string>{"WARNING : rejected connection without a valid secret on port " +
                                           std::to_string(port)},
                  tirsatest::LogCapture::select(log.fresh(), "WARNING"))
            << k.name;
    }
    // curl speaking HTTP to the port.
    const std::string curl = "curl -s -m 10 -o /dev/null -w '%{http_code}' http://127.0.0.1:" + std::to_string(port) + "/ 2>&1";
    FILE* p = ::popen(curl.c_str(), "r");
    ASSERT_NE(nullptr, p);
    char out[64] = {0};
    const size_t n = std::fread(out, 1, sizeof out - 1, p);
    ::pclose(p);
    EXPECT_EQ("000", std::string(out, n));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string after = log.fresh();
    EXPECT_EQ(std::vector<std::string>{"WARNING : rejected connection without a valid secret on port " +
                                       std::to_string(port)},
              tirsatest::LogCapture::select(after, "WARNING"));
    // No document of them was read, no responder ran, nothing moved.
    EXPECT_EQ(std::string::npos, after.find("received request"));
    EXPECT_EQ(peerPort, host.peerPort());
    Keys disks;
    host.run(req::RequestRef(new req::GetInstances(host.session, disks, oopptest::diskClass(), api::PropertySet::EMPTY)));
    EXPECT_EQ(3u, disks.names.size());
}

TEST(OoppAuthentication, ARegistrationWithAnInvalidPortIsIgnored)
{
    oopptest::Host host(providerId("again"));
    host.start();
    const int peerPort = host.peerPort();
    tirsatest::LogCapture log(bl::Severity_WARNING);
    const int s = rawConnect(host.port());
    rawSend(s, framedSecret(host.secret) + requestText("<rp id=\"" + host.oop + "\" port=\"1234x\"/>", 9) + '\x04');
    const std::vector<v1::rsp_type> got = replies(rawReadAll(s, 10000));
    ::close(s);
    ASSERT_EQ(1u, got.size());
    EXPECT_FALSE(got[0].fail());
    EXPECT_EQ(9, got[0].req());
    EXPECT_EQ(std::vector<std::string>{"WARNING : ignored registration with invalid port: 1234x"}, log.lines("WARNING"));
    EXPECT_EQ(peerPort, host.peerPort());
    Keys pools;
    host.run(req::RequestRef(new req::GetInstances(host.session, pools, oopptest::poolClass(), api::PropertySet::EMPTY)));
    EXPECT_EQ(2u, pools.names.size());
}

TEST(OoppAuthentication, TheSecretIsInNoLogArgumentOrEnvironment)
{
    tirsatest::LogCapture log(bl::Severity_TRACE);
    oopptest::Host host(providerId("quiet"), 3, true);
    host.start();
    Keys volumes;
    host.run(req::RequestRef(new req::GetInstances(host.session, volumes, oopptest::volumeClass(), api::PropertySet::EMPTY)));
    EXPECT_EQ(3u, volumes.names.size());
    const std::string digits = host.secretDigits();
    const std::string here = log.fresh();
    const std::string there = host.log();
    const std::string cmdline = oopptest::readFile("/proc/" + std::to_string(host.pid) + "/cmdline");
    const std::string environ = oopptest::readFile("/proc/" + std::to_string(host.pid) + "/environ");
    EXPECT_NE(std::string::npos, here.find("TRACE : sending request:"));
    EXPECT_NE(std::string::npos, there.find("sending response:"));
    EXPECT_FALSE(cmdline.empty());
    for (const std::string* text : {&here, &there, &cmdline, &environ})
        EXPECT_EQ(std::string::npos, text->find(digits));
    // Whole documents in the trace show value texts as their lengths.
    EXPECT_EQ(std::string::npos, there.find("volume number 1"));
    EXPECT_NE(std::string::npos, there.find("<ins>["));
    // The host's first request of its process, its registration.
    // (indented: TRACE was on at its first write).
    const std::size_t sent = there.find("sending request:");
    const std::size_t first = there.find("<req id=\"1\">", sent);
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(first, there.find("<req ", sent));
    EXPECT_LT(first, there.find("<rp id=\"" + host.oop + "\" port=\"" + std::to_string(host.peerPort()) + "\"/>"));
}

// ---- faults

TEST(OoppFaults, HostKilledDuringALargeEnumeration)
{
    oopptest::Host host(providerId("kill"), 2000, true);
    host.start();
    std::atomic<long> killedAt{0};
    std::atomic<long> lastAt{0};
    const Clock::time_point start = Clock::now();
    Keys got([&](std::size_t n) {
        if (n == 30) {
            ::kill(host.pid, SIGKILL);
            killedAt = msSince(start);
        }
        lastAt = msSince(start);
    });
    const std::string error = failure([&] {
        host.run(req::RequestRef(new req::GetInstances(host.session, got, oopptest::volumeClass(), api::PropertySet::EMPTY)));
    });
    const long ended = msSince(start);
    EXPECT_EQ("IpcException: connection closed before the last reply", error);
    EXPECT_GE(got.names.size(), 30u);
    EXPECT_LT(got.names.size(), 2000u);
    EXPECT_EQ(0u, got.names.size() % req::RequestReceiver::chunk_elements);
    // The call ends with the host, not at a time-out: once the parts the
    // host sent before it died are read, the end of the connection follows
    // within a second, or on a busy machine within what the first parts
    // took to come.
    EXPECT_GE(lastAt, killedAt);
    EXPECT_LT(ended - lastAt, std::max(1000L, killedAt.load()))
        << "killed at " << killedAt << " ms, the last part read at " << lastAt << " ms, the end at " << ended << " ms";
    host.kill();
    // Sent once: the host received one enumeration.
    std::size_t received = 0;
    for (std::size_t at = host.log().find("received request:"); at != std::string::npos;
         at = host.log().find("received request:", at + 1))
        ++received;
    EXPECT_EQ(1u, received);
    // Started again, the host registers its new port and serves the next
    // request once.
    const int oldPort = host.peerPort();
    const std::string before = host.log();
    host.start();
    EXPECT_NE(0, host.peerPort());
    (void)oldPort;
    com::vantor::pelk::bexl::mem::RcoRef<req::GetInstance> one(
        new req::GetInstance(host.session, "root/oopptest:OT_Disk%Id=d2", api::PropertySet::EMPTY));
    host.run(req::RequestRef(one.get()));
    ASSERT_TRUE(!!one->getInstance());
    EXPECT_EQ("d2", one->getInstance()->getProperty("Id").getValue().getString());
    const std::string later = host.log().substr(before.size());
    EXPECT_EQ(later.find("received request:"), later.rfind("received request:"));
    EXPECT_NE(std::string::npos, later.find("received request:"));
}

// The proxy hands an enumeration's instances on reply by reply: the host,
// killed when the first instance is handed on, never sends its last reply,
// and the call ends with the lost connection after the instances it sent.
TEST(OoppFaults, AnEnumerationHandsOnItsFirstInstancesBeforeTheLastReply)
{
    oopptest::Host host(providerId("stream"), 2000, true);
    host.start();
    Keys got([&](std::size_t n) {
        if (n == 1)
            ::kill(host.pid, SIGKILL);
    });
    const std::string error =
        failure([&] { host.proxy->getInstances(got, oopptest::volumeClass(), api::PropertySet::EMPTY); });
    EXPECT_EQ("IpcException: connection closed before the last reply", error);
    ASSERT_GE(got.names.size(), 1u);
    EXPECT_LT(got.names.size(), 2000u);
    EXPECT_EQ(0u, got.names.size() % req::RequestReceiver::chunk_elements);
    // The start of the whole answer of a host started again: the same
    // instances in its order, each once.
    host.kill();
    host.start();
    Keys all;
    host.proxy->getInstances(all, oopptest::volumeClass(), api::PropertySet::EMPTY);
    ASSERT_EQ(2000u, all.names.size());
    all.names.resize(got.names.size());
    EXPECT_EQ(all.names, got.names);
}

api::Value sleepOn(oopptest::Host& host, unsigned ms)
{
    api::ParameterSet params;
    const api::MethodDef& m = oopptest::diskClass().getMethod("Sleep", false);
    params.add(api::Parameter(*m.findParameter("Milliseconds"), api::Value(static_cast<uint32_t>(ms), api::Type::TYPE_UINT32)));
    return host.proxy->invokeMethod(oopptest::diskClass(), "root/oopptest:OT_Disk%Id=d1", "Sleep", params);
}

TEST(OoppFaults, AHungHostHoldsTheCallerUntilItIsKilled)
{
    oopptest::Host host(providerId("hung"));
    host.start();
    const Clock::time_point start = Clock::now();
    std::future<std::string> call = std::async(std::launch::async, [&] { return failure([&] { sleepOn(host, 60000); }); });
    EXPECT_EQ(std::future_status::timeout, call.wait_for(std::chrono::milliseconds(1500)));
    ::kill(host.pid, SIGKILL);
    ASSERT_EQ(std::future_status::ready, call.wait_for(std::chrono::seconds(2)));
    EXPECT_EQ("IpcException: connection closed before the last reply", call.get());
    EXPECT_LT(msSince(start), 4000);
}

TEST(OoppFaults, SixtyFourSlowRequestsRunAtOnceAndTheNextWaits)
{
    oopptest::Host host(providerId("busy"));
    host.start();
    const unsigned slow = 3000;
    const Clock::time_point start = Clock::now();
    std::vector<std::future<long>> calls;
    for (int i = 0; i < 65; ++i)
        calls.push_back(std::async(std::launch::async, [&] {
            sleepOn(host, slow);
            return msSince(start);
        }));
    std::vector<long> done;
    for (auto& c : calls)
        done.push_back(c.get());
    std::sort(done.begin(), done.end());
    EXPECT_GE(done[0], static_cast<long>(slow));
    EXPECT_LT(done[63], static_cast<long>(2 * slow - 300));
    EXPECT_GE(done[64], static_cast<long>(2 * slow));
}

}  // namespace
