// TCP flows between two processes over loopback: the test is the acceptor,
// the child peer program connects. Transfers, a peer killed mid-transfer,
// and a peer that stops reading.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "flow_test_support.h"

using flowtest::codes;

namespace {

std::string const peerProgram = FLOW_PEER_PROGRAM;

std::vector<char> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<char> v(n);
    for (auto& c : v)
        c = static_cast<char>(gen());
    return v;
}

void readExactly(CI_Flow_U* head, char* out, size_t n)
{
    while (n > 0) {
        size_t got = head->read(out, n);
        out += got;
        n -= got;
    }
}

struct Served {
    flowtest::Stack acceptor;
    flowtest::Stack conn;
    flowtest::Child peer;
};

// Starts the peer in mode against an acceptor on host and accepts it.
bool serve(Served& s, char const* host, char const* mode, std::vector<std::string> env = {})
{
    s.acceptor = flowtest::listenOn(host);
    std::string port = std::to_string(s.acceptor.tcp->getLocalAddress().getPort());
    if (!flowtest::spawn(s.peer, peerProgram, {mode, host, port}, env))
        return false;
    s.conn = flowtest::accept(s.acceptor);
    return true;
}

}  // namespace

TEST(FlowPeer, MegabyteEachWay)
{
    std::vector<char const*> hosts = {"127.0.0.1"};
    if (flowtest::haveIPv6Loopback())
        hosts.push_back("::1");
    else
        std::printf("no IPv6 loopback: IPv4 only\n");
    for (char const* host : hosts) {
        SCOPED_TRACE(host);
        Served s;
        ASSERT_TRUE(serve(s, host, "echo"));
        std::vector<char> out = randomBytes(1 << 20, 7);
        std::vector<char> back(out.size());
        std::thread writer([&] { s.conn.head->write(out.data(), out.size()); });
        readExactly(s.conn.head, back.data(), back.size());
        writer.join();
        EXPECT_TRUE(back == out);
        s.conn.reset();
        EXPECT_EQ(s.peer.wait(), 0);
        s.acceptor.reset();
    }
}

TEST(FlowPeer, KilledPeer)
{
    // The reading side sees the end of the stream.
    {
        Served s;
        ASSERT_TRUE(serve(s, "127.0.0.1", "source"));
        std::vector<char> buf(65536);
        readExactly(s.conn.head, buf.data(), buf.size());
        s.peer.kill9();
        EXPECT_EQ(s.peer.wait(), 128 + SIGKILL);
        int typed = 0;
        try {
            for (;;)
                s.conn.head->read(buf.data(), buf.size());
        } catch (CI_ExErrorCI_EFLOWCLOSED const& e) {
            typed = 1;
            EXPECT_EQ(codes(e).back(), CI_EWHILE);
        } catch (CI_Exception const&) {
            typed = 2;
        }
        EXPECT_EQ(typed, 1);
        EXPECT_FALSE(s.conn.tcp->isOpen());
        s.conn.reset();
        s.acceptor.reset();
    }
    // The writing side gets a flow error, never a signal.
    {
        Served s;
        ASSERT_TRUE(serve(s, "127.0.0.1", "sink"));
        std::vector<char> buf = randomBytes(65536, 3);
        s.conn.head->write(buf.data(), buf.size());
        s.peer.kill9();
        EXPECT_EQ(s.peer.wait(), 128 + SIGKILL);
        int typed = 0;
        try {
            for (int i = 0; i < 10000; ++i)
                s.conn.head->write(buf.data(), buf.size());
        } catch (CI_ExError const& e) {
            std::vector<dv_err_t> c = codes(e);
            typed = (c.size() >= 3 && c[c.size() - 2] == CI_EFLOWID && c.back() == CI_EWHILE) ? 1 : 2;
            EXPECT_TRUE(e.getCode() == EPIPE || e.getCode() == ECONNRESET) << e.getCode();
        }
        EXPECT_EQ(typed, 1);
        s.conn.reset();
        s.acceptor.reset();
    }
}

TEST(FlowPeer, PeerThatStopsReading)
{
    Served s;
    ASSERT_TRUE(serve(s, "127.0.0.1", "writer", {"DV_TCPWRITE_TIMEOUT=2"}));
    std::string out = s.peer.readAll();  // the test reads nothing from the flow
    EXPECT_EQ(s.peer.wait(), 0) << out;
    EXPECT_EQ(out.rfind("connected\nelapsed=", 0), 0u) << out;
    double elapsed = std::atof(out.c_str() + out.find('=') + 1);
    EXPECT_GE(elapsed, 1.9) << out;
    EXPECT_LT(elapsed, 4.0) << out;
    EXPECT_NE(out.find("failed " + std::to_string(CI_EGENERIC) + ": "), std::string::npos) << out;
    EXPECT_NE(out.find("TCP Write timeout exceeded"), std::string::npos) << out;
    s.conn.reset();
    s.acceptor.reset();
}
