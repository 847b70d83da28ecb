// Socket addresses: the endpoint text parser, construction from texts,
// addresses and system structures, text forms, equality, order and the
// family checks of setAddress.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "CI_Exception.h"
#include "NX_Errors.h"
#include "NX_IPAddress.h"
#include "NX_IPv6Address.h"
#include "NX_Resolver.h"
#include "NX_SockAddr.h"
#include "NX_SockAddr_In.h"
#include "NX_SockAddr_In6.h"
#include "zedavu_test_util.h"

namespace {

using zvtest::codeOf;
using zvtest::str;

// Whether e's chain holds code after its head.
bool chains(CI_Exception const& e, dv_err_t code)
{
    for (CI_Exception_ const* p = e.getNext(); p != nullptr; p = p->getNext()) {
        if (p->getCode() == code)
            return true;
    }
    return false;
}

}  // namespace

TEST(NXSockAddr, EndpointTextParser)
{
    unsetenv("DV_IP_VERSIONS");
    struct Case {
        const char* text;
        const char* host;
        NX_Resolver::NX_IPFamily family;
        bool portFound;
        unsigned short port;
        bool isName;
    } const cases[] = {
        {"10.1.2.3:5988", "10.1.2.3", NX_Resolver::v4, true, 5988, false},
        {"myhost:5988", "myhost", NX_Resolver::v4, true, 5988, true},
        {"myhost:v6", "myhost", NX_Resolver::v6, false, 0, true},
        {"myhost:V4V6:80", "myhost", NX_Resolver::v4v6, true, 80, true},
        {"10.1.2.3:v4:80", "10.1.2.3", NX_Resolver::v4, true, 80, true},
        {"[::1]:5988", "::1", NX_Resolver::v6, true, 5988, false},
        {"::1", "::1", NX_Resolver::v6, false, 0, false},
        {"fe80::a", "fe80::a", NX_Resolver::v6, false, 0, false},
        {"fe80::1%2", "fe80::1%2", NX_Resolver::v6, false, 0, false},
        {"[fe80::1#2]:80", "fe80::1#2", NX_Resolver::v6, true, 80, false},
        {"::1:80", "::1:80", NX_Resolver::v6, false, 0, false},
        {"[::ffff:10.1.2.3]:80", "::ffff:10.1.2.3", NX_Resolver::v6, true, 80, false},
        {"myhost:", "myhost:", NX_Resolver::v6, false, 0, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        NX_Resolver::ParsedAddress p = NX_Resolver::parseHostFamilyPort(CI_String(c.text));
        EXPECT_EQ(c.host, str(p.host));
        EXPECT_EQ(c.family, p.family);
        EXPECT_EQ(c.portFound ? 1 : 0, p.portFound);
        if (c.portFound) {
            EXPECT_EQ(c.port, p.port);
        }
        EXPECT_EQ(c.isName ? 1 : 0, p.isHostName);
    }
    struct Bad {
        const char* text;
        dv_err_t chained;
    } const bad[] = {
        {"[::1]", CI_EENCODING},
        {"::ffff:10.1.2.3", CI_EENCODING},
        {"10.1.2.3:99999", CI_EENCODING},
        {"", NX_BADHOSTADDRSTRING},
    };
    for (auto const& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            NX_Resolver::parseHostFamilyPort(CI_String(b.text));
            ADD_FAILURE() << "accepted";
        } catch (CI_Exception const& e) {
            EXPECT_EQ(NX_BADSOCKADDRSTRING, e.getCode());
            EXPECT_EQ(b.text, str(e.getArg(1)));
            EXPECT_TRUE(chains(e, b.chained));
        }
    }
    EXPECT_EQ(NX_BADHOSTADDRSTRING, codeOf([] { NX_Resolver::parseHostFamily(CI_String("[::1]")); }));

    setenv("DV_IP_VERSIONS", "v6v4", 1);
    EXPECT_EQ(NX_Resolver::v6v4, NX_Resolver::parseHostFamilyPort(CI_String("myhost")).family);
    EXPECT_EQ(NX_Resolver::v4, NX_Resolver::parseHostFamilyPort(CI_String("10.1.2.3")).family);
    setenv("DV_IP_VERSIONS", "sideways", 1);
    EXPECT_EQ(NX_Resolver::v4, NX_Resolver::parseHostFamilyPort(CI_String("myhost")).family);
    unsetenv("DV_IP_VERSIONS");
}

TEST(NXSockAddr, TextsAndTextForms)
{
    NX_SockAddr any;
    EXPECT_EQ("0.0.0.0:0", str(any.asString()));
    EXPECT_EQ(AF_INET, any.getAddressFamily());
    EXPECT_EQ(16u, any.get_sockaddr_size());

    struct Case {
        const char* text;
        int defaultPort;  // -1: port required
        int family;
        unsigned short port;
        const char* form;
    } const cases[] = {
        {"10.1.2.3:5988", -1, AF_INET, 5988, "10.1.2.3:5988"},
        {"10.1.2.3", 80, AF_INET, 80, "10.1.2.3:80"},
        {"[::1]:5988", -1, AF_INET6, 5988, "[0:0:0:0:0:0:0:1]:5988"},
        {"::1", 80, AF_INET6, 80, "[0:0:0:0:0:0:0:1]:80"},
        {"[fe80::1%3]:80", -1, AF_INET6, 80, "[FE80:0:0:0:0:0:0:1#3]:80"},
        {"localhost:v4:443", -1, AF_INET, 443, "127.0.0.1:443"},
        {"127.0.0.1:v4v6:7", -1, AF_INET, 7, "127.0.0.1:7"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        NX_SockAddr a = c.defaultPort < 0
                            ? NX_SockAddr(CI_String(c.text))
                            : NX_SockAddr(CI_String(c.text), static_cast<unsigned short>(c.defaultPort));
        EXPECT_EQ(c.family, a.getAddressFamily());
        EXPECT_EQ(c.port, a.getPort());
        EXPECT_EQ(c.form, str(a.asString()));
        EXPECT_EQ(c.family == AF_INET ? 16u : 28u, a.get_sockaddr_size());
    }
    EXPECT_EQ(NX_BADSOCKADDRSTRING, codeOf([] { NX_SockAddr a(CI_String("10.1.2.3")); }));

    // Link-local addresses show their scope, also scope 0; others never.
    NX_IPv6Address ll(CI_String("fe80::1"), NX_IPAddressBase::resAddr);
    EXPECT_EQ("[FE80:0:0:0:0:0:0:1#3]:80", str(NX_SockAddr_In6(ll, 80, 0, 3).asString()));
    EXPECT_EQ("[FE80:0:0:0:0:0:0:1#0]:80", str(NX_SockAddr_In6(ll, 80, 0, 0).asString()));
    NX_IPv6Address global(CI_String("2001:db8::1"), NX_IPAddressBase::resAddr);
    EXPECT_EQ("[2001:DB8:0:0:0:0:0:1]:80", str(NX_SockAddr_In6(global, 80, 0, 3).asString()));

    // The family text grammars.
    EXPECT_EQ(1, NX_SockAddr_In6(CI_String("[fe80::1%3]:80")) ==
                     NX_SockAddr_In6(CI_String("[fe80::1#3]:80")));
    EXPECT_EQ(1, NX_SockAddr_In6(CI_String("[FE80:0:0:0:0:0:0:1#3]:80")) ==
                     NX_SockAddr_In6(ll, 80, 0, 3));
    const char* const badFamilyTexts6[] = {"::1:80", "[]:80", "[::1]", "[::1]:x"};
    for (const char* t : badFamilyTexts6) {
        SCOPED_TRACE(t);
        EXPECT_EQ(NX_BADSOCKADDRSTRING, codeOf([&] { NX_SockAddr_In6 a{CI_String(t)}; }));
    }
    try {
        NX_SockAddr_In a{CI_String("10.1.2.3:65536")};
        ADD_FAILURE();
    } catch (CI_Exception const& e) {
        EXPECT_EQ(NX_BADSOCKADDRSTRING, e.getCode());
        EXPECT_TRUE(chains(e, CI_EENCODING));
    }
    EXPECT_EQ("10.1.2.3:80", str(NX_SockAddr_In(CI_String("10.1.2.3:80")).asString()));
}

TEST(NXSockAddr, EqualityOrderAndFamilies)
{
    NX_SockAddr v4(CI_String("10.0.0.1:80"));
    NX_SockAddr v6(CI_String("[::1]:80"));
    EXPECT_EQ(0, v4 == v6);
    EXPECT_EQ(1, v4 < v6);
    EXPECT_EQ(0, v6 < v4);

    NX_IPv6Address ll(CI_String("fe80::1"), NX_IPAddressBase::resAddr);
    NX_SockAddr s1(NX_SockAddr_In6(ll, 80, 0, 1).asString());
    NX_SockAddr s2(NX_SockAddr_In6(ll, 80, 0, 2).asString());
    EXPECT_EQ(0, s1 == s2);
    EXPECT_EQ(0, s1 < s2);
    EXPECT_EQ(0, s2 < s1);

    // The order compares the stored (network-order) port fields.
    NX_SockAddr p256(CI_String("10.0.0.1:256"));
    NX_SockAddr p1(CI_String("10.0.0.1:1"));
    EXPECT_EQ(htons(256) < htons(1) ? 1 : 0, p256 < p1);

    NX_SockAddr copy = v4;
    EXPECT_EQ(1, copy == v4);
    NX_SockAddr& alias = copy;
    copy = alias;
    EXPECT_EQ("10.0.0.1:80", str(copy.asString()));
    copy.setPort(81);
    EXPECT_EQ(81, copy.getPort());
    EXPECT_EQ(1, copy != v4);

    NX_SockAddr target(CI_String("10.0.0.1:80"));
    try {
        target.setAddress(NX_IPAddress(CI_String("::1")));
        ADD_FAILURE();
    } catch (CI_Exception const& e) {
        EXPECT_EQ(NX_WRONG_ADDRESS_FAMILY, e.getCode());
        EXPECT_EQ("10", str(e.getArg(1)));
        EXPECT_EQ("2", str(e.getArg(2)));
    }
    EXPECT_EQ("10.0.0.1:80", str(target.asString()));
    target.setAddress(NX_IPAddress(CI_String("10.9.8.7")));
    EXPECT_EQ("10.9.8.7:80", str(target.asString()));
    EXPECT_EQ("10.9.8.7", str(target.getAddress().asString()));

    struct sockaddr bad;
    memset(&bad, 0, sizeof(bad));
    bad.sa_family = 1;
    try {
        NX_SockAddr a(bad);
        ADD_FAILURE();
    } catch (CI_Exception const& e) {
        EXPECT_EQ(NX_BAD_ADDRESS_FAMILY, e.getCode());
        EXPECT_EQ("1", str(e.getArg(1)));
    }

    // From system structures and raw addresses.
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof(ss));
    struct sockaddr_in6* sin6 = reinterpret_cast<struct sockaddr_in6*>(&ss);
    sin6->sin6_family = AF_INET6;
    sin6->sin6_port = htons(5989);
    sin6->sin6_addr = in6addr_loopback;
    EXPECT_EQ("[0:0:0:0:0:0:0:1]:5989", str(NX_SockAddr(ss).asString()));
    struct in_addr lo;
    lo.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ("127.0.0.1:5", str(NX_SockAddr(lo, 5).asString()));
    EXPECT_EQ("[0:0:0:0:0:0:0:1]:6", str(NX_SockAddr(in6addr_loopback, 6).asString()));
}

TEST(NXSockAddr, SystemStructureBindsUnchanged)
{
    NX_SockAddr v6(CI_String("[::1]:0"));
    int s = socket(AF_INET6, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    int rc = bind(s, v6.get_sockaddr(), static_cast<socklen_t>(v6.get_sockaddr_size()));
    if (rc != 0) {
        close(s);
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    struct sockaddr_storage bound;
    socklen_t length = sizeof(bound);
    ASSERT_EQ(0, getsockname(s, reinterpret_cast<struct sockaddr*>(&bound), &length));
    NX_SockAddr back(bound);
    EXPECT_EQ(AF_INET6, back.getAddressFamily());
    EXPECT_NE(0, back.getPort());
    EXPECT_EQ("0:0:0:0:0:0:0:1", str(back.getAddress().asString()));
    close(s);
}
