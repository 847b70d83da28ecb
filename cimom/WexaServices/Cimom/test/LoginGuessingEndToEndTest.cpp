// Password guessing against the shipped server: 200 connections guess the
// administrator's password over Basic authentication at once while the
// administrator goes on working on a connection it opened before. Past
// the free failures the guesses are checked one at a time, each wrong one
// answered after its delay, the rest refused at once with Retry-After; the
// administrator's requests are answered without waiting. And the right
// password from many clients of one address at once, each request on a
// new connection, is never refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "../../WexaUtilities/net/test/HTTPTestServer.h"
#include "LoginThrottleRule.h"
#include "ShippedServerTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using throttletest::MaxDelayMs;
using throttletest::mostChecked;

std::string base64(const std::string& in)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const size_t n = std::min<size_t>(3, in.size() - i);
        unsigned v = 0;
        for (size_t j = 0; j < 3; ++j)
            v = (v << 8) | (j < n ? static_cast<unsigned char>(in[i + j]) : 0u);
        for (size_t j = 0; j < 4; ++j)
            out += j <= n ? digits[(v >> (18 - 6 * j)) & 63] : '=';
    }
    return out;
}

std::string enumerateClassNames(const std::string& credentials)
{
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
        "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"EnumerateClassNames\">"
        "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/><NAMESPACE NAME=\"qumo\"/>"
        "</LOCALNAMESPACEPATH></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
    return "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + base64(credentials) +
           "\r\nContent-Type: application/xml; charset=utf-8\r\nCIMOperation: MethodCall\r\n"
           "CIMMethod: EnumerateClassNames\r\nCIMObject: root/vantor/qumo\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One answer: its status, whether it said Retry-After and whether the
// server ends the connection; status 0 when none came.
struct Answer {
    int status = 0;
    bool retryAfter = false;
    bool close = false;
    std::string head;
};

bool hasHeader(const std::string& head, const std::string& name)
{
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("\r\n" + name) != std::string::npos;
}

// A keep-alive connection that sends one request at a time and reads its
// whole answer (head and Content-Length body).
class Connection {
public:
    explicit Connection(int port) : _port(port), _client(new wxnhttptest::Client(port)) {}

    Answer exchange(const std::string& request)
    {
        if (!_client->connected || !_client->send(request)) {
            _client.reset(new wxnhttptest::Client(_port));
            if (!_client->connected || !_client->send(request))
                return Answer();
        }
        std::string data = _buffer;
        _buffer.clear();
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            const std::string more = _client->receive(1, 60000);
            if (more.empty())
                return Answer();
            data += more;
        }
        Answer a;
        a.head = data.substr(0, end + 2);
        a.status = std::atoi(a.head.c_str() + a.head.find(' ') + 1);
        a.retryAfter = hasHeader(a.head, "retry-after:");
        a.close = hasHeader(a.head, "connection: close");
        std::string lower = a.head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const size_t at = lower.find("\r\ncontent-length:");
        const bool chunked = lower.find("\r\ntransfer-encoding: chunked") != std::string::npos;
        std::string rest = data.substr(end + 4);
        const auto need = [&](size_t bytes) {
            while (rest.size() < bytes) {
                const std::string more = _client->receive(1, 60000);
                if (more.empty())
                    return false;
                rest += more;
            }
            return true;
        };
        size_t length = at != std::string::npos ? static_cast<size_t>(std::atol(a.head.c_str() + at + 17)) : 0;
        if (chunked) {
            // Each chunk: its size in hex, CRLF, the data, CRLF; the last is
            // empty (no trailers here).
            length = 0;
            for (;;) {
                size_t line;
                while ((line = rest.find("\r\n", length)) == std::string::npos)
                    if (!need(rest.size() + 1))
                        return Answer();
                const size_t size = std::strtoul(rest.c_str() + length, nullptr, 16);
                length = line + 2 + size + 2;
                if (!need(length))
                    return Answer();
                if (size == 0)
                    break;
            }
        } else if (!need(length)) {
            return Answer();
        }
        _buffer = rest.substr(length);
        if (a.close) {
            _client.reset(new wxnhttptest::Client(_port));
            _buffer.clear();
        }
        return a;
    }

private:
    int _port;
    std::unique_ptr<wxnhttptest::Client> _client;
    std::string _buffer;
};

TEST(LoginGuessingEndToEnd, GuessesOverManyConnectionsAreBoundedAndTheRightfulUserIsAnsweredAtOnce)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();

    // The administrator's connection, let in before the guessing starts.
    Connection rightful(server.httpPort);
    const std::string mine = enumerateClassNames("admin:" + server.password);
    ASSERT_EQ(200, rightful.exchange(mine).status) << server.diagnostics();

    const int guessers = 200;
    std::atomic<size_t> answers(0);
    std::atomic<size_t> checked(0);
    std::atomic<size_t> refused(0);
    std::atomic<size_t> other(0);
    std::atomic<bool> rightfulDone(false);
    std::atomic<bool> stop(false);
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (int g = 0; g < guessers; ++g) {
        threads.emplace_back([&, g] {
            Connection c(server.httpPort);
            for (int n = 0; !stop.load(); ++n) {
                const Answer a =
                    c.exchange(enumerateClassNames("admin:guess-" + std::to_string(g) + "-" + std::to_string(n)));
                if (a.status == 401)
                    ++(a.retryAfter ? refused : checked);
                else
                    ++other;
                ++answers;
            }
        });
    }

    // The administrator works on while the guessing goes on: once the
    // guessers have had as many answers as there are of them.
    while (answers.load() < static_cast<size_t>(guessers) && other.load() == 0)
        std::this_thread::yield();
    std::vector<long> latencies;
    int rightfulAnswered = 0;
    for (int i = 0; i < 20; ++i) {
        const Clock::time_point sent = Clock::now();
        const Answer a = rightful.exchange(mine);
        latencies.push_back(static_cast<long>(
            std::chrono::duration_cast<milliseconds>(Clock::now() - sent).count()));
        rightfulAnswered += a.status == 200 ? 1 : 0;
        EXPECT_EQ(200, a.status) << a.head;
    }
    rightfulDone.store(true);
    // Guessing goes on until the delay has reached its ceiling: a wrong
    // password of the guessers' address is told to wait its seconds.
    const auto securityLog = [&] { return wxn_test::readFile(server.run + "/logs/securitylog.txt"); };
    const std::string ceilingSeconds = std::to_string(MaxDelayMs / 1000);
    const bool ceiling = cimomtest::waitUntil(
        [&] {
            Connection probe(server.httpPort);
            const Answer a = probe.exchange(enumerateClassNames("admin:a-probe"));
            return a.status == 401 && a.head.find("\r\nRetry-After: " + ceilingSeconds + "\r\n") != std::string::npos;
        },
        120);
    stop.store(true);
    for (std::thread& t : threads)
        t.join();
    const long elapsed =
        static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());

    const long slowest = *std::max_element(latencies.begin(), latencies.end());
    std::cout << "guessing: " << guessers << " connections, " << answers.load() << " answers in " << elapsed
              << " ms: " << checked.load() << " guesses checked ("
              << (elapsed > 0 ? 1000.0 * static_cast<double>(checked.load()) / static_cast<double>(elapsed) : 0.0)
              << " a second), " << refused.load() << " refused at once; the rightful user's slowest answer "
              << slowest << " ms" << std::endl;

    EXPECT_EQ(0u, other.load()) << "every guess is answered 401";
    EXPECT_EQ(20, rightfulAnswered);
    EXPECT_LE(checked.load(), mostChecked(elapsed)) << "guesses checked in " << elapsed << " ms";
    EXPECT_GT(refused.load(), 0u);
    // Not one of the throttle's delays: the longest would be its ceiling.
    EXPECT_LT(slowest, MaxDelayMs / 2) << "the rightful user waited";

    EXPECT_TRUE(ceiling) << securityLog();

    // Past the free failures, with nothing under way, a new connection's
    // right password is let in at once: no lock-out.
    Connection later(server.httpPort);
    const Clock::time_point sent = Clock::now();
    const Answer a = later.exchange(mine);
    EXPECT_EQ(200, a.status) << a.head;
    EXPECT_LT(Clock::now() - sent, milliseconds(MaxDelayMs / 2));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(LoginGuessingEndToEnd, TheRightPasswordFromManyClientsOfOneAddressAtOnceIsNeverRefused)
{
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();
    const std::string request = "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
                                base64("admin:" + server.password) + "\r\n\r\n";

    // Eight clients, each logging in a thousand times, every time on a new
    // connection, so that every request is a login of its own.
    const int clients = 8;
    const int logins = 1000;
    std::vector<std::vector<std::string>> unlike(clients);
    std::atomic<int> waiting(clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            --waiting;
            while (waiting.load() != 0)
                std::this_thread::yield();
            for (int i = 0; i < logins; ++i) {
                Connection connection(server.httpPort);
                const Answer a = connection.exchange(request);
                if (a.status != 200 && unlike[static_cast<size_t>(c)].size() < 5)
                    unlike[static_cast<size_t>(c)].push_back("login " + std::to_string(i) + ": " + a.head);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int c = 0; c < clients; ++c)
        EXPECT_EQ(std::vector<std::string>(), unlike[static_cast<size_t>(c)]) << "client " << c;
    EXPECT_EQ(std::string::npos, wxn_test::readFile(server.run + "/logs/securitylog.txt").find("Failed logins"));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
