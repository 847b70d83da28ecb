// IP addresses: text forms of both families, the family preference of host
// texts, order, hash and arithmetic, prefixes, the subnet walk and name
// resolution into address sets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "CI_Exception.h"
#include "CI_Set_U.h"
#include "NX_Errors.h"
#include "NX_IPAddress.h"
#include "NX_IPAddressIterator_U.h"
#include "NX_IPv4Address.h"
#include "NX_IPv6Address.h"
#include "dv_si_net.h"
#include "zedavu_test_util.h"

namespace {

using zvtest::codeOf;
using zvtest::str;

std::string argOf(CI_Exception const& e, int i) { return str(e.getArg(i)); }

}  // namespace

TEST(NXIPAddress, TextFormsOfBothFamilies)
{
    unsetenv("DV_IP_VERSIONS");
    struct Case {
        const char* text;
        int family;
        const char* expected;
    } const cases[] = {
        {"10.1.2.3", AF_INET, "10.1.2.3"},
        {"010.001.000.001", AF_INET, "10.1.0.1"},
        {"0.0.0.0", AF_INET, "0.0.0.0"},
        {"*", AF_INET, "0.0.0.0"},
        {"*:v6", AF_INET6, "0:0:0:0:0:0:0:0"},
        {"::", AF_INET6, "0:0:0:0:0:0:0:0"},
        {"::1", AF_INET6, "0:0:0:0:0:0:0:1"},
        {"fe80::20c:29ff:fe12:3456", AF_INET6, "FE80:0:0:0:20C:29FF:FE12:3456"},
        {"::ffff:10.0.0.1", AF_INET6, "0:0:0:0:0:FFFF:A00:1"},
        {"2001:DB8:0:0:0:0:0:A", AF_INET6, "2001:DB8:0:0:0:0:0:A"},
        {"FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF", AF_INET6,
         "FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF"},
        {"localhost", AF_INET, "127.0.0.1"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        NX_IPAddress a{CI_String(c.text)};
        EXPECT_EQ(c.family, a.getAddressFamily());
        EXPECT_EQ(c.expected, str(a.asString()));
        EXPECT_EQ(c.family == AF_INET ? 4u : 16u, a.getAddressSize());
    }

    NX_IPv6Address v6(CI_String("fe80::20c:29ff:fe12:3456"), NX_IPAddressBase::resAddr);
    EXPECT_EQ("FE80:0000:0000:0000:020C:29FF:FE12:3456", str(v6.asString(NX_IPv6Address::ZERO_PAD)));
    EXPECT_EQ("fe80::20c:29ff:fe12:3456", str(v6.asString(NX_IPv6Address::PRESENTATION)));
    EXPECT_EQ(16u, v6.getBytes().length());

    // Unspecified answers exactly 1 for both families.
    EXPECT_EQ(1, NX_IPAddress(CI_String("0.0.0.0")).isUnspecified());
    EXPECT_EQ(1, NX_IPAddress(CI_String("::")).isUnspecified());
    EXPECT_EQ(0, NX_IPAddress(CI_String("::1")).isUnspecified());
}

TEST(NXIPAddress, BadTextsAndFamilyPreferences)
{
    unsetenv("DV_IP_VERSIONS");
    struct Case {
        const char* text;
        dv_err_t code;
    } const bad[] = {
        {"256.1.1.1", NX_BADHOSTADDRSTRING},
        {"1.2.3", NX_BADHOSTADDRSTRING},
        {"1::2::3", NX_BADHOSTADDRSTRING},
        {"", NX_BADHOSTADDRSTRING},
        {"[::1]", NX_BADHOSTADDRSTRING},
    };
    for (auto const& c : bad) {
        SCOPED_TRACE(c.text);
        try {
            NX_IPAddress a{CI_String(c.text)};
            ADD_FAILURE() << "accepted: " << str(a.asString());
        } catch (CI_Exception const& e) {
            EXPECT_EQ(c.code, e.getCode());
            EXPECT_EQ(c.text, argOf(e, 1));
        }
    }
    // The family objects report their own codes.
    EXPECT_EQ(NX_BAD_IPV4_ADDRESS, codeOf([] {
                  NX_IPv4Address a(CI_String("256.1.1.1"), NX_IPAddressBase::resAddr);
              }));
    EXPECT_EQ(NX_BAD_IPV6_ADDRESS, codeOf([] {
                  NX_IPv6Address a(CI_String("fe80::1%2"), NX_IPAddressBase::resAddr);
              }));
    // resAny: a literal is read, anything else is looked up.
    EXPECT_EQ("127.0.0.1",
              str(NX_IPv4Address(CI_String("localhost"), NX_IPAddressBase::resAny).asString()));
    EXPECT_EQ("10.0.0.7",
              str(NX_IPv4Address(CI_String("10.0.0.7"), NX_IPAddressBase::resAny).asString()));

    // The environment's family order applies to names only.
    setenv("DV_IP_VERSIONS", "v6v4", 1);
    EXPECT_EQ(AF_INET, NX_IPAddress(CI_String("10.1.2.3")).getAddressFamily());
    NX_IPAddress viaName{CI_String("localhost")};
    EXPECT_TRUE(viaName.getAddressFamily() == AF_INET6 || viaName.getAddressFamily() == AF_INET);
    unsetenv("DV_IP_VERSIONS");
    // A v4-only name asked for as IPv6 cannot be read as IPv6.
    EXPECT_EQ(NX_BADHOSTADDRSTRING, codeOf([] { NX_IPAddress a(CI_String("127.0.0.1:v6")); }));

    // A wrong-family conversion names both sides.
    try {
        NX_IPv6Address a(NX_IPAddress(CI_String("10.0.0.1")));
        ADD_FAILURE();
    } catch (CI_Exception const& e) {
        EXPECT_EQ(NX_WRONG_ADDRESS_FAMILY, e.getCode());
        EXPECT_EQ("10.0.0.1", argOf(e, 1));
        EXPECT_EQ("IPv6 address", argOf(e, 2));
    }
    struct sockaddr unknown;
    memset(&unknown, 0, sizeof(unknown));
    unknown.sa_family = 1;
    EXPECT_EQ(NX_BAD_ADDRESS_FAMILY, codeOf([&] { NX_IPAddress a(&unknown); }));
}

TEST(NXIPAddress, OrderHashAndArithmetic)
{
    NX_IPAddress allOnes4{CI_String("255.255.255.255")};
    NX_IPAddress zero6{CI_String("::")};
    NX_IPAddress zero4{CI_String("0.0.0.0")};
    EXPECT_EQ(1, allOnes4 < zero6);
    EXPECT_EQ(0, zero6 < zero4);
    EXPECT_EQ(1, NX_IPAddress(CI_String("10.0.0.2")) < NX_IPAddress(CI_String("10.0.0.10")));
    EXPECT_EQ(1, NX_IPAddress(CI_String("::ffff:10.0.0.1")) != NX_IPAddress(CI_String("10.0.0.1")));
    EXPECT_EQ(1u, NX_IPAddress(CI_String("::1")).hash());

    NX_IPAddress a = allOnes4;
    a.incr();
    EXPECT_EQ("0.0.0.0", str(a.asString()));
    a.decr();
    EXPECT_EQ("255.255.255.255", str(a.asString()));
    NX_IPAddress b{CI_String("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff")};
    b.incr();
    EXPECT_EQ(1, b.isUnspecified());
    b.decr();
    EXPECT_EQ("FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF", str(b.asString()));
    NX_IPAddress carry{CI_String("::ff")};
    carry.incr();
    EXPECT_EQ("0:0:0:0:0:0:0:100", str(carry.asString()));

    EXPECT_EQ("192.168.1.0", str(NX_IPAddress(CI_String("192.168.1.77")).getPrefix(24).asString()));
    NX_IPAddress ones{CI_String("10.1.2.3")};
    ones.setHostToOnes(0);
    EXPECT_EQ("255.255.255.255", str(ones.asString()));
    NX_IPAddress kept{CI_String("10.1.2.3")};
    EXPECT_EQ(NX_IPV4_BAD_PREFIX, codeOf([&] { kept.setHostToZeros(33); }));
    EXPECT_EQ("10.1.2.3", str(kept.asString()));
    EXPECT_EQ("FE80:0:0:0:0:0:0:0",
              str(NX_IPAddress(CI_String("fe80::20c:29ff:fe12:3456")).getPrefix(64).asString()));
    NX_IPAddress v6{CI_String("2001:db8:abcd::1")};
    v6.setHostToOnes(36);
    EXPECT_EQ("2001:DB8:AFFF:FFFF:FFFF:FFFF:FFFF:FFFF", str(v6.asString()));
    EXPECT_EQ(NX_IPV6_BAD_PREFIX, codeOf([&] { v6.setHostToZeros(129); }));

    NX_IPv6Address mapped(CI_String("::ffff:10.0.0.1"), NX_IPAddressBase::resAddr);
    EXPECT_EQ(0, mapped.isLinkLocal());
    EXPECT_EQ(0, mapped.isGlobalUnicast());
    EXPECT_EQ(1, NX_IPv6Address(CI_String("fe80::1"), NX_IPAddressBase::resAddr).isLinkLocal());
    EXPECT_EQ(1, NX_IPv6Address(CI_String("fec0::1"), NX_IPAddressBase::resAddr).isSiteLocal());
    EXPECT_EQ(1, NX_IPv6Address(CI_String("ff02::1"), NX_IPAddressBase::resAddr).isNonGlobal());
    EXPECT_EQ(1, NX_IPv6Address(CI_String("2001:db8::1"), NX_IPAddressBase::resAddr)
                     .isGlobalUnicast());

    NX_IPv4Address hex(CI_String("192.168.1.254"), NX_IPAddressBase::resAddr);
    EXPECT_EQ("C0A801FE", str(hex.asHexString()));
    EXPECT_EQ("10.0.0.1", str(NX_IPv4Address::makeFromHex(CI_String("0A000001")).asString()));
    EXPECT_EQ(NX_HEXLEN, codeOf([] { NX_IPv4Address::makeFromHex(CI_String("0A00001")); }));
    EXPECT_EQ(NX_BADHEX, codeOf([] { NX_IPv4Address::makeFromHex(CI_String("0A0000G1")); }));
}

TEST(NXIPAddress, SubnetWalk)
{
    struct Case {
        const char* base;
        size_t prefix;
        bool reserved;
        std::vector<std::string> expected;
        double count;
    } const cases[] = {
        {"192.168.1.0", 30, false, {"192.168.1.1", "192.168.1.2"}, 2},
        {"192.168.1.0", 30, true, {"192.168.1.0", "192.168.1.1", "192.168.1.2", "192.168.1.3"}, 4},
        {"192.168.1.0", 31, false, {}, 0},
        {"192.168.1.9", 32, false, {}, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.base) + "/" + std::to_string(c.prefix));
        NX_IPAddressIterator_U it(NX_IPAddress(CI_String(c.base)), c.prefix, c.reserved ? 1 : 0);
        EXPECT_EQ(NX_EUNBOUNDITER, codeOf([&] { it.address(); }));
        std::vector<std::string> seen;
        NX_IPAddress addr;
        while (it.next(addr))
            seen.push_back(str(addr.asString()));
        EXPECT_EQ(c.expected, seen);
        EXPECT_EQ(c.count, it.getAddressCount());
        EXPECT_EQ(0, it.next());
        EXPECT_EQ(NX_EUNBOUNDITER, codeOf([&] { it.address(); }));
    }
    EXPECT_EQ(NX_BAD_PREFIX, codeOf([] {
                  NX_IPAddressIterator_U it(NX_IPAddress(CI_String("10.0.0.0")), 33, 0);
              }));
    struct Mask {
        const char* text;
        size_t length;
    } const masks[] = {{"255.255.255.0", 24}, {"255.255.255.255", 32}, {"0.0.0.0", 0},
                       {"255.0.255.0", 8}};
    for (auto const& m : masks) {
        SCOPED_TRACE(m.text);
        EXPECT_EQ(m.length, NX_IPAddressIterator_U::netmaskToPrefixLength(inet_addr(m.text)));
    }
}

TEST(NXIPAddress, NameResolution)
{
    std::unique_ptr<CI_Set_U<NX_IPAddress> > set(
        NX_IPAddress::nameToAddr(CI_String("localhost"), AF_INET, 0, 0));
    // One address although the resolver lists it once per socket type.
    ASSERT_EQ(1u, set->size());
    CI_SetIterator_U<NX_IPAddress> it(*set);
    NX_IPAddress first;
    ASSERT_TRUE(it.next(first));
    EXPECT_EQ("127.0.0.1", str(first.asString()));

    // A name that does not resolve gives an empty set (numeric-only lookup:
    // no name server is asked).
    std::unique_ptr<CI_Set_U<NX_IPAddress> > none(
        NX_IPAddress::nameToAddr(CI_String("not-a-number"), 0, SOCK_STREAM, AI_NUMERICHOST));
    EXPECT_EQ(1, none->isEmpty());
    // Other resolver errors are raised with the resolver's number.
    EXPECT_NE(0, codeOf([] {
                  delete NX_IPAddress::nameToAddr(CI_String("localhost"), 12345, SOCK_STREAM, 0);
              }));

    // With the literal fall-back the name is never null.
    EXPECT_FALSE(NX_IPAddress(CI_String("127.0.0.1")).getName(1).isNull());
}

TEST(NXIPAddress, IPv6SupportSwitch)
{
    const dv_bool_t savedSupport = ipv6_supported;
    ipv6_supported = 0;
    setenv("DV_IPV6_REQUIRED", "1", 1);
    NX_IPv6Address::init();
    EXPECT_EQ(1, NX_IPv6Address::isIPv6Enabled());
    EXPECT_EQ(NX_IPV6_NOT_ENABLED, codeOf([] { NX_IPAddress a(CI_String("::1")); }));
    EXPECT_EQ(NX_IPV6_NOT_ENABLED, codeOf([] { NX_IPAddress a(in6addr_loopback); }));
    // Not a failure of the IPv6 reading itself, so no fall-back to IPv4.
    EXPECT_EQ(NX_IPV6_NOT_ENABLED, codeOf([] { NX_IPAddress a(CI_String("localhost:v6v4")); }));
    EXPECT_EQ(AF_INET, NX_IPAddress(CI_String("10.0.0.1")).getAddressFamily());

    unsetenv("DV_IPV6_REQUIRED");
    ipv6_supported = savedSupport;
    NX_IPv6Address::init();
    EXPECT_EQ(AF_INET6, NX_IPAddress(CI_String("::1")).getAddressFamily());
}
