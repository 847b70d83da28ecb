#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QumoConfigManager.h"
#include "WXNSNMP.h"
#include "WXNSNMPException.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<uint32_t> Oid;

// Opens the client's agent port and reply wait to the test.
struct TestAgent : WXNSNMP {
    static void target(int port, int waitMs)
    {
        _agentPort = port;
        _replyWaitMs = waitMs;
    }
};

void setCommunity(const char* text)
{
    QumoConfigManager::getInstance()->setString(QumoConfigManager::category_QUMO,
                                                "SNMPCommunity", text);
}

// --- a small BER writer and reader for the test agent ---------------------

Bytes tlv(unsigned char type, const Bytes& content)
{
    Bytes out{type};
    const size_t n = content.size();
    if (n < 128) {
        out.push_back(static_cast<unsigned char>(n));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<unsigned char>(n >> 8));
        out.push_back(static_cast<unsigned char>(n));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes integer(long v)
{
    Bytes content;
    for (int shift = 24; shift >= 0; shift -= 8)
        content.push_back(static_cast<unsigned char>(v >> shift));
    // the shortest two's complement form
    while (content.size() > 1 && ((content[0] == 0x00 && !(content[1] & 0x80)) ||
                                  (content[0] == 0xff && (content[1] & 0x80))))
        content.erase(content.begin());
    return tlv(0x02, content);
}

Bytes objectId(const Oid& oid)
{
    Bytes content{static_cast<unsigned char>(oid[0] * 40 + oid[1])};
    for (size_t i = 2; i < oid.size(); ++i) {
        Bytes sub;
        uint32_t v = oid[i];
        sub.insert(sub.begin(), static_cast<unsigned char>(v & 0x7F));
        while ((v >>= 7) != 0)
            sub.insert(sub.begin(), static_cast<unsigned char>(0x80 | (v & 0x7F)));
        content.insert(content.end(), sub.begin(), sub.end());
    }
    return tlv(0x06, content);
}

Bytes reply(long requestId, const Oid& name, const Bytes& value, long status = 0,
            long index = 0, unsigned char pdu = 0xA2)
{
    const Bytes binding = tlv(0x30, cat({objectId(name), value}));
    return tlv(0x30, cat({integer(0), tlv(0x04, Bytes{'p', 'u', 'b'}),
                          tlv(pdu, cat({integer(requestId), integer(status), integer(index),
                                        tlv(0x30, binding)}))}));
}

struct Request {
    unsigned char pdu = 0;
    long id = 0;
    std::string community;
    Oid name;
};

class Reader {
public:
    explicit Reader(const Bytes& b) : _b(b) {}
    // Enters or reads one TLV; returns its content range.
    bool next(unsigned char& type, size_t& start, size_t& len)
    {
        if (_pos + 2 > _b.size())
            return false;
        type = _b[_pos++];
        size_t n = _b[_pos++];
        if (n & 0x80) {
            const size_t count = n & 0x7F;
            n = 0;
            for (size_t i = 0; i < count && _pos < _b.size(); ++i)
                n = n << 8 | _b[_pos++];
        }
        start = _pos;
        len = n;
        return _pos + n <= _b.size();
    }
    void skip(size_t len) { _pos += len; }

private:
    const Bytes& _b;
    size_t _pos = 0;
};

bool parseRequest(const Bytes& b, Request& r)
{
    Reader rd(b);
    unsigned char t;
    size_t s, n;
    if (!rd.next(t, s, n) || t != 0x30)  // message
        return false;
    if (!rd.next(t, s, n) || t != 0x02)  // version
        return false;
    rd.skip(n);
    if (!rd.next(t, s, n) || t != 0x04)
        return false;
    r.community.assign(b.begin() + s, b.begin() + s + n);
    rd.skip(n);
    if (!rd.next(t, s, n))  // PDU
        return false;
    r.pdu = t;
    if (!rd.next(t, s, n) || t != 0x02)
        return false;
    r.id = static_cast<signed char>(b[s]);
    for (size_t i = 1; i < n; ++i)
        r.id = r.id << 8 | b[s + i];
    rd.skip(n);
    for (int i = 0; i < 2; ++i) {
        if (!rd.next(t, s, n))
            return false;
        rd.skip(n);
    }
    if (!rd.next(t, s, n) || !rd.next(t, s, n) || !rd.next(t, s, n) || t != 0x06 || n == 0)
        return false;
    r.name = {static_cast<uint32_t>(b[s] / 40), static_cast<uint32_t>(b[s] % 40)};
    uint32_t v = 0;
    for (size_t i = 1; i < n; ++i) {
        v = v << 7 | (b[s + i] & 0x7F);
        if (!(b[s + i] & 0x80)) {
            r.name.push_back(v);
            v = 0;
        }
    }
    return true;
}

// A UDP agent on a free loopback port. For each datagram the handler gives
// the replies to send (none, one or several).
class UdpAgent {
public:
    typedef std::function<std::vector<Bytes>(const Request&, size_t index)> Handler;

    explicit UdpAgent(Handler handler) : _handler(handler)
    {
        _fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        _port = ntohs(a.sin_port);
        _thread = std::thread([this] { run(); });
    }
    ~UdpAgent()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
        if (_fd >= 0)
            ::close(_fd);
    }
    int port() const { return _port; }
    std::vector<Bytes> received()
    {
        std::lock_guard<std::mutex> g(_lock);
        return _received;
    }
    // The datagrams that parsed as requests, in arrival order.
    std::vector<Request> requests()
    {
        std::vector<Request> out;
        for (const Bytes& b : received()) {
            Request r;
            if (parseRequest(b, r))
                out.push_back(r);
        }
        return out;
    }
    // Waits (bounded) until count datagrams have arrived.
    size_t waitFor(size_t count)
    {
        for (int i = 0; i < 200 && received().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return received().size();
    }

private:
    void run()
    {
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            Bytes buf(65536);
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            const ssize_t n = ::recvfrom(_fd, buf.data(), buf.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0)
                continue;
            buf.resize(static_cast<size_t>(n));
            size_t index;
            {
                std::lock_guard<std::mutex> g(_lock);
                index = _received.size();
                _received.push_back(buf);
            }
            Request r;
            if (!parseRequest(buf, r))
                continue;
            for (const Bytes& out : _handler(r, index))
                ::sendto(_fd, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    Handler _handler;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    std::mutex _lock;
    std::vector<Bytes> _received;
};

// The client's datagram socket, closed when the test ends.
class ClientSocket {
public:
    ClientSocket()
        : _sock(new WXNSocket(WXNSmrPtr<WXNSockAddr>(
                                  new WXNSockAddr("127.0.0.1", 0, 2, 2, 0, true)),
                              5000, 2))
    {
    }
    ~ClientSocket() { _sock->closesocket(); }
    WXNSmrPtr<WXNSocket> get() const { return _sock; }

private:
    WXNSmrPtr<WXNSocket> _sock;
};

const Oid SYS_DESCR = {1, 3, 6, 1, 2, 1, 1, 1, 0};
const Oid IF_DESCR = {1, 3, 6, 1, 2, 1, 2, 2, 1, 2};
const Oid IF_DESCR_1 = {1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 1};
const Oid IF_DESCR_2 = {1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 2};
const Oid IP_ADDR_COLUMN = {1, 3, 6, 1, 2, 1, 4, 20, 1, 1};

Bytes build(const Oid& oid, int32_t id, bool getNext)
{
    Bytes buf(8192);
    size_t n = WXNSNMP::_build_request(buf.data(), buf.size(), oid.data(),
                                       static_cast<uint32_t>(oid.size()), id, getNext);
    buf.resize(n);
    return buf;
}

Oid plus(Oid base, std::initializer_list<uint32_t> more)
{
    base.insert(base.end(), more);
    return base;
}

// A Get of oid through one of the number getters, its value read back as
// text; the value starts as 12345 so that one left unchanged shows.
template <class T>
std::function<int(WXNSmrPtr<WXNSocket>, std::string&)> numberCall(
    const std::string& host, const Oid& oid,
    int (*get)(const WXNString&, WXNSmrPtr<WXNSocket>, const uint32_t*, uint32_t, T&, bool))
{
    return [host, oid, get](WXNSmrPtr<WXNSocket> s, std::string& out) {
        T v = 12345;
        int rc = get(host.c_str(), s, oid.data(), static_cast<uint32_t>(oid.size()), v, false);
        out = std::to_string(v);
        return rc;
    };
}

}  // namespace

TEST(WXNSNMP, EncodesGetAndGetNextRequests)
{
    setCommunity("public");
    const Bytes get = {
        0x30, 0x82, 0x00, 0x2c,                               // message
        0x02, 0x01, 0x00,                                     // version 0
        0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c',             // community
        0xa0, 0x82, 0x00, 0x1d,                               // GetRequest
        0x02, 0x01, 0x01,                                     // request id 1
        0x02, 0x01, 0x00, 0x02, 0x01, 0x00,                   // status, index
        0x30, 0x82, 0x00, 0x10,                               // bindings
        0x30, 0x82, 0x00, 0x0c,                               // binding
        0x06, 0x08, 0x2b, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,
        0x05, 0x00};
    EXPECT_EQ(get, build(SYS_DESCR, 1, false));

    setCommunity("ops-ro");
    const Bytes getNext = {
        0x30, 0x82, 0x00, 0x2f,
        0x02, 0x01, 0x00,
        0x04, 0x06, 'o', 'p', 's', '-', 'r', 'o',
        0xa1, 0x82, 0x00, 0x20,                               // GetNextRequest
        0x02, 0x04, 0x7f, 0xff, 0xff, 0xff,                   // request id 2^31-1
        0x02, 0x01, 0x00, 0x02, 0x01, 0x00,
        0x30, 0x82, 0x00, 0x10,
        0x30, 0x82, 0x00, 0x0c,
        0x06, 0x08, 0x2b, 0x06, 0x01, 0x02, 0x01, 0x04, 0x14, 0x01,  // 1.3.6.1.2.1.4.20.1
        0x05, 0x00};
    EXPECT_EQ(getNext, build({1, 3, 6, 1, 2, 1, 4, 20, 1}, 0x7fffffff, true));

    // Sub-identifiers above 127 take several bytes.
    const Bytes big = build({1, 3, 6, 1, 4, 1, 2021, 300000}, 7, false);
    const Bytes oidBytes = {0x06, 0x0a, 0x2b, 0x06, 0x01, 0x04, 0x01, 0x8f, 0x65, 0x92, 0xa7, 0x60};
    EXPECT_NE(big.end(), std::search(big.begin(), big.end(), oidBytes.begin(), oidBytes.end()));

    // A buffer too small, and a name the encoder refuses, are encoder failures.
    Bytes small(20);
    try {
        WXNSNMP::_build_request(small.data(), small.size(), SYS_DESCR.data(), 9, 1, false);
        ADD_FAILURE() << "small buffer accepted";
    } catch (const WXNSNMPException& e) {
        EXPECT_EQ(SNMP_PARSE_ERROR, e.GetErrorCode());
        EXPECT_EQ("SNMP", std::string(e.getType().data()));
    }
    const Oid bad = {7, 3, 1};
    EXPECT_THROW(build(bad, 1, false), WXNSNMPException);

    // Request ids count up from one for the process.
    const int32_t first = WXNSNMP::_getSafeRequestID();
    EXPECT_EQ(first + 1, WXNSNMP::_getSafeRequestID());
}

TEST(WXNSNMP, DecodesRepliesOfARoundTrip)
{
    setCommunity("public");
    // Each case: what the agent answers to the request, and what the client
    // reads from it.
    struct Case {
        const char* what;
        std::function<int(WXNSmrPtr<WXNSocket>, std::string&)> call;
        std::function<Bytes(const Request&)> answer;
        int code;
        std::string value;
    };
    const std::string host = "127.0.0.1";
    auto octets = [host](const Oid& oid, bool next) {
        return [host, oid, next](WXNSmrPtr<WXNSocket> s, std::string& out) {
            WXNString v("unchanged");
            int rc = WXNSNMP::getOctetStringVar(host.c_str(), s, oid.data(),
                                                static_cast<uint32_t>(oid.size()), v, next);
            out.assign(v.data(), v.length());
            return rc;
        };
    };
    auto signedInt = [host](const Oid& oid) {
        return numberCall(host, oid, &WXNSNMP::getIntegerVar);
    };
    auto unsignedInt = [host](const Oid& oid) {
        return numberCall(host, oid, &WXNSNMP::getUnsignedIntegerVar);
    };
    auto ticks = [host](const Oid& oid) {
        return numberCall(host, oid, &WXNSNMP::getTimeticksVar);
    };
    auto value = [](const Oid& name, const Bytes& v) {
        return [name, v](const Request& r) { return reply(r.id, name, v); };
    };
    const Bytes text = tlv(0x04, Bytes{'L', 'i', 'n', 'u', 'x', 0, 'x'});
    const Bytes counterMax = {0x41, 0x05, 0x00, 0xff, 0xff, 0xff, 0xff};

    // A reply as bytes, long and short length forms mixed; the request id
    // goes into bytes 21 to 24.
    auto literal = [](const Request& r) {
        Bytes b = {0x30, 0x82, 0x00, 0x2e,                    // message
                   0x02, 0x01, 0x00,                          // version
                   0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c',  // community
                   0xa2, 0x82, 0x00, 0x1f,                    // GetResponse
                   0x02, 0x04, 0, 0, 0, 0,                    // request id
                   0x02, 0x01, 0x00, 0x02, 0x01, 0x00,        // status, index
                   0x30, 0x11,                                // bindings
                   0x30, 0x0f,                                // binding
                   0x06, 0x08, 0x2b, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,
                   0x04, 0x03, 'a', 'b', 'c'};
        for (int i = 0; i < 4; ++i)
            b[21 + i] = static_cast<unsigned char>(r.id >> (24 - 8 * i));
        return b;
    };
    const Case cases[] = {
        {"literal reply", octets(SYS_DESCR, false), literal, SNMP_SUCCESS, "abc"},
        {"octet string", octets(SYS_DESCR, false), value(SYS_DESCR, text), SNMP_SUCCESS,
         std::string("Linux\0x", 7)},
        {"integer", signedInt(SYS_DESCR), value(SYS_DESCR, integer(-5)), SNMP_SUCCESS, "-5"},
        {"counter as signed", signedInt(SYS_DESCR), value(SYS_DESCR, counterMax), SNMP_SUCCESS,
         "-1"},
        {"counter as unsigned", unsignedInt(SYS_DESCR), value(SYS_DESCR, counterMax),
         SNMP_SUCCESS, "4294967295"},
        {"gauge", unsignedInt(SYS_DESCR), value(SYS_DESCR, Bytes{0x42, 0x01, 0x07}),
         SNMP_SUCCESS, "7"},
        {"timeticks", ticks(SYS_DESCR), value(SYS_DESCR, Bytes{0x43, 0x02, 0x01, 0x00}),
         SNMP_SUCCESS, "256"},
        {"timeticks from integer", ticks(SYS_DESCR), value(SYS_DESCR, integer(9)),
         SNMP_UNEXPECTED_RESPONSE_TYPE, "12345"},
        {"octets from integer", octets(SYS_DESCR, false), value(SYS_DESCR, integer(9)),
         SNMP_UNEXPECTED_RESPONSE_TYPE, "unchanged"},
        {"integer from octets", signedInt(SYS_DESCR), value(SYS_DESCR, text),
         SNMP_UNEXPECTED_RESPONSE_TYPE, "12345"},
        {"noSuchName", octets(SYS_DESCR, false),
         [](const Request& r) { return reply(r.id, SYS_DESCR, Bytes{0x05, 0x00}, 2, 1); },
         SNMP_REMOTE_AGENT_ERROR, "unchanged"},
        {"other request id", octets(SYS_DESCR, false),
         [text](const Request& r) { return reply(r.id + 1000, SYS_DESCR, text); },
         SNMP_BAD_REQUEST_ID, "unchanged"},
        {"getnext on a column", octets(IF_DESCR, true), value(IF_DESCR_1, text), SNMP_SUCCESS,
         std::string("Linux\0x", 7)},
        {"getnext on an instance", octets(IF_DESCR_1, true), value(IF_DESCR_2, text),
         SNMP_UNEXPECTED_OID, "unchanged"},
        {"not a response PDU", octets(SYS_DESCR, false),
         [text](const Request& r) { return reply(r.id, SYS_DESCR, text, 0, 0, 0xa0); },
         SNMP_PARSE_ERROR, "unchanged"},
        {"longer than 1024 bytes", octets(SYS_DESCR, false),
         [](const Request& r) { return reply(r.id, SYS_DESCR, tlv(0x04, Bytes(1100, 'a'))); },
         SNMP_PARSE_ERROR, "unchanged"},
        {"not BER", octets(SYS_DESCR, false),
         [](const Request&) { return Bytes{0x30, 0x05, 0x02, 0x01}; }, SNMP_PARSE_ERROR,
         "unchanged"},
        {"truncated value", octets(SYS_DESCR, false),
         [](const Request& r) {
             Bytes b = reply(r.id, SYS_DESCR, tlv(0x04, Bytes{'a', 'b'}));
             b[b.size() - 3] = 0x09;  // the value claims more bytes than there are
             return b;
         },
         SNMP_PARSE_ERROR, "unchanged"},
    };

    for (const Case& c : cases) {
        UdpAgent agent([&](const Request& r, size_t) { return std::vector<Bytes>{c.answer(r)}; });
        ASSERT_NE(0, agent.port());
        TestAgent::target(agent.port(), 3000);
        ClientSocket client;
        std::string out;
        EXPECT_EQ(c.code, c.call(client.get(), out)) << c.what;
        EXPECT_EQ(c.value, out) << c.what;
        const std::vector<Request> seen = agent.requests();
        ASSERT_EQ(1u, seen.size()) << c.what;
        EXPECT_EQ("public", seen[0].community) << c.what;
    }
}

TEST(WXNSNMP, RetriesThenTimesOutAndRefusesWithoutCommunityOrSocket)
{
    setCommunity("public");
    ClientSocket client;
    WXNString value;

    // The first request goes unanswered; the second, unchanged, is answered.
    {
        UdpAgent agent([](const Request& r, size_t index) {
            if (index == 0)
                return std::vector<Bytes>{};
            return std::vector<Bytes>{reply(r.id, SYS_DESCR, tlv(0x04, Bytes{'o', 'k'}))};
        });
        TestAgent::target(agent.port(), 1500);
        EXPECT_EQ(SNMP_SUCCESS, WXNSNMP::getOctetStringVar("127.0.0.1", client.get(),
                                                           SYS_DESCR.data(), 9, value, false));
        EXPECT_EQ("ok", std::string(value.data()));
        std::vector<Bytes> got = agent.received();
        ASSERT_EQ(2u, got.size());
        EXPECT_EQ(got[0], got[1]);
    }

    // An agent that never answers gets three attempts.
    {
        UdpAgent agent([](const Request&, size_t) { return std::vector<Bytes>{}; });
        TestAgent::target(agent.port(), 200);
        EXPECT_EQ(SNMP_REQUEST_TIMED_OUT,
                  WXNSNMP::getOctetStringVar("127.0.0.1", client.get(), SYS_DESCR.data(), 9,
                                             value, false));
        EXPECT_EQ("ok", std::string(value.data()));
        EXPECT_EQ(3u, agent.waitFor(3));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(3u, agent.received().size());
    }

    // Without a community nothing is sent.
    {
        UdpAgent agent([](const Request& r, size_t) {
            return std::vector<Bytes>{reply(r.id, SYS_DESCR, tlv(0x04, Bytes{'x'}))};
        });
        TestAgent::target(agent.port(), 300);
        setCommunity("");
        EXPECT_EQ(SNMP_UNKNOWN_ERROR, WXNSNMP::getOctetStringVar("127.0.0.1", client.get(),
                                                                 SYS_DESCR.data(), 9, value,
                                                                 false));
        Bytes buf(8192);
        EXPECT_THROW(WXNSNMP::_build_request(buf.data(), buf.size(), SYS_DESCR.data(), 9, 1, false),
                     WXNSNMPException);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(agent.received().empty());
        setCommunity("public");
    }

    // No socket.
    EXPECT_EQ(SNMP_SOCKET_ERROR, WXNSNMP::getOctetStringVar("127.0.0.1", WXNSmrPtr<WXNSocket>(),
                                                            SYS_DESCR.data(), 9, value, false));
}

TEST(WXNSNMP, WalksTheAddressTable)
{
    setCommunity("public");
    const Oid NEXT_COLUMN = {1, 3, 6, 1, 2, 1, 4, 20, 1, 2, 10, 0, 0, 1};
    auto ip = [](unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
        return tlv(0x40, Bytes{a, b, c, d});
    };
    // The agent's table: 10.0.0.1, 192.168.1.5, then the next column.
    auto table = [&](const Request& r) {
        if (r.name == IP_ADDR_COLUMN)
            return reply(r.id, plus(IP_ADDR_COLUMN, {10, 0, 0, 1}), ip(10, 0, 0, 1));
        if (r.name == plus(IP_ADDR_COLUMN, {10, 0, 0, 1}))
            return reply(r.id, plus(IP_ADDR_COLUMN, {192, 168, 1, 5}), ip(192, 168, 1, 5));
        return reply(r.id, NEXT_COLUMN, integer(1));
    };
    struct Case {
        const char* what;
        std::function<Bytes(const Request&)> answer;
        int code;
        std::vector<uint32_t> addresses;
        size_t requests;
    };
    const uint32_t first = 10u + (1u << 24);
    const uint32_t second = 192u + (168u << 8) + (1u << 16) + (5u << 24);
    const Case cases[] = {
        {"two addresses", table, SNMP_SUCCESS, {first, second}, 3},
        {"agent does not advance",
         [&](const Request& r) {
             return reply(r.id, plus(IP_ADDR_COLUMN, {10, 0, 0, 1}), ip(10, 0, 0, 1));
         },
         SNMP_UNEXPECTED_OID, {first}, 2},
        {"agent goes backwards",
         [&](const Request& r) {
             if (r.name == IP_ADDR_COLUMN)
                 return reply(r.id, plus(IP_ADDR_COLUMN, {192, 168, 1, 5}), ip(192, 168, 1, 5));
             return reply(r.id, plus(IP_ADDR_COLUMN, {10, 0, 0, 1}), ip(10, 0, 0, 1));
         },
         SNMP_UNEXPECTED_OID, {second}, 2},
        {"not an address",
         [&](const Request& r) { return reply(r.id, plus(IP_ADDR_COLUMN, {1}), integer(3)); },
         SNMP_UNEXPECTED_RESPONSE_TYPE, {}, 1},
        {"three octets",
         [&](const Request& r) {
             return reply(r.id, plus(IP_ADDR_COLUMN, {1, 2, 3}), tlv(0x40, Bytes{1, 2, 3}));
         },
         SNMP_PARSE_ERROR, {}, 1},
        {"agent error after one address",
         [&](const Request& r) {
             if (r.name == IP_ADDR_COLUMN)
                 return reply(r.id, plus(IP_ADDR_COLUMN, {10, 0, 0, 1}), ip(10, 0, 0, 1));
             return reply(r.id, IP_ADDR_COLUMN, Bytes{0x05, 0x00}, 5, 1);
         },
         SNMP_REMOTE_AGENT_ERROR, {first}, 2},
    };
    for (const Case& c : cases) {
        UdpAgent agent([&](const Request& r, size_t) { return std::vector<Bytes>{c.answer(r)}; });
        TestAgent::target(agent.port(), 3000);
        ClientSocket client;
        WXNValSlist<uint32_t> list;
        list.append(99);  // cleared first
        EXPECT_EQ(c.code, WXNSNMP::getIPList("127.0.0.1", client.get(), list)) << c.what;
        std::vector<uint32_t> got;
        WXNValSlistIterator<uint32_t> it(list);
        while (it())
            got.push_back(it.key());
        EXPECT_EQ(c.addresses, got) << c.what;
        const std::vector<Request> seen = agent.requests();
        ASSERT_EQ(c.requests, seen.size()) << c.what;
        for (const Request& r : seen)
            EXPECT_EQ(0xa1, r.pdu) << c.what;
        EXPECT_EQ(IP_ADDR_COLUMN, seen[0].name) << c.what;
        if (c.requests == 3) {
            EXPECT_EQ(plus(IP_ADDR_COLUMN, {192, 168, 1, 5}), seen[2].name) << c.what;
        }
    }
}
