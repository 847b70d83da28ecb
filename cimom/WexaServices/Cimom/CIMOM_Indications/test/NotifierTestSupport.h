// Doubles of the notifier tests: a small HTTP listener that records each
// export request and answers as the test scripts it, a subscriber manager
// that records removals, a channel stream that records what is pushed, and
// polling helpers.
#ifndef NOTIFIER_TEST_SUPPORT_H
#define NOTIFIER_TEST_SUPPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CIMUtil.h"
#include "ISubscriberManager.h"
#include "WXNGenericHTTPOStream.h"
#include "wxn_child_process.h"
#include "wxn_shared_data.h"

namespace notifiertest {

// Polls the condition for up to thirty seconds: a loaded two-core run has
// taken more than ten for a few exports.
inline bool eventually(const std::function<bool()>& condition, int ms = 30000)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

inline std::string exportResponse(const std::string& inner)
{
    std::ostringstream body;
    CIMUtil::StreamMessageHeader(body, 0);
    body << inner;
    CIMUtil::StreamMessageTrailer(body);
    return body.str();
}

// A complete HTTP answer with a CIM-XML body.
inline std::string answer(const std::string& status, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/xml; charset=\"utf-8\"\r\n" +
           "CIMExport: MethodResponse\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

inline std::string accepted(int returnValue = 0)
{
    std::ostringstream inner;
    CIMUtil::StreamIndicationResponse(inner, returnValue);
    return answer("200 OK", exportResponse(inner.str()));
}

inline std::string refused(const std::string& description)
{
    return answer("200 OK",
                  exportResponse("<SIMPLEEXPRSP><EXPMETHODRESPONSE NAME=\"ExportIndication\">"
                                 "<ERROR CODE=\"1\" DESCRIPTION=\"" +
                                 description + "\"/></EXPMETHODRESPONSE></SIMPLEEXPRSP>"));
}

// One request as the listener read it.
struct Request {
    std::string head;
    std::string body;
};

// Listens on the address (port chosen by the system) and serves one
// request per connection. Each answer is taken from the script in turn;
// "" closes the connection unanswered; once the script is used up every
// request is accepted.
class Listener {
public:
    explicit Listener(const char* address = "127.0.0.1") : _address(address)
    {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, address, &addr.sin_addr);
        if (bind(_socket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            listen(_socket, 16) != 0)
            return;
        socklen_t length = sizeof(addr);
        getsockname(_socket, reinterpret_cast<sockaddr*>(&addr), &length);
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this] { _serve(); });
    }
    ~Listener()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
        close(_socket);
    }

    std::string port() const { return std::to_string(_port); }
    void script(std::initializer_list<std::string> answers, int delayMs = 0)
    {
        std::lock_guard<std::mutex> guard(_lock);
        _script.insert(_script.end(), answers.begin(), answers.end());
        _delayMs = delayMs;
    }
    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _requests;
    }
    size_t count() { return requests().size(); }

private:
    void _serve()
    {
        while (!_stop) {
            pollfd p = {_socket, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            int client = accept(_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            _handle(client);
            close(client);
        }
    }
    void _handle(int client)
    {
        std::string data;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        size_t length = 0;
        while (true) {
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length)
                break;
            // As patient as the notifier itself: a sender starved on a loaded
            // machine must not be hung up on, which would drop its export.
            pollfd p = {client, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0)
                return;
            ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            data.append(buffer, static_cast<size_t>(got));
            // Not HTTP (a TLS hello): hang up at once.
            if (data[0] < 'A' || data[0] > 'Z')
                return;
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    size_t at = data.find("Content-Length: ");
                    if (at != std::string::npos && at < headEnd)
                        length = std::strtoul(data.c_str() + at + 16, nullptr, 10);
                }
            }
        }
        std::string reply;
        int delayMs = 0;
        {
            std::lock_guard<std::mutex> guard(_lock);
            _requests.push_back({data.substr(0, headEnd + 4), data.substr(headEnd + 4, length)});
            reply = accepted();
            if (!_script.empty()) {
                reply = _script.front();
                _script.pop_front();
            }
            delayMs = _delayMs;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (!reply.empty())
            (void)send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    std::string _address;
    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    std::mutex _lock;
    std::deque<std::string> _script;
    int _delayMs = 0;
    std::vector<Request> _requests;
};

// The indication manager as the notifier sees it.
class Manager : public ISubscriberManager {
public:
    void add(const WXNSmrPtr<CSubscriber>& subscriber)
    {
        std::lock_guard<std::mutex> guard(_lock);
        _subscribers.push_back(subscriber);
    }
    WXNSmrPtr<SubscriberList> getCurrentSubscribers() override
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_subscribers.empty())
            return WXNSmrPtr<SubscriberList>();
        WXNSmrPtr<SubscriberList> copy(new SubscriberList());
        for (const auto& s : _subscribers)
            copy->append(s);
        return copy;
    }
    void removeSubscriber(CSubscriberID const& id, bool informMonitor, bool cleanup) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _removals.push_back(std::string(id.toString().data()) + (informMonitor ? " monitor" : "") +
                            (cleanup ? " cleanup" : ""));
        for (auto it = _subscribers.begin(); it != _subscribers.end(); ++it) {
            if (*(*it)->getSubscriberID() == id) {
                _subscribers.erase(it);
                break;
            }
        }
    }
    std::vector<std::string> removals()
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _removals;
    }

private:
    std::mutex _lock;
    std::vector<WXNSmrPtr<CSubscriber> > _subscribers;
    std::vector<std::string> _removals;
};

// A channel stream that keeps what is written; a dead one fails every write.
class ChannelStream : public WXNGenericHTTPOStream {
public:
    explicit ChannelStream(bool dead = false) : WXNGenericHTTPOStream(&_buffer)
    {
        if (dead)
            setstate(std::ios::badbit);
    }
    void setStreamType(StreamType type) override { _type = type; }
    StreamType getStreamType() override { return _type; }
    void markStartOfContent() override { _buffer.sputn("|", 1); }
    bool isPPP() const override { return false; }
    bool isLoopback() const override { return true; }
    bool isSecure() const override { return false; }
    void reset() override { ++completed; }
    std::string written() const { return _buffer.str(); }
    std::atomic<int> completed{0};

private:
    std::stringbuf _buffer;
    StreamType _type = StreamType();
};

inline std::string dtd()
{
    const char* build = getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr && *build != '\0' ? build : ".") +
           "/source/../shared/testdata/cimxml/dtd/DSP0203_2.4.0.dtd";
}

// xmllint's complaints about the document; empty when it is valid.
inline std::string dtdErrors(const std::string& document)
{
    if (!wxntest::needSharedData(dtd()))
        return std::string();
    wxn_test::ScratchDir dir;
    const std::string name = dir.path() + "/export.xml";
    std::ofstream(name) << document;
    std::string out;
    FILE* pipe = popen(
        ("timeout 60 xmllint --noout --dtdvalid '" + dtd() + "' '" + name + "' 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "xmllint did not start";
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        out += buffer;
    if (pclose(pipe) != 0 && out.empty())
        out = "xmllint failed";
    return out;
}

inline std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

}  // namespace notifiertest

#endif
