// The TLS records a gathered send makes: a relay between a TLS client and
// server reads the record headers of what the server sends. Pieces framed
// as a chunked HTTP body (small heads and ends around large runs) leave in
// the same records as the same bytes sent whole: full records, the framing
// inside them, and the peer reads every byte in order.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TlsTestCertificates.h"
#include "WXNSSLSocket.h"
#include "WexaBaseException.h"
#include "socket_test_support.h"

namespace {

using sockettest::address;

// Forwards one connection to the server's port both ways, keeping the
// length of every record the server sends.
class Relay {
public:
    explicit Relay(int serverPort) : _serverPort(serverPort)
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ok = ::bind(_listener, reinterpret_cast<struct sockaddr*>(&a), sizeof a) == 0 &&
             ::listen(_listener, 1) == 0 &&
             ::getsockname(_listener, reinterpret_cast<struct sockaddr*>(&a), &size) == 0;
        port = ntohs(a.sin_port);
        if (ok)
            _thread = std::thread([this] { run(); });
    }
    ~Relay()
    {
        if (_thread.joinable())
            _thread.join();
        ::close(_listener);
    }
    // The records' lengths, once both ends have closed.
    std::vector<size_t> records()
    {
        if (_thread.joinable())
            _thread.join();
        return _records;
    }

    bool ok = false;
    int port = 0;

private:
    void run()
    {
        struct pollfd wait = {_listener, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1)
            return;
        const int client = ::accept(_listener, nullptr, nullptr);
        const int server = sockettest::rawConnect(_serverPort);
        struct pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        bool open[2] = {true, true};
        std::string pending;
        char buffer[65536];
        while ((open[0] || open[1]) && ::poll(ends, 2, 10000) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (!open[i] || ends[i].revents == 0)
                    continue;
                const ssize_t n = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
                const int other = ends[1 - i].fd;
                if (n <= 0) {
                    open[i] = false;
                    ends[i].fd = -1;
                    ::shutdown(other, SHUT_WR);
                    continue;
                }
                if (::send(other, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    open[i] = false;
                if (i == 1)
                    split(pending, buffer, static_cast<size_t>(n));
            }
        }
        ::close(client);
        ::close(server);
    }
    // Records: a type, a version and a length of two bytes, then the body.
    void split(std::string& pending, const char* bytes, size_t n)
    {
        pending.append(bytes, n);
        size_t at = 0;
        while (pending.size() - at >= 5) {
            const size_t length = static_cast<unsigned char>(pending[at + 3]) * 256u +
                                  static_cast<unsigned char>(pending[at + 4]);
            if (pending.size() - at < 5 + length)
                break;
            _records.push_back(length);
            at += 5 + length;
        }
        pending.erase(0, at);
    }

    int _serverPort;
    int _listener = -1;
    std::thread _thread;
    std::vector<size_t> _records;
};

// A body of chunks as the HTTP layer frames it: a head, then runs of
// 65535 bytes each between their size line and end, then the last chunk.
struct Body {
    Body()
    {
        pieces.push_back(piece(head));
        for (int i = 0; i < 5; ++i) {
            runs.emplace_back(65535, static_cast<char>('a' + i));
            pieces.push_back(piece(size));
            pieces.push_back(piece(runs.back()));
            pieces.push_back(piece(end));
        }
        pieces.push_back(piece(empty));
        pieces.push_back(piece(last));
        for (const struct iovec& p : pieces)
            whole.append(static_cast<const char*>(p.iov_base), p.iov_len);
    }
    static struct iovec piece(const std::string& text)
    {
        struct iovec p;
        p.iov_base = const_cast<char*>(text.data());
        p.iov_len = text.size();
        return p;
    }
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string size = "ffff\r\n";
    const std::string end = "\r\n";
    const std::string empty;
    const std::string last = "0\r\n\r\n";
    std::vector<std::string> runs;
    std::vector<struct iovec> pieces;
    std::string whole;
};

struct Sent {
    std::vector<size_t> records;
    std::string received;
    std::string failure;
};

// One connection through a relay: the server waits for the client's
// "go", sends the body gathered or whole, and closes.
Sent sendThroughRelay(const Body& body, bool gathered)
{
    Sent result;
    WXNSSLSocket listener(address("127.0.0.1", 0), -1, false, true);
    listener.bind();
    listener.listen(4);
    Relay relay(listener.getSockPort());
    if (!relay.ok) {
        result.failure = "no relay";
        return result;
    }
    std::thread server([&] {
        try {
            if (listener.wait(10000) != 0)
                return;
            std::unique_ptr<WXNSSLSocket> connection(listener.ptr_acceptssl(10000));
            connection->sslAccept();
            char go[2];
            if (connection->get(go, sizeof go) != 2)
                return;
            if (gathered)
                connection->putv(body.pieces.data(), static_cast<int>(body.pieces.size()));
            else
                connection->put(body.whole.data(), body.whole.size());
            connection->closesocket();
        } catch (const WexaBaseException& e) {
            result.failure = std::string(e.getMessage().data(), e.getMessage().length());
        }
    });
    WXNSSLSocket client(address("127.0.0.1", relay.port), 10000, SSL_VER_VERIFY_PEER, true, false);
    try {
        client.connect();
        client.put("go", 2);
        char buffer[65536];
        for (int n; (n = client.get(buffer, sizeof buffer)) > 0;)
            result.received.append(buffer, static_cast<size_t>(n));
    } catch (const WexaBaseException& e) {
        result.failure = std::string(e.getMessage().data(), e.getMessage().length());
    }
    client.closesocket();
    server.join();
    result.records = relay.records();
    listener.closesocket();
    return result;
}

// The records that carry the body: the run that ends at the last record or
// just before a closing alert and whose plain texts add up to the body. A
// record's overhead is what the largest one holds beyond a full record's
// 16384 bytes. The handshake's records are left out: a session ticket's
// length changes with what the ticket encodes, from one connection to the
// next.
std::vector<size_t> bodyRecords(const std::vector<size_t>& records, size_t bodySize)
{
    size_t largest = 0;
    for (size_t length : records)
        largest = std::max(largest, length);
    if (largest < 16384)
        return {};
    const size_t overhead = largest - 16384;
    for (size_t end = records.size(); end > 0 && end + 2 >= records.size(); --end) {
        size_t sum = 0;
        size_t begin = end;
        while (begin > 0 && sum < bodySize && records[begin - 1] >= overhead)
            sum += records[--begin] - overhead;
        if (sum == bodySize)
            return std::vector<size_t>(records.begin() + static_cast<std::ptrdiff_t>(begin),
                                       records.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return {};
}

TEST(WXNSSLSocketRecords, GatheredPiecesLeaveInTheRecordsOfTheWholeBytes)
{
    sockettest::logs();
    tlstest::Certificates certs;
    ASSERT_TRUE(certs.ok);
    certs.use("a", "a");
    const Body body;
    const Sent whole = sendThroughRelay(body, false);
    const Sent gathered = sendThroughRelay(body, true);
    ASSERT_EQ("", whole.failure);
    ASSERT_EQ("", gathered.failure);
    EXPECT_TRUE(whole.received == body.whole);
    EXPECT_TRUE(gathered.received == body.whole);
    const std::vector<size_t> wholeBody = bodyRecords(whole.records, body.whole.size());
    const std::vector<size_t> gatheredBody = bodyRecords(gathered.records, body.whole.size());
    ASSERT_FALSE(wholeBody.empty()) << "no run of records carries the body whole";
    EXPECT_EQ(wholeBody, gatheredBody);
    // The body's records are full but for its last one: as many records
    // of the most a record holds as the body fills.
    const size_t full = body.whole.size() / 16384;
    size_t fullRecords = 0;
    for (size_t length : gatheredBody)
        fullRecords += length > 16384 ? 1 : 0;
    EXPECT_EQ(full, fullRecords);
    EXPECT_EQ(full + 1, gatheredBody.size());
}

}  // namespace
