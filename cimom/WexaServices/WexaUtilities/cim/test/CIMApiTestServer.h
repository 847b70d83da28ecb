// A one-connection HTTP server for the CIMApi tests: it listens on a free
// loopback port, takes one request (head and Content-Length body), records
// it, writes a canned answer and closes. Input that does not begin like an
// HTTP request is answered at once.
// With holdOpen it keeps the connection open after the answer until the
// client closes it (bounded), to let the client's receive time-out run.
// Every wait is bounded by WaitMs.
#ifndef CIMAPI_TEST_SERVER_H
#define CIMAPI_TEST_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace cimapitest {

class CannedServer {
public:
    static const int WaitMs = 10000;

    explicit CannedServer(std::string answer, bool holdOpen = false)
        : _answer(std::move(answer)), _holdOpen(holdOpen)
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(a);
        if (::bind(_listener, reinterpret_cast<struct sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(_listener, 4) != 0 ||
            ::getsockname(_listener, reinterpret_cast<struct sockaddr*>(&a), &size) != 0)
            return;
        _port = ntohs(a.sin_port);
        _thread = std::thread([this] { serve(); });
    }
    ~CannedServer()
    {
        join();
        ::close(_listener);
    }

    int port() const { return _port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // What the client sent; waits for the server to finish.
    const std::string& request()
    {
        join();
        return _request;
    }

private:
    void join()
    {
        if (_thread.joinable())
            _thread.join();
    }

    static bool readable(int fd)
    {
        struct pollfd p = {fd, POLLIN, 0};
        return ::poll(&p, 1, WaitMs) == 1;
    }

    void readRequest(int fd)
    {
        char buffer[4096];
        size_t wanted = std::string::npos;
        while (_request.size() < wanted && readable(fd)) {
            const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            _request.append(buffer, static_cast<size_t>(got));
            // Not HTTP (a TLS handshake, say): answer at once.
            if (_request[0] < 'A' || _request[0] > 'Z')
                return;
            const size_t headEnd = _request.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                continue;
            size_t length = 0;
            const size_t at = _request.find("Content-Length: ");
            if (at != std::string::npos && at < headEnd)
                length = std::strtoul(_request.c_str() + at + 16, nullptr, 10);
            wanted = headEnd + 4 + length;
        }
    }

    void serve()
    {
        if (!readable(_listener))
            return;
        const int fd = ::accept(_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        readRequest(fd);
        size_t sent = 0;
        while (sent < _answer.size()) {
            const ssize_t n =
                ::send(fd, _answer.data() + sent, _answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        if (_holdOpen) {
            char c;
            while (readable(fd) && ::recv(fd, &c, 1, 0) > 0) {
            }
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    std::string _answer;
    bool _holdOpen;
    int _listener = -1;
    int _port = 0;
    std::string _request;
    std::thread _thread;
};

// An HTTP/1.0 answer with the given head lines (each ended by CR LF here).
inline std::string answer(const std::string& status, const std::string& headLines,
                          const std::string& body)
{
    return "HTTP/1.0 " + status + "\r\n" + headLines + "\r\n" + body;
}

// A CIM-XML response document around one (I)METHODRESPONSE element.
inline std::string responseDocument(const std::string& methodResponse)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">"
           "<SIMPLERSP>" +
           methodResponse + "</SIMPLERSP></MESSAGE></CIM>";
}

// A VALUE.NAMEDINSTANCE of CX_Widget with key and property Id.
inline std::string namedWidget(const std::string& id)
{
    return "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"CX_Widget\"><KEYBINDING NAME=\"Id\">"
           "<KEYVALUE VALUETYPE=\"string\">" +
           id +
           "</KEYVALUE></KEYBINDING></INSTANCENAME><INSTANCE CLASSNAME=\"CX_Widget\">"
           "<PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>" +
           id + "</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE>";
}

// A VALUE.OBJECTWITHPATH of CX_Widget whose INSTANCEPATH names a host and
// the namespace "root/other".
inline std::string widgetWithPath(const std::string& id, const std::string& host)
{
    return "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>" + host +
           "</HOST><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"other\"/>"
           "</LOCALNAMESPACEPATH></NAMESPACEPATH><INSTANCENAME CLASSNAME=\"CX_Widget\">"
           "<KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\">" +
           id +
           "</KEYVALUE></KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"CX_Widget\">"
           "<PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>" +
           id + "</VALUE></PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>";
}

}  // namespace cimapitest

#endif
