// Socket addresses of the server side: resolution and text forms, the
// host-and-port text, the tunnel marker, equality and the address-kind
// tests.
#include <gtest/gtest.h>

#include <netdb.h>
#include <sys/socket.h>

#include <string>

#include "CI_Exception.h"
#include "WXNNetException.h"
#include "WXNSockAddr.h"
#include "socket_test_support.h"

namespace {

std::string s(const WXNString& text) { return std::string(text.data(), text.length()); }

}  // namespace

TEST(WXNSockAddr, ResolvedTextForms)
{
    sockettest::logs();
    struct Case {
        const char* host;
        int port;
        int family;
        const char* address;
        const char* withPort;
        int sockaddrSize;
    } const cases[] = {
        {"127.0.0.1", 5988, 2, "127.0.0.1", "127.0.0.1:5988", 16},
        {"::1", 5989, 10, "0:0:0:0:0:0:0:1", "[0:0:0:0:0:0:0:1]:5989", 28},
        {"::ffff:127.0.0.1", 80, 10, "0:0:0:0:0:FFFF:7F00:1", "[0:0:0:0:0:FFFF:7F00:1]:80", 28},
        {"2001:db8::a:1", 443, 10, "2001:DB8:0:0:0:0:A:1", "[2001:DB8:0:0:0:0:A:1]:443", 28},
        {"fe80::1%1", 80, 10, "FE80:0:0:0:0:0:0:1", "[FE80:0:0:0:0:0:0:1]:80", 28},
        // A port above 65535 keeps its low 16 bits.
        {"10.0.0.1", 65536 + 80, 2, "10.0.0.1", "10.0.0.1:80", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        WXNSockAddr a(c.host, c.port, 0, SOCK_STREAM, 0, false);
        ASSERT_TRUE(a.isValid());
        EXPECT_FALSE(a.isKVT());
        EXPECT_EQ(c.family, a.getFamily());
        EXPECT_EQ(c.family, a.getSockAddrFamily());
        EXPECT_EQ(c.family == 2, a.isIPv4());
        EXPECT_EQ(c.family == 10, a.isIPv6());
        EXPECT_EQ(c.address, s(a.getAddressAsString()));
        EXPECT_EQ(c.address, s(a.getAddress()));
        EXPECT_EQ(c.withPort, s(a.toString()));
        EXPECT_EQ(c.sockaddrSize, a.getSockAddrSize());
        EXPECT_EQ(c.family == 2 ? 4 : 16, a.getAddrLength());
        EXPECT_EQ(c.family, a.GetSockAddr()->sa_family);
    }
    // The family hint is passed to the resolver.
    EXPECT_FALSE(WXNSockAddr("127.0.0.1", 80, 10, SOCK_STREAM, 0, false).isValid());
}

TEST(WXNSockAddr, FailuresTunnelAndHostPortText)
{
    sockettest::logs().server->clear();
    // A name that does not resolve (numeric-only lookup, no name server).
    try {
        WXNSockAddr a("no-such-host", 80, 0, SOCK_STREAM, AI_NUMERICHOST, true);
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ(20, e.GetErrorCode());
        EXPECT_EQ("Cannot create an IP address structure for no-such-host", s(e.GetMessageText()));
        EXPECT_EQ("Network", s(e.getType()));
    }
    EXPECT_TRUE(sockettest::logs().server->contains(
        "Cannot create an IP address structure for no-such-host"));
    WXNSockAddr quiet("no-such-host", 80, 0, SOCK_STREAM, AI_NUMERICHOST, false);
    EXPECT_FALSE(quiet.isValid());
    EXPECT_EQ(-1, quiet.getFamily());
    EXPECT_EQ(-1, quiet.getPort());
    EXPECT_EQ(0, quiet.getSockAddrSize());
    EXPECT_EQ(0, quiet.getAddrLength());
    EXPECT_EQ("", s(quiet.toString()));
    EXPECT_FALSE(quiet.isLoopback());
    try {
        quiet.GetSockAddr();
        ADD_FAILURE();
    } catch (const WXNNetException& e) {
        EXPECT_EQ(20, e.GetErrorCode());
        EXPECT_EQ("Cannot get sockaddr_storage for invalid socket", s(e.GetMessageText()));
    }
    // Other resolver failures are class-library errors.
    EXPECT_THROW(WXNSockAddr("localhost", 80, 12345, SOCK_STREAM, 0, true), CI_Exception);
    EXPECT_FALSE(WXNSockAddr("localhost", 80, 12345, SOCK_STREAM, 0, false).isValid());

    // The tunnel marker.
    WXNSockAddr kvt("^^kvt^^", 5988, 0, SOCK_STREAM, 0, true);
    EXPECT_TRUE(kvt.isKVT());
    EXPECT_FALSE(kvt.isValid());
    EXPECT_EQ(5988, kvt.getPort());
    EXPECT_EQ(-1, kvt.getFamily());
    EXPECT_EQ("^^KVT^^", s(kvt.toString()));
    EXPECT_EQ("^^KVT^^", s(kvt.getAddressAsString()));
    EXPECT_TRUE(kvt == WXNSockAddr("^^KVT^^", 5988, 0, SOCK_STREAM, 0, false));
    EXPECT_FALSE(kvt == WXNSockAddr("^^KVT^^", 5989, 0, SOCK_STREAM, 0, false));
    EXPECT_FALSE(kvt == WXNSockAddr("127.0.0.1", 5988, 0, SOCK_STREAM, 0, false));
    EXPECT_FALSE(kvt.isLoopback());

    // Host-and-port texts: valid ones resolve, malformed ones are just invalid.
    struct Case {
        const char* text;
        bool valid;
        const char* withPort;
    } const texts[] = {
        {"[::1]:5988", true, "[0:0:0:0:0:0:0:1]:5988"},
        {"127.0.0.1:5988", true, "127.0.0.1:5988"},
        {"127.0.0.1:80 trailing", true, "127.0.0.1:80"},
        {"[::1]", false, ""},
        {"[::1] :5988", false, ""},
        {"localhost", false, ""},
        {"localhost:8O", false, ""},
        {"", false, ""},
        {"::1", false, ""},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.text);
        WXNSockAddr a(WXNString(c.text), true);
        EXPECT_EQ(c.valid, a.isValid());
        EXPECT_EQ(c.withPort, s(a.toString()));
    }
}

TEST(WXNSockAddr, CopiesEqualityAndKinds)
{
    sockettest::logs();
    WXNSockAddr a("127.0.0.1", 5988, 0, SOCK_STREAM, 0, false);
    WXNSockAddr copy(a);
    EXPECT_TRUE(copy.isValid());
    EXPECT_TRUE(copy == a);
    WXNSockAddr assigned("::1", 1, 0, SOCK_STREAM, 0, false);
    assigned = a;
    EXPECT_TRUE(assigned == a);
    EXPECT_TRUE(a == WXNString("127.0.0.1"));
    EXPECT_FALSE(a == WXNString("127.0.0.2"));
    EXPECT_FALSE(a == WXNSockAddr("127.0.0.1", 5989, 0, SOCK_STREAM, 0, false));

    struct Kind {
        const char* host;
        bool loopback, multicast, linkLocal, global, isatap, sixToFour, teredo, permanent,
            unspecified;
    } const kinds[] = {
        {"127.0.0.1", true, false, false, false, false, false, false, false, false},
        {"127.0.0.2", false, false, false, false, false, false, false, false, false},
        {"::1", true, false, false, false, false, false, false, false, false},
        {"224.0.0.1", false, true, false, false, false, false, false, false, false},
        {"ff02::1", false, true, false, false, false, false, false, false, false},
        {"fe80::1", false, false, true, false, false, false, false, false, false},
        {"2001:db8::1", false, false, false, true, false, false, false, false, false},
        {"2002:c000:201::1", false, false, false, true, false, true, false, false, false},
        {"2001:0:4136:e378::1", false, false, false, true, false, false, true, false, false},
        {"fe80::5efe:c000:201", false, false, true, false, true, false, false, false, false},
        {"2001:db8::20c:29ff:fe12:3456", false, false, false, true, false, false, false, true,
         false},
        {"0.0.0.0", false, false, false, false, false, false, false, false, true},
        {"::", false, false, false, false, false, false, false, false, true},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.host);
        WXNSockAddr x(k.host, 80, 0, SOCK_STREAM, 0, false);
        ASSERT_TRUE(x.isValid());
        EXPECT_EQ(k.loopback, x.isLoopback());
        EXPECT_EQ(k.multicast, x.isMulticast());
        EXPECT_EQ(k.linkLocal, x.isLinkLocal());
        EXPECT_EQ(k.global, x.isGlobalUnicast());
        EXPECT_EQ(k.isatap, x.isISATAP());
        EXPECT_EQ(k.sixToFour, x.is6to4());
        EXPECT_EQ(k.teredo, x.isTeredo());
        EXPECT_EQ(k.permanent, x.isPermanentAddress());
        EXPECT_EQ(k.unspecified, x.isUnspecified());
    }
    WXNSockAddr isatap("fe80::5efe:c000:201", 80, 0, SOCK_STREAM, 0, false);
    EXPECT_EQ("192.0.2.1", s(isatap.getIPv4FromISATAP()));
    WXNSockAddr global("2001:db8:1:2:20c:29ff:fe12:3456", 80, 0, SOCK_STREAM, 0, false);
    EXPECT_EQ("2001:db8:1:2::", s(global.getGlobalPrefix()));
    EXPECT_EQ("::20c:29ff:fe12:3456", s(global.getInterfaceId()));
    EXPECT_EQ("", s(a.getGlobalPrefix()));
    EXPECT_EQ("", s(a.getIPv4FromISATAP()));

    struct Broadcast {
        const char* host;
        int subnet;
        bool expected;
    } const broadcasts[] = {
        {"255.255.255.255", -1, true}, {"10.255.255.255", -1, true},
        {"172.16.255.255", -1, true},  {"192.168.1.255", -1, true},
        {"224.0.0.255", -1, false},    {"192.168.1.254", -1, false},
        {"10.1.1.255", 24, true},      {"10.1.1.127", 25, true},
        {"10.1.1.127", 24, false},     {"10.1.1.1", 32, false},
        {"::1", -1, false},
    };
    for (const Broadcast& b : broadcasts) {
        SCOPED_TRACE(std::string(b.host) + "/" + std::to_string(b.subnet));
        EXPECT_EQ(b.expected,
                  WXNSockAddr(b.host, 80, 0, SOCK_STREAM, 0, false).isBroadcast(b.subnet));
    }
}

TEST(WXNSockAddr, AddressListsCarryThePort)
{
    sockettest::logs();
    WXNSockAddrLst list = WXNSockAddr::getSockAddrList("localhost", 8080, 2, SOCK_STREAM, 0);
    ASSERT_FALSE(list->isEmpty());
    WXNSockAddrLstIterator it(*list);
    while (it()) {
        EXPECT_TRUE(it.key()->isValid());
        EXPECT_EQ(8080, it.key()->getPort());
        EXPECT_EQ("127.0.0.1:8080", s(it.key()->toString()));
    }
    // Without a host the passive wildcard addresses come back.
    WXNSockAddrLst wild = WXNSockAddr::getSockAddrList("", 80, 2, SOCK_STREAM, 0);
    ASSERT_EQ(1u, wild->entries());
    EXPECT_TRUE(wild->at(0)->isUnspecified());
    EXPECT_TRUE(WXNSockAddr::getSockAddrList("x", 80, 0, SOCK_STREAM, AI_NUMERICHOST)->isEmpty());
}
