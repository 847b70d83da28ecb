// A small HTTP server for the tests and the benchmark: a WXNHTTPServer on a
// free loop-back port whose processors echo what they read.
//
//   /chunked     answers 20000 bytes in the chunked coding
//   /cimom       answers a CIM-XML error message (for wbemcli)
//   /close       answers and closes the connection
//   /forbidden   a 403 that says "Connection: close" and leaves the closing
//                to the server
//   /unread      a 403 given without reading the body, which says nothing
//                of the connection
//   /fails       throws what a request handler throws when the server
//                object is gone, before anything is written
//   HEAD         the head a GET would get, with its Content-Length
//   otherwise    "<method> <uri> <body length>\n" and the body, as a Full
//                message
// Bodies are read with WXNHTTPUtil::readPayload; a body past the size limit
// is answered 413, a broken chunked body 400, and the connection closes.
#ifndef WXN_HTTP_TEST_SERVER_H
#define WXN_HTTP_TEST_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "IQumoServer.h"
#include "PortData.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPRequestProcessor.h"
#include "WXNHTTPRequestProcessorFactory.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPServer.h"
#include "WXNHTTPServerListener.h"
#include "WXNHTTPUtil.h"
#include "WexaBaseException.h"

namespace wxnhttptest {

inline std::string text(const WXNString& s)
{
    return std::string(s.isNull() ? "" : s.data(), s.length());
}

inline std::string chunkedBody()
{
    std::string body;
    for (int i = 0; body.size() < 20000; ++i)
        body += "line " + std::to_string(i) + " of the chunked answer\n";
    return body.substr(0, 20000);
}

// The message ID of a CIM-XML request, so that the answer can name it.
inline std::string messageId(const std::string& body)
{
    const size_t at = body.find("MESSAGE ID=\"");
    if (at == std::string::npos)
        return "0";
    const size_t start = at + 12;
    return body.substr(start, body.find('"', start) - start);
}

class EchoProcessor : public WXNHTTPRequestProcessor {
public:
    explicit EchoProcessor(std::atomic<int>& served) : _served(served) {}

    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool& persistConnection,
                 bool&, const qumo::PortData&, const std::vector<qumo::PortData>&) override
    {
        ++_served;
        if (text(request.getUri()) == "/fails")
            throw WexaBaseException("CIMOM", "EchoProcessor", "process",
                                    "The CIMOM is shutting down.", 1);
        if (text(request.getUri()) == "/unread") {
            writeForbidden(out, response, false);
            return;
        }
        std::ostringstream payload;
        try {
            WXNHTTPUtil::readPayload(request, in, payload);
        } catch (const WXNHTTPException& e) {
            const bool tooLarge = e.getCode() == WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND;
            response.setStatus(tooLarge ? "413" : "400");
            response.setReasonPhrase(tooLarge ? "Request Entity Too Large" : "Bad Request");
            response.setConnection("close");
            persistConnection = false;
            writeFull(out, response, "");
            return;
        }
        const std::string uri = text(request.getUri());
        const std::string body = payload.str();
        if (request.getMethodEnum() == WXNHTTPRequest::HTTP_HEAD) {
            response.setContentLength(echo(request, body).size());
            out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
            response.writeResponseTo(out);
            return;
        }
        if (uri == "/chunked") {
            out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
            response.setContentType("text/plain");
            response.writeResponseTo(out);
            out.markStartOfContent();
            const std::string data = chunkedBody();
            // In pieces, as a writer producing its answer would.
            for (size_t at = 0; at < data.size(); at += 1000)
                out.write(data.data() + at, 1000);
            return;
        }
        if (uri == "/cimom") {
            response.setContentType("application/xml; charset=\"utf-8\"");
            response.setHeaderField("CIMOperation", "MethodResponse");
            writeFull(out, response,
                      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                      "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"" +
                          messageId(body) +
                          "\" PROTOCOLVERSION=\"1.0\"><SIMPLERSP>"
                          "<IMETHODRESPONSE NAME=\"EnumerateInstances\"><ERROR CODE=\"7\" "
                          "DESCRIPTION=\"the test server serves no classes\"/>"
                          "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>\n");
            return;
        }
        if (uri == "/forbidden") {
            // Says the connection closes, but leaves persistConnection.
            writeForbidden(out, response, true);
            return;
        }
        if (uri == "/close") {
            persistConnection = false;
            response.setConnection("close");
        }
        response.setContentType("text/plain");
        writeFull(out, response, echo(request, body));
    }

    static std::string echo(const WXNHTTPRequest& request, const std::string& body)
    {
        return text(request.getMethod()) + " " + text(request.getUri()) + " " +
               std::to_string(body.size()) + "\n" + body;
    }

private:
    static void writeForbidden(WXNGenericHTTPOStream& out, WXNHTTPResponse& response,
                               bool sayClose)
    {
        response.setStatus("403");
        response.setReasonPhrase("Forbidden");
        if (sayClose)
            response.setConnection("close");
        response.setContentLength(0);
        out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        response.writeResponseTo(out);
    }
    static void writeFull(WXNGenericHTTPOStream& out, WXNHTTPResponse& response,
                          const std::string& body)
    {
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        response.writeResponseTo(out);
        out.markStartOfContent();
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
    }

    std::atomic<int>& _served;
};

class EchoFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new EchoProcessor(served);
    }
    mutable std::atomic<int> served{0};
};

// The server object: the IP filter lets a client in while allow is set.
class FilterServer : public qumo::IQumoServer {
public:
    bool checkRequestorFilterAccess(const WXNString& peerIP, const WXNString&, bool,
                                    bool) const override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _lastPeer = text(peerIP);
        return allow;
    }
    std::string lastPeer() const
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _lastPeer;
    }
    std::atomic<bool> allow{true};

private:
    mutable std::mutex _lock;
    mutable std::string _lastPeer;
};

// A started WXNHTTPServer on host, port 0, whose requests the processors
// of Factory answer; port stays -1 when it did not start. The server takes
// the settings (a secure port when they say so). Stopped when destroyed.
template <class Factory>
class BasicTestServer {
public:
    explicit BasicTestServer(const char* host = "127.0.0.1", bool secure = false)
        : BasicTestServer(host, new qumo::PortData::PortSettings(secure, false))
    {
    }
    BasicTestServer(const char* host, qumo::PortData::PortSettings* settings)
        : portData("Port0", 0, WXNSmrPtr<qumo::PortData::PortSettings>(settings),
                   qumo::PortData::InterfaceList()),
          portList(1, portData),
          server(filter, host, portData, portList, factory),
          _scheme(settings->isSecure() ? "https" : "http")
    {
        if (server.start() == 0 && server.waitForNetworkToStart(10000)) {
            port = server.getSocketPort();
            server.setWebServerEvent();
        }
    }
    // Also waits (bounded) for the workers of closed connections to end.
    ~BasicTestServer()
    {
        server.stop();
        for (int i = 0; i < 500 && WXNHTTPServerListener::getConnectionCount() > 0; ++i)
            ::usleep(10000);
    }
    BasicTestServer(const BasicTestServer&) = delete;
    BasicTestServer& operator=(const BasicTestServer&) = delete;

    std::string url(const std::string& path) const
    {
        return _scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

    FilterServer filter;
    Factory factory;
    qumo::PortData portData;
    std::vector<qumo::PortData> portList;
    WXNHTTPServer server;
    int port = -1;

private:
    const std::string _scheme;
};

// The echo server.
typedef BasicTestServer<EchoFactory> TestServer;

// A plain client connection with bounded waits.
class Client {
public:
    Client(int port, bool ipv6 = false)
    {
        if (ipv6) {
            _fd = ::socket(AF_INET6, SOCK_STREAM, 0);
            sockaddr_in6 to = {};
            to.sin6_family = AF_INET6;
            to.sin6_port = htons(static_cast<uint16_t>(port));
            to.sin6_addr = in6addr_loopback;
            connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
        } else {
            _fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(port));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
        }
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool send(const std::string& data) const
    {
        return ::send(_fd, data.data(), data.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(data.size());
    }
    // Reads until the peer closes, want bytes came, or nothing came for
    // quietMs; closed tells whether the peer closed.
    std::string receive(size_t want = static_cast<size_t>(-1), int quietMs = 5000)
    {
        std::string data;
        char buffer[16384];
        while (data.size() < want) {
            pollfd p = {_fd, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            const ssize_t n = ::recv(_fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                closed = true;
                break;
            }
            data.append(buffer, static_cast<size_t>(n));
        }
        return data;
    }
    // One answer of a known size, or what came of it. An answer that is
    // due may be slow on a loaded machine: only a minute's silence ends the
    // wait.
    std::string answer(const std::string& end = "\r\n\r\n")
    {
        std::string data;
        while (data.find(end) == std::string::npos) {
            const std::string more = receive(1, 60000);
            if (more.empty())
                break;
            data += more;
        }
        return data;
    }
    void close()
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = -1;
    }
    int fd() const { return _fd; }

    bool connected = false;
    bool closed = false;

private:
    int _fd = -1;
};

}  // namespace wxnhttptest

#endif
