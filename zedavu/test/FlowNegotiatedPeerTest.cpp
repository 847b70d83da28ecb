// Negotiated flows between two processes over loopback: the peer program
// runs one end under the protocol settings a table gives, the test the
// other. Then a relay between them tampers with the records, replays
// streams, replaces key shares and garbles the negotiation.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowBufferedHead_U.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "CI_RedString_U.h"
#include "dv_si_bignum.h"
#include "dv_si_random.h"
#include "concurrency_test_support.h"
#include "flow_test_support.h"
#include "negotiation_test_support.h"
#include "net/CI_FlowKeySetup_.h"

using flowtest::str;
using negtest::F;
using negtest::letters;
using negtest::Offer;

namespace {

std::string const peerProgram = NEGOTIATED_PEER_PROGRAM;
std::string const demarcation = "x-DORVIK-protocol-demarcation-string: \n";

// One key file for this process and every peer, made at first use.
std::string const& siteKeyDir()
{
    static std::string dir = [] {
        char tmpl[] = "/tmp/qumo-negotiated-XXXXXX";
        char* d = mkdtemp(tmpl);
        return std::string(d != nullptr ? d : "/tmp");
    }();
    return dir;
}

std::string siteKeyFile()
{
    return siteKeyDir() + "/imk.dat";
}

class SiteKeyEnvironment : public ::testing::Environment {
public:
    void SetUp() override { setenv("DV_KEYFILE", siteKeyFile().c_str(), 1); }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + siteKeyDir() + "'";
        if (std::system(cmd.c_str()) != 0)
            std::printf("could not remove %s\n", siteKeyDir().c_str());
    }
};
::testing::Environment* const siteKeys = ::testing::AddGlobalTestEnvironment(new SiteKeyEnvironment);

// The peer program and what it prints, line by line.
struct Peer {
    flowtest::Child child;
    std::string pending;
    std::map<std::string, std::string> said;
    std::string all;

    // The environment is this process's with env's settings in place of
    // its own, and the shared key file unless env names another.
    bool start(std::vector<std::string> args, std::vector<std::string> env)
    {
        env.push_back("DV_KEYFILE=" + siteKeyFile());
        std::vector<std::string> names;
        std::vector<std::string> settings;
        for (auto const& e : env) {
            std::string name = e.substr(0, e.find('='));
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
                settings.push_back(e);
            }
        }
        std::vector<std::pair<std::string, std::string>> saved;
        for (auto const& name : names) {
            char const* v = std::getenv(name.c_str());
            saved.emplace_back(name, v != nullptr ? std::string(v) : std::string("\x01"));
            unsetenv(name.c_str());
        }
        bool ok = flowtest::spawn(child, peerProgram, args, settings);
        for (auto const& s : saved) {
            if (s.second != "\x01")
                setenv(s.first.c_str(), s.second.c_str(), 1);
        }
        return ok;
    }
    // The value of the next line that starts with key (waiting up to 60 s).
    std::string waitFor(std::string const& key)
    {
        for (;;) {
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                take(line);
                if (line.compare(0, key.size() + 1, key + " ") == 0)
                    return line.substr(key.size() + 1);
            }
            struct pollfd p = {child.out, POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0)
                return "<no " + key + ">";
            char buf[4096];
            ssize_t n = ::read(child.out, buf, sizeof buf);
            if (n <= 0)
                return "<no " + key + ">";
            pending.append(buf, static_cast<size_t>(n));
        }
    }
    void take(std::string const& line)
    {
        all += line + "\n";
        size_t sp = line.find(' ');
        said[line.substr(0, sp)] = sp == std::string::npos ? "" : line.substr(sp + 1);
    }
    // Reads the rest and waits for the exit status.
    int finish()
    {
        std::string rest = pending + child.readAll();
        pending.clear();
        std::istringstream in(rest);
        for (std::string line; std::getline(in, line);)
            take(line);
        return child.wait();
    }
    std::string failureText() const { return flowtest::unfolded(all); }
};

void setProtocol(std::vector<std::string>& env, std::string const& protocol)
{
    if (protocol.empty())
        return;
    env.push_back("DV_INCOMING_PROTOCOL=" + protocol);
    env.push_back("DV_OUTGOING_PROTOCOL=" + protocol);
}

// 1 MiB in 64 KiB writes, each echoed back before the next.
void echoMegabyte(CI_Flow_U* head, CI_FlowBufferedHead_U* buffered)
{
    std::mt19937 gen(11);
    std::string piece(65536, '\0');
    for (int i = 0; i < 16; ++i) {
        for (auto& c : piece)
            c = static_cast<char>(gen());
        head->write(piece.data(), piece.size());
        if (buffered != nullptr)
            buffered->flush();
        ASSERT_EQ(negtest::readExactly(head, piece.size()), piece) << "piece " << i;
    }
}

struct Row {
    char const* what;
    bool peerAccepts;
    std::string protocol;  // the peer's DV_INCOMING/OUTGOING_PROTOCOL
    std::vector<std::string> env;
    Offer mine;
    std::string properties;  // of both ends when it succeeds
    std::string encryptor;
    dv_err_t failure;  // of both ends, 0 when it succeeds
    int session;
};

// The test's end of a row against a new peer.
void runRow(Row const& r, char const* host, negtest::End& mine, Peer& peer)
{
    std::vector<std::string> env = r.env;
    setProtocol(env, r.protocol);
    if (r.peerAccepts) {
        ASSERT_TRUE(peer.start({"accept", host, "raise"}, env));
        int port = std::atoi(peer.waitFor("port").c_str());
        ASSERT_GT(port, 0);
        negtest::connectEnd(mine, host, static_cast<unsigned short>(port), r.mine);
    } else {
        std::unique_ptr<CI_FlowTCP_U> listener(negtest::listening(host));
        std::string port = std::to_string(listener->getLocalAddress().getPort());
        ASSERT_TRUE(peer.start({"connect", host, port}, env));
        negtest::acceptEnd(mine, listener.get(), r.mine);
    }
}

}  // namespace

TEST(NegotiatedPeers, ProtocolTable)
{
    Row const rows[] = {
        {"clear text on both ends by default", true, "", {}, {F::NO_KEY, F::CLEARTEXT},
         "NO_KEY,CLEARTEXT", "none", 0, 2},
        {"all kinds on both ends", false, "CLEARTEXT,1,2,3,EN=AES_CBC", {},
         {F::KNOWN_KEYEXCHANGES, F::KNOWN_ENCRYPTIONS},
         "DH_SITE_SECRET|SITE_SECRET|DH|NO_KEY,AES_CBC_MD5|AES_CBC|CLEARTEXT,site secret",
         "DH_SITE_SECRET:AES_CBC_MD5", 0, 2},
        {"site secret only", true, "2", {}, {F::SITE_SECRET, F::AES_CBC_MD5},
         "SITE_SECRET,AES_CBC_MD5,site secret", "SITE_SECRET:AES_CBC_MD5", 0, 2},
        {"Diffie-Hellman with and without the site secret", true, "CLEARTEXT,1,3", {},
         {F::KNOWN_KEYEXCHANGES, F::AES_CBC_MD5 | F::CLEARTEXT},
         "DH_SITE_SECRET|DH|NO_KEY,AES_CBC_MD5|CLEARTEXT,site secret", "DH_SITE_SECRET:AES_CBC_MD5", 0,
         2},
        {"Diffie-Hellman only", false, "1", {}, {F::DH, F::AES_CBC_MD5}, "DH,AES_CBC_MD5",
         "DH:AES_CBC_MD5", 0, 2},
        {"no common encryption", true, "KX=DH,EN=AES_CBC", {}, {F::NO_KEY | F::DH, F::CLEARTEXT}, "",
         "", CI_ENOCOMCRYPT, 0},
        {"no key for AES", false, "KX=NO_KEY,EN=AES_CBC_MD5", {}, {F::NO_KEY, F::AES_CBC_MD5}, "", "",
         CI_EPROTO, 0},
        {"keep-alives disabled on the initiator only", false, "", {"DV_DISABLE_KEEPALIVES=yes"},
         {F::NO_KEY, F::CLEARTEXT}, "NO_KEY,CLEARTEXT", "none", 0, 1},
    };
    std::vector<char const*> hosts = {"127.0.0.1"};
    if (flowtest::haveIPv6Loopback())
        hosts.push_back("::1");
    else
        std::printf("no IPv6 loopback: IPv4 only\n");
    for (char const* host : hosts) {
        for (Row const& r : rows) {
            SCOPED_TRACE(std::string(host) + ": " + r.what);
            negtest::End mine;
            Peer peer;
            flowtest::loggedSinceLastCall();
            runRow(r, host, mine, peer);
            std::string log = flowtest::unfolded(flowtest::loggedSinceLastCall());
            if (r.failure != 0) {
                ASSERT_FALSE(mine.failure.empty());
                EXPECT_EQ(mine.failure[0], r.failure) << mine.failureText;
                peer.finish();
                EXPECT_EQ(peer.said["failed"].substr(0, std::to_string(r.failure).size() + 1),
                          std::to_string(r.failure) + ":")
                    << peer.failureText();
                if (r.failure == CI_ENOCOMCRYPT) {
                    EXPECT_NE(mine.failureText.find("Can't agree on a cryptographic protocol."),
                              std::string::npos);
                    EXPECT_NE(mine.failureText.find("I have: CLEARTEXT"), std::string::npos)
                        << mine.failureText;
                    EXPECT_NE(mine.failureText.find("He has: AES_CBC"), std::string::npos);
                }
                continue;
            }
            ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
            EXPECT_EQ(peer.waitFor("properties"), r.properties) << peer.failureText();
            EXPECT_EQ(peer.waitFor("encryptor"), r.encryptor);
            EXPECT_EQ(peer.waitFor("session"), std::to_string(r.session));
            EXPECT_EQ(mine.properties, r.properties);
            EXPECT_EQ(mine.encryptor, r.encryptor);
            EXPECT_EQ(mine.head->sessionVersion(), r.session);
            if (r.encryptor == "DH:AES_CBC_MD5") {
                EXPECT_NE(log.find("Key exchange DH with "), std::string::npos) << log;
                EXPECT_NE(log.find("authenticates neither end"), std::string::npos) << log;
            }
            echoMegabyte(mine.head.get(), mine.head.get());
            mine.head.reset();
            EXPECT_EQ(peer.finish(), 0) << peer.failureText();
            EXPECT_EQ(peer.said["read"], "1048576");
        }
    }
}

TEST(NegotiatedPeers, PlainApplicationBytesFallBack)
{
    for (bool clearAllowed : {true, false}) {
        SCOPED_TRACE(clearAllowed ? "clear text allowed" : "clear text refused");
        Peer peer;
        std::vector<std::string> env;
        if (!clearAllowed)
            setProtocol(env, "3");
        ASSERT_TRUE(peer.start({"accept", "127.0.0.1", "raise"}, env));
        int port = std::atoi(peer.waitFor("port").c_str());
        flowtest::Stack raw = flowtest::connectTo("127.0.0.1", static_cast<unsigned short>(port));
        std::string get = "GET / HTTP/1.0\r\n\r\n";
        raw.head->write(get.data(), get.size());
        if (clearAllowed) {
            EXPECT_EQ(negtest::readExactly(raw.head, get.size()), get);
            EXPECT_EQ(peer.waitFor("properties"), "Fallback,NO_KEY,CLEARTEXT");
            EXPECT_EQ(peer.waitFor("encryptor"), "none");
            EXPECT_EQ(peer.waitFor("session"), "0");
            echoMegabyte(raw.head, nullptr);
            raw.reset();
            EXPECT_EQ(peer.finish(), 0) << peer.failureText();
            EXPECT_EQ(peer.said["read"], std::to_string(get.size() + 1048576));
        } else {
            char buf[64];
            EXPECT_THROW(raw.head->read(buf, sizeof buf), CI_ExErrorCI_EFLOWCLOSED);
            raw.reset();
            peer.finish();
            EXPECT_EQ(peer.said["failed"].substr(0, 6), std::to_string(CI_ENOCOMCRYPT) + ":")
                << peer.failureText();
            EXPECT_NE(peer.failureText().find("He has: CLEARTEXT"), std::string::npos)
                << peer.failureText();
        }
    }
}

namespace {

// The text between from and to in line; empty when either is missing.
std::string between(std::string const& line, std::string const& from, std::string const& to)
{
    size_t begin = line.find(from);
    size_t end = begin == std::string::npos ? begin : line.find(to, begin + from.size());
    return end == std::string::npos ? "" : line.substr(begin + from.size(), end - begin - from.size());
}

// Whether, since a flow's keep-alive line ("KS TIME, KR TIME F:N", times to
// the second) read start, the flow has sent a keep-alive and recorded a
// sign of life: both times are the flow's construction time until then,
// and the first of each comes more than a second later.
bool sentAndReceivedSince(std::string const& start, std::string const& now)
{
    std::string sent = between(now, "KS ", ", KR ");
    std::string received = between(now, ", KR ", " F:");
    return !sent.empty() && sent != "N/A" && sent != between(start, "KS ", ", KR ") &&
           !received.empty() && received != between(start, ", KR ", " F:");
}

// The timing as the peer program takes it (FLOW_PEER_TIMING).
std::string peerTiming(CI_FlowTiming_ const& t)
{
    std::ostringstream out;
    out << t.checkTime << "," << t.pingerFirst << "," << t.pingerPeriod << "," << t.receiverFirst
        << "," << t.receiverPeriod << "," << t.missLimit;
    return out.str();
}

}  // namespace

TEST(NegotiatedPeers, KeepAlivesRunEndToEnd)
{
    // Each end sends its first keep-alive 1.5 s after its negotiation and
    // the next half a minute later: an urgent byte that comes while an
    // earlier one still lies behind data the reader has not taken is handed
    // over by TCP as data, and on a loaded machine a reader may fall behind
    // by a second. Each end looks for a sign of life twice a second from
    // 1.5 s on and gives up only after 100 s without one, so that a peer
    // held up by the machine is not taken for a gone one.
    flowtest::ScopedTiming timing;
    *timing = CI_FlowTiming_{0.5, 1.5, 30.0, 1.5, 0.5, 200};
    Peer peer;
    std::vector<std::string> env = {"FLOW_PEER_TIMING=" + peerTiming(*timing)};
    setProtocol(env, "3");
    ASSERT_TRUE(peer.start({"accept", "127.0.0.1", "raise"}, env));
    int port = std::atoi(peer.waitFor("port").c_str());
    negtest::End mine;
    negtest::connectEnd(mine, "127.0.0.1", static_cast<unsigned short>(port),
                        {F::DH_SITE_SECRET, F::AES_CBC_MD5});
    ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
    CI_FlowTCP_U* tcp = dynamic_cast<CI_FlowTCP_U*>(mine.head->find(CI_Flow_U::PHYSICAL));
    ASSERT_NE(tcp, nullptr);
    auto line = [tcp] {
        std::string info = str(tcp->info(CI_String()));
        info = info.substr(0, info.find('\n'));
        return info.substr(info.find(' ') + 1);
    };
    const std::string mineStart = line();
    EXPECT_EQ(peer.waitFor("session"), "2");
    const std::string peerStart = peer.waitFor("keepalives");

    // No data has passed yet: each end's sign of life is the other's
    // keep-alive. One that came before its start was read is followed by
    // another 30 s later.
    std::string mineNow;
    EXPECT_TRUE(conctest::eventually(
        [&] {
            mineNow = line();
            return sentAndReceivedSince(mineStart, mineNow);
        },
        60))
        << mineStart << " -> " << mineNow;
    std::string peerNow;
    EXPECT_TRUE(conctest::eventually(
        [&] {
            ::kill(peer.child.pid, SIGWINCH);
            peerNow = peer.waitFor("keepalives");
            return sentAndReceivedSince(peerStart, peerNow);
        },
        60))
        << peerStart << " -> " << peerNow << "\n" << peer.failureText();
    EXPECT_TRUE(tcp->isOpen());

    // The keep-alive bytes are no part of the data.
    echoMegabyte(mine.head.get(), mine.head.get());
    mine.head.reset();
    EXPECT_EQ(peer.finish(), 0) << peer.failureText();
    EXPECT_EQ(peer.said["read"], "1048576");
}

// ---- the relay --------------------------------------------------------------

namespace {

int listenSocket(unsigned short& port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 5) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    port = ntohs(a.sin_port);
    return s;
}

int connectSocket(unsigned short port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return -1;
    return s;
}

bool sendAll(int s, std::string const& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = ::send(s, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// The word form of 2^r mod p for a random r: a share of the relay's own.
std::string relayShare()
{
    unsigned char random[32];
    dv_si_srandom(random, sizeof random);
    std::string hex;
    char const digits[] = "0123456789ABCDEF";
    for (unsigned char b : random) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    si_bignum_t x, two, y;
    std::memset(&x, 0, sizeof x);
    std::memset(&two, 0, sizeof two);
    std::memset(&y, 0, sizeof y);
    si_bignum_hex2bignum(&x, reinterpret_cast<si_uchar8_t const*>(hex.data()), 64);
    si_bignum_hex2bignum(&two, reinterpret_cast<si_uchar8_t const*>("2"), 1);
    dv_si_bignum_modpow(&y, &two, &x, &CI_FlowKeySetup_::DHprime());
    si_uchar8_t* bytes = nullptr;
    si_int32_t length = 0;
    si_bignum_bignum2netbytes(&bytes, &length, &y);
    std::string share(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    std::free(bytes);
    dv_si_bignum_destroy(&x);
    dv_si_bignum_destroy(&two);
    dv_si_bignum_destroy(&y);
    return share;
}

enum class KeyMessage { None, Share, Clock };

// What one direction of the relay does with its bytes. The clear part (the
// text exchange and the key message) is passed on as it comes, unless the
// share is to be replaced; records, all of one size, are handed to the
// action one by one.
struct Direction {
    KeyMessage key = KeyMessage::None;
    size_t recordSize = 144;
    std::string replaceShare;  // when not empty, sent in place of the share
    std::function<void(size_t index, std::string const& record, std::string& out, bool& cut)> action;
    std::function<void(std::string&)> garble;  // on the first bytes of the stream
    std::string seen;                          // everything received

    // Pumps from one socket to the other until either ends.
    void pump(int from, int to)
    {
        std::string buf;
        size_t clearEnd = std::string::npos;  // end of the clear part, once known
        size_t forwarded = 0;
        size_t index = 0;
        bool garbled = false;
        char chunk[65536];
        for (;;) {
            ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buf.append(chunk, static_cast<size_t>(n));
            seen.append(chunk, static_cast<size_t>(n));
            if (!garbled && garble) {
                garble(buf);
                garbled = true;
            }
            if (clearEnd == std::string::npos) {
                size_t d = buf.find(demarcation);
                if (d != std::string::npos) {
                    size_t after = d + demarcation.size();
                    if (key == KeyMessage::None)
                        clearEnd = SIZE_MAX;
                    else if (key == KeyMessage::Clock && buf.size() >= after + 8)
                        clearEnd = after + 8;
                    else if (key == KeyMessage::Share && buf.size() >= after + 4) {
                        size_t l = (static_cast<unsigned char>(buf[after]) << 24) |
                                   (static_cast<unsigned char>(buf[after + 1]) << 16) |
                                   (static_cast<unsigned char>(buf[after + 2]) << 8) |
                                   static_cast<unsigned char>(buf[after + 3]);
                        if (buf.size() >= after + 4 + l) {
                            clearEnd = after + 4 + l;
                            if (!replaceShare.empty()) {
                                std::string len(4, '\0');
                                uint32_t L = static_cast<uint32_t>(replaceShare.size());
                                len[0] = static_cast<char>(L >> 24);
                                len[1] = static_cast<char>(L >> 16);
                                len[2] = static_cast<char>(L >> 8);
                                len[3] = static_cast<char>(L);
                                buf.replace(after, 4 + l, len + replaceShare);
                                clearEnd = after + 4 + replaceShare.size();
                            }
                        }
                    }
                }
            }
            // Clear bytes go on at once; a share to replace waits for itself.
            size_t clearKnown = clearEnd;
            if (clearKnown == std::string::npos && !replaceShare.empty()) {
                size_t d = buf.find(demarcation);
                clearKnown = d == std::string::npos ? buf.size() : d + demarcation.size();
            }
            if (clearKnown > buf.size())
                clearKnown = buf.size();
            if (clearKnown > forwarded) {
                if (!sendAll(to, buf.substr(forwarded, clearKnown - forwarded)))
                    break;
                forwarded = clearKnown;
            }
            if (clearEnd == std::string::npos || clearEnd == SIZE_MAX)
                continue;
            bool cut = false;
            while (buf.size() - forwarded >= recordSize) {
                std::string record = buf.substr(forwarded, recordSize);
                forwarded += recordSize;
                std::string out;
                if (action)
                    action(index++, record, out, cut);
                else
                    out = record;
                if (!out.empty() && !sendAll(to, out))
                    cut = true;
                if (cut)
                    break;
            }
            if (cut)
                break;
        }
        ::shutdown(to, SHUT_RDWR);
        ::shutdown(from, SHUT_RDWR);
    }
};

// A relay on 127.0.0.1 in front of a target port; it takes up to max
// connections, each with its own pair of directions from the factory.
struct Relay {
    int listener = -1;
    unsigned short port = 0;
    unsigned short target;
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<Direction>> directions;  // i->a, a->i per connection
    std::vector<int> sockets;
    std::atomic<int> accepted{0};
    std::mutex lock;
    std::thread acceptor;

    Relay(unsigned short targetPort, int max,
          std::function<void(int connection, Direction& toAcceptor, Direction& toInitiator)> setup)
        : target(targetPort)
    {
        listener = listenSocket(port);
        acceptor = std::thread([this, max, setup] {
            for (int i = 0; i < max; ++i) {
                int c = ::accept(listener, nullptr, nullptr);
                if (c < 0)
                    return;
                int t = connectSocket(target);
                std::lock_guard<std::mutex> g(lock);
                ++accepted;
                sockets.push_back(c);
                sockets.push_back(t);
                directions.emplace_back(new Direction());
                directions.emplace_back(new Direction());
                Direction* up = directions[directions.size() - 2].get();
                Direction* down = directions.back().get();
                setup(i, *up, *down);
                threads.emplace_back([up, c, t] { up->pump(c, t); });
                threads.emplace_back([down, c, t] { down->pump(t, c); });
            }
        });
    }
    ~Relay()
    {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        acceptor.join();
        for (auto& t : threads)
            t.join();
        for (int s : sockets)
            ::close(s);
    }
    Direction& up(int connection) { return *directions[2 * static_cast<size_t>(connection)]; }
};

// A peer acceptor under protocol (with extra environment), and its port.
int startAcceptor(Peer& peer, std::string const& protocol, std::vector<std::string> env = {},
                  char const* mode = "raise")
{
    setProtocol(env, protocol);
    if (!peer.start({"accept", "127.0.0.1", mode}, env))
        return -1;
    return std::atoi(peer.waitFor("port").c_str());
}

std::vector<std::string> messages(int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(letters(100, 100 + static_cast<unsigned>(i)));
    return out;
}

void expectRefusedAfter(Peer& peer, size_t bytes)
{
    peer.finish();
    EXPECT_EQ(peer.said["read"], std::to_string(bytes)) << peer.failureText();
    EXPECT_EQ(peer.said["failed"].substr(0, 6), std::to_string(CI_EPROTO) + ":") << peer.failureText();
    EXPECT_NE(peer.failureText().find("message authentication failed"), std::string::npos)
        << peer.failureText();
}

}  // namespace

TEST(NegotiatedRelay, TamperedRecordsAreRefused)
{
    using Action = std::function<void(size_t, std::string const&, std::string&, bool&)>;
    size_t const k = 2;
    std::string held;
    struct Case {
        char const* what;
        Action action;
        size_t delivered;  // messages the peer's application reads
    } const cases[] = {
        {"a bit of a cipher block flipped",
         [](size_t i, std::string const& r, std::string& out, bool&) {
             out = r;
             if (i == k)
                 out[40] = static_cast<char>(out[40] ^ 0x10);
         },
         k},
        {"a bit of a tag flipped",
         [](size_t i, std::string const& r, std::string& out, bool&) {
             out = r;
             if (i == k)
                 out[r.size() - 1] = static_cast<char>(out[r.size() - 1] ^ 1);
         },
         k},
        {"a record dropped",
         [](size_t i, std::string const& r, std::string& out, bool&) { out = i == k ? "" : r; }, k},
        {"a record duplicated",
         [](size_t i, std::string const& r, std::string& out, bool&) { out = i == k ? r + r : r; },
         k + 1},
        {"two records swapped",
         [&held](size_t i, std::string const& r, std::string& out, bool&) {
             if (i == k) {
                 held = r;
                 out.clear();
             } else {
                 out = i == k + 1 ? r + held : r;
             }
         },
         k},
        {"a record cut in half, then closed",
         [](size_t i, std::string const& r, std::string& out, bool& cut) {
             out = i == k ? r.substr(0, r.size() / 2) : r;
             cut = i == k;
         },
         k},
        {"16 bytes inserted",
         [](size_t i, std::string const& r, std::string& out, bool&) {
             out = i == k ? std::string(16, '\x5A') + r : r;
         },
         k},
    };
    std::vector<std::string> msgs = messages(5);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Peer peer;
        int port = startAcceptor(peer, "3");
        ASSERT_GT(port, 0);
        Relay relay(static_cast<unsigned short>(port), 1, [&](int, Direction& up, Direction& down) {
            up.key = KeyMessage::Share;
            up.action = c.action;
            down.key = KeyMessage::Share;
        });
        negtest::End mine;
        negtest::connectEnd(mine, "127.0.0.1", relay.port, {F::DH_SITE_SECRET, F::AES_CBC_MD5});
        ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
        try {
            for (size_t i = 0; i < msgs.size(); ++i) {
                mine.head->write(msgs[i].data(), msgs[i].size());
                mine.head->flush();
                if (i < k) {
                    EXPECT_EQ(negtest::readExactly(mine.head.get(), msgs[i].size()), msgs[i]);
                }
            }
        } catch (CI_ExError const&) {
        }
        expectRefusedAfter(peer, c.delivered * 100);
        mine.head.reset();
    }
}

TEST(NegotiatedRelay, TamperedRecordToTheInitiator)
{
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut in half" : "bit flipped");
        Peer peer;
        int port = startAcceptor(peer, "3");
        ASSERT_GT(port, 0);
        Relay relay(static_cast<unsigned short>(port), 1, [&](int, Direction& up, Direction& down) {
            up.key = KeyMessage::Share;
            down.key = KeyMessage::Share;
            down.action = [cut](size_t i, std::string const& r, std::string& out, bool& stop) {
                out = r;
                if (i == 1 && cut) {
                    out = r.substr(0, 100);
                    stop = true;
                } else if (i == 1) {
                    out[20] = static_cast<char>(out[20] ^ 0x80);
                }
            };
        });
        negtest::End mine;
        negtest::connectEnd(mine, "127.0.0.1", relay.port, {F::DH_SITE_SECRET, F::AES_CBC_MD5});
        ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
        std::vector<std::string> msgs = messages(2);
        for (auto const& m : msgs) {
            mine.head->write(m.data(), m.size());
            mine.head->flush();
        }
        EXPECT_EQ(negtest::readExactly(mine.head.get(), 100), msgs[0]);
        char buf[256];
        try {
            size_t n = mine.head->read(buf, sizeof buf);
            ADD_FAILURE() << "read " << n << " bytes of a damaged record";
        } catch (CI_ExErrorCI_EPROTO const& e) {
            EXPECT_EQ(flowtest::argOf(e, CI_EGENERIC), "message authentication failed");
        }
        // The flow is closed and stays refused.
        EXPECT_THROW(mine.head->read(buf, sizeof buf), CI_ExErrorCI_EPROTO);
        EXPECT_FALSE(dynamic_cast<CI_FlowTCP_U*>(mine.head->find(CI_Flow_U::PHYSICAL))->isOpen());
        mine.head.reset();
        peer.finish();
    }
}

TEST(NegotiatedRelay, ReplayedStreamIsRefusedAtTheFirstRecord)
{
    struct Case {
        char const* what;
        std::string protocol;
        Offer mine;
        KeyMessage key;
    } const cases[] = {
        {"DH_SITE_SECRET", "3", {F::DH_SITE_SECRET, F::AES_CBC_MD5}, KeyMessage::Share},
        {"SITE_SECRET", "2", {F::SITE_SECRET, F::AES_CBC_MD5}, KeyMessage::Clock},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string recorded;
        {
            Peer peer;
            int port = startAcceptor(peer, c.protocol);
            ASSERT_GT(port, 0);
            Relay relay(static_cast<unsigned short>(port), 1, [&](int, Direction& up, Direction& down) {
                up.key = c.key;
                down.key = c.key;
            });
            negtest::End mine;
            negtest::connectEnd(mine, "127.0.0.1", relay.port, c.mine);
            ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
            for (auto const& m : messages(3)) {
                mine.head->write(m.data(), m.size());
                mine.head->flush();
                EXPECT_EQ(negtest::readExactly(mine.head.get(), m.size()), m);
            }
            mine.head.reset();
            EXPECT_EQ(peer.finish(), 0) << peer.failureText();
            EXPECT_EQ(peer.said["read"], "300");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            recorded = relay.up(0).seen;
        }
        Peer peer;
        int port = startAcceptor(peer, c.protocol);
        ASSERT_GT(port, 0);
        int s = connectSocket(static_cast<unsigned short>(port));
        ASSERT_GE(s, 0);
        EXPECT_TRUE(sendAll(s, recorded));
        char buf[4096];
        while (::recv(s, buf, sizeof buf, 0) > 0) {
        }
        ::close(s);
        expectRefusedAfter(peer, 0);
    }
}

TEST(NegotiatedRelay, DifferentSiteKeysAreRefusedAtTheFirstRecord)
{
    struct Case {
        char const* what;
        std::string protocol;
        Offer mine;
    } const cases[] = {
        {"SITE_SECRET", "2", {F::SITE_SECRET, F::AES_CBC_MD5}},
        {"DH_SITE_SECRET", "3", {F::DH_SITE_SECRET, F::AES_CBC_MD5}},
    };
    std::string other = siteKeyDir() + "/other/imk.dat";
    ASSERT_EQ(std::system(("mkdir -p '" + siteKeyDir() + "/other'").c_str()), 0);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Peer peer;
        int port = startAcceptor(peer, c.protocol, {"DV_KEYFILE=" + other});
        ASSERT_GT(port, 0);
        negtest::End mine;
        negtest::connectEnd(mine, "127.0.0.1", static_cast<unsigned short>(port), c.mine);
        ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
        std::string m = letters(100, 1);
        mine.head->write(m.data(), m.size());
        mine.head->flush();
        char buf[256];
        EXPECT_ANY_THROW(mine.head->read(buf, sizeof buf));
        mine.head.reset();
        expectRefusedAfter(peer, 0);
    }
}

TEST(NegotiatedRelay, ReplacedSharesAreRefusedUnderTheSiteSecret)
{
    std::string share = relayShare();
    Peer peer;
    int port = startAcceptor(peer, "3");
    ASSERT_GT(port, 0);
    Relay relay(static_cast<unsigned short>(port), 1, [&](int, Direction& up, Direction& down) {
        up.key = KeyMessage::Share;
        up.replaceShare = share;
        down.key = KeyMessage::Share;
        down.replaceShare = share;
    });
    negtest::End mine;
    negtest::connectEnd(mine, "127.0.0.1", relay.port, {F::DH_SITE_SECRET, F::AES_CBC_MD5});
    ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
    std::string m = letters(100, 2);
    mine.head->write(m.data(), m.size());
    mine.head->flush();
    expectRefusedAfter(peer, 0);
    mine.head.reset();
}

TEST(NegotiatedRelay, PlainDiffieHellmanServesAManInTheMiddle)
{
    // The relay negotiates with each end on its own: plain DH cannot tell.
    Peer peer;
    int port = startAcceptor(peer, "1");
    ASSERT_GT(port, 0);
    Offer dh{F::DH, F::AES_CBC_MD5};
    std::unique_ptr<CI_FlowTCP_U> listener(negtest::listening("127.0.0.1"));
    unsigned short relayPort = listener->getLocalAddress().getPort();
    std::string overheard;
    flowtest::loggedSinceLastCall();
    std::thread relay([&] {
        negtest::End front, back;
        negtest::acceptEnd(front, listener.get(), dh);
        negtest::connectEnd(back, "127.0.0.1", static_cast<unsigned short>(port), dh);
        if (!front.failure.empty() || !back.failure.empty())
            return;
        try {
            // One message there and its echo back, read in the clear here.
            char buf[4096];
            size_t n = front.head->read(buf, sizeof buf);
            overheard.append(buf, n);
            back.head->write(buf, n);
            back.head->flush();
            n = back.head->read(buf, sizeof buf);
            front.head->write(buf, n);
            front.head->flush();
        } catch (CI_Exception const&) {
        }
    });
    negtest::End mine;
    negtest::connectEnd(mine, "127.0.0.1", relayPort, dh);
    ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
    std::string m = letters(100, 3);
    mine.head->write(m.data(), m.size());
    mine.head->flush();
    EXPECT_EQ(negtest::readExactly(mine.head.get(), m.size()), m);
    relay.join();
    EXPECT_EQ(overheard, m);
    std::string log = flowtest::unfolded(flowtest::loggedSinceLastCall());
    EXPECT_NE(log.find("Key exchange DH with 127.0.0.1:" + std::to_string(relayPort) +
                       " authenticates neither end"),
              std::string::npos)
        << log;
    mine.head.reset();
    peer.finish();
    EXPECT_EQ(peer.said["properties"], "DH,AES_CBC_MD5");
}

TEST(NegotiatedRelay, GarbledResponse)
{
    for (bool clearAllowed : {true, false}) {
        SCOPED_TRACE(clearAllowed ? "clear text allowed" : "clear text refused");
        Peer peer;
        int port = startAcceptor(peer, "", {}, "retry");
        ASSERT_GT(port, 0);
        Relay relay(static_cast<unsigned short>(port), 2, [&](int connection, Direction&, Direction& down) {
            if (connection == 0)
                down.garble = [](std::string& b) { b[0] = 'X'; };
        });
        Offer offer = clearAllowed ? Offer{F::NO_KEY | F::DH, F::AES_CBC | F::CLEARTEXT}
                                   : Offer{F::DH, F::AES_CBC};
        flowtest::loggedSinceLastCall();
        negtest::End mine;
        negtest::connectEnd(mine, "127.0.0.1", relay.port, offer);
        std::string log = flowtest::unfolded(flowtest::loggedSinceLastCall());
        if (clearAllowed) {
            ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
            EXPECT_EQ(mine.properties, "Fallback,NO_KEY,AES_CBC|CLEARTEXT");
            EXPECT_NE(log.find("Peer 127.0.0.1:" + std::to_string(relay.port) +
                               " did not negotiate: the connection carries clear text"),
                      std::string::npos)
                << log;
            std::string m = letters(1000, 4);
            mine.head->write(m.data(), m.size());
            mine.head->flush();
            EXPECT_EQ(negtest::readExactly(mine.head.get(), m.size()), m);
            EXPECT_EQ(peer.waitFor("properties"), "Fallback,NO_KEY,CLEARTEXT");
            EXPECT_EQ(relay.accepted.load(), 2);
        } else {
            ASSERT_FALSE(mine.failure.empty());
            EXPECT_EQ(mine.failure[0], CI_ENOCOMCRYPT) << mine.failureText;
            EXPECT_EQ(relay.accepted.load(), 1);
        }
        mine.head.reset();
        peer.child.kill9();
        peer.finish();
    }
}

TEST(NegotiatedPeers, TracingShowsTheWireBytesOnly)
{
    // As the start-up sets it from DV_TRACE_CONNECTION_FLOWS.
    struct TraceSetting {
        TraceSetting() { trace_connection_flows = 1; }
        ~TraceSetting() { trace_connection_flows = 0; }
    } tracing;
    std::unique_ptr<CI_FlowTCP_U> listener(negtest::listening("127.0.0.1"));
    std::string port = std::to_string(listener->getLocalAddress().getPort());
    Peer peer;
    std::vector<std::string> env;
    setProtocol(env, "2");
    ASSERT_TRUE(peer.start({"connect", "127.0.0.1", port}, env));
    std::ostringstream trace;
    std::streambuf* out = std::cout.rdbuf(trace.rdbuf());
    negtest::End mine;
    negtest::acceptEnd(mine, listener.get(), {F::SITE_SECRET, F::AES_CBC_MD5});
    std::string words = "the application's own words";
    if (mine.failure.empty()) {
        mine.head->write(words.data(), words.size());
        mine.head->flush();
        negtest::readExactly(mine.head.get(), words.size());
    }
    std::cout.rdbuf(out);
    ASSERT_TRUE(mine.failure.empty()) << mine.failureText;
    std::string stack = str(mine.head->asString(CI_String()));
    size_t aes = stack.find("CI_FlowAES_CBC_U"), logger = stack.find("CI_FlowLogger_U"),
           tcp = stack.find("CI_FlowTCP_U");
    ASSERT_NE(logger, std::string::npos) << stack;
    EXPECT_LT(aes, logger) << stack;
    EXPECT_LT(logger, tcp) << stack;
    std::string traced = trace.str();
    EXPECT_NE(traced.find("HTTP/1.1 200 OK<0D><0A>Date: Fri, 05 Mar 2004 22:07:44 GMT"), std::string::npos);
    EXPECT_EQ(traced.find(words), std::string::npos);
    mine.head.reset();
    peer.finish();
}

TEST(NegotiatedPeers, SiteSecretKeyBase)
{
    CI_RedString_U secret = CI_FlowKeySetup_::siteCommSecret();
    EXPECT_EQ(secret.length(), 16u);
    EXPECT_TRUE(CI_FlowKeySetup_::siteCommSecret() == secret);
    // The clock key base with the site secret is 57 bytes, never doubled.
    negtest::Scripted s(std::string(8, '\x11'));
    CI_RedString_U base = CI_FlowKeySetup_::SitePlusTimeExchange(1, s.head);
    base += secret;
    EXPECT_EQ(base.length(), 57u);
}
