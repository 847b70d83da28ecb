// What the request-handler tests share: a server object whose state, peer
// locality and web rights the test sets, a handler that takes its locality
// from that object, an HTTP listener on a free loop-back port serving with
// it, and one-shot requests over a plain client connection.
#ifndef REQUEST_HANDLER_TEST_SUPPORT_H
#define REQUEST_HANDLER_TEST_SUPPORT_H

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "FrontEndTestSupport.h"
#include "HTTPTestServer.h"
#include "IQumoServer.h"
#include "PortData.h"
#include "QumoConfigManager.h"
#include "RequestHandler.h"
#include "WXNHTTPRequestProcessorFactory.h"
#include "WXNHTTPServer.h"
#include "WXNHTTPServerListener.h"

namespace rhtest {

class TestServer : public qumo::IQumoServer {
public:
    State getCurrentState() const override
    {
        inFlightAtStateRead = registered.load() - deregistered.load();
        return state.load();
    }
    void registerRequest() override { ++registered; }
    void deRegisterRequest() override { ++deregistered; }
    bool checkRequestorAccess(const WXNString& authType, const WXNString& nameSpace,
                              const WXNString& className, const WXNString& opName,
                              const SecurityToken& token, bool cimRequest) const override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _checks.push_back(wxnhttptest::text(authType) + " " + wxnhttptest::text(nameSpace) + " " +
                          wxnhttptest::text(className) + " " + wxnhttptest::text(opName) + " " +
                          (token.IsNull() ? "null" : "token") + (cimRequest ? " cim" : " web"));
        if (throwOnCheck)
            throw std::runtime_error("authorization failed");
        return grant.load();
    }
    std::vector<std::string> takeChecks()
    {
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<std::string> out;
        out.swap(_checks);
        return out;
    }

    std::atomic<State> state{STARTED};
    std::atomic<bool> local{true};
    std::atomic<bool> grant{true};
    std::atomic<bool> throwOnCheck{false};
    std::atomic<int> registered{0};
    std::atomic<int> deregistered{0};
    // Requests counted when the state was last read.
    mutable std::atomic<int> inFlightAtStateRead{0};

private:
    mutable std::mutex _lock;
    mutable std::vector<std::string> _checks;
};

// Takes the connection's locality from the server object, so that a
// loop-back test can stand for a remote peer; exposes the access rules.
class Handler : public RequestHandler {
public:
    explicit Handler(TestServer& server) : RequestHandler(server), _test(server) {}
    using RequestHandler::_checkGETAccess;
    using RequestHandler::_checkPOSTAccess;
    using RequestHandler::_checkPUTAccess;
    using RequestHandler::_checkUIAccess;

protected:
    bool _isLocalConnection(WXNGenericHTTPIStream&) override { return _test.local.load(); }

private:
    TestServer& _test;
};

class Factory : public WXNHTTPRequestProcessorFactory {
public:
    explicit Factory(TestServer& server) : _server(server) {}
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new Handler(_server);
    }

private:
    TestServer& _server;
};

// A listener on 127.0.0.1 serving as the first entry of ports, whose port
// must be 0 (any free one).
class Listener {
public:
    explicit Listener(const std::vector<qumo::PortData>& entries)
        : ports(entries), factory(server), http(server, "127.0.0.1", ports[0], ports, factory)
    {
        if (http.start() == 0 && http.waitForNetworkToStart(10000)) {
            port = http.getSocketPort();
            http.setWebServerEvent();
        }
    }
    ~Listener()
    {
        http.stop();
        for (int i = 0; i < 500 && WXNHTTPServerListener::getConnectionCount() > 0; ++i)
            ::usleep(10000);
    }

    // Sends the request and returns the whole answer, read until the
    // server closes the connection (or nothing comes for 5 seconds).
    std::string exchange(const std::string& request)
    {
        wxnhttptest::Client client(port);
        if (!client.connected || !client.send(request))
            return "no connection";
        return client.receive();
    }

    TestServer server;
    std::vector<qumo::PortData> ports;
    Factory factory;
    WXNHTTPServer http;
    int port = -1;
};

inline qumo::PortData plainPort(const char* id, uint32_t port, bool secure = false)
{
    return qumo::PortData(
        id, port,
        WXNSmrPtr<qumo::PortData::PortSettings>(new qumo::PortData::PortSettings(secure, false)),
        qumo::PortData::InterfaceList());
}

inline std::string statusLine(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

inline std::string body(const std::string& answer)
{
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? "" : answer.substr(at + 4);
}

// The value of the first header of that name (any case), or "none".
inline std::string header(const std::string& answer, const std::string& name)
{
    const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
    size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        const size_t colon = head.find(':', at);
        const size_t end = head.find("\r\n", at);
        if (colon == std::string::npos || (end != std::string::npos && colon > end))
            continue;
        std::string key = head.substr(at, colon - at);
        if (strcasecmp(key.c_str(), name.c_str()) != 0)
            continue;
        size_t value = colon + 1;
        while (value < head.size() && head[value] == ' ')
            ++value;
        return head.substr(value, (end == std::string::npos ? head.size() : end) - value);
    }
    return "none";
}

}  // namespace rhtest

#endif
