// Network utilities: loopback and local-address tests, this host's address
// lists (from interfaces or from the settings), host equality, IPv4-mapped
// texts, prefixes and the fixed texts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>

#include <string>

#include "QumoConfigManager.h"
#include "WXNBoundsException.h"
#include "WXNNetUtil.h"
#include "socket_test_support.h"

namespace {

std::string s(const WXNString& text) { return std::string(text.data(), text.length()); }

std::string listText(const WXNNetUtil::StringListPtr& list)
{
    std::string out;
    WXNValSlistIterator<WXNString> it(*list);
    while (it()) {
        if (!out.empty())
            out += ",";
        out += s(it.key());
    }
    return "[" + out + "]";
}

struct in6_addr v6(const char* text)
{
    struct in6_addr a;
    inet_pton(AF_INET6, text, &a);
    return a;
}

}  // namespace

TEST(WXNNetUtil, TextTestsAndConversions)
{
    sockettest::logs();
    struct Loopback {
        const char* text;
        int family;
        bool expected;
    } const loopbacks[] = {
        {"127.0.0.1", 2, true}, {"127.0.0.2", 2, false}, {"", 0, false},
        {"::1", 0, true},       {"::1", 2, false},       {"localhost", 2, true},
    };
    for (const Loopback& l : loopbacks) {
        SCOPED_TRACE(std::string(l.text) + "/" + std::to_string(l.family));
        EXPECT_EQ(l.expected, WXNNetUtil::isLoopBackAddress(l.text, l.family));
    }

    struct Mapping {
        const char* v4;
        const char* withZeroes;
        const char* without;
    } const mappings[] = {
        {"10.0.0.1", "0:0:0:0:0:FFFF:0A00:0001", "::FFFF:0A00:0001"},
        {"192.168.254.7", "0:0:0:0:0:FFFF:C0A8:FE07", "::FFFF:C0A8:FE07"},
        {"::1", "", ""},
    };
    for (const Mapping& m : mappings) {
        SCOPED_TRACE(m.v4);
        EXPECT_EQ(m.withZeroes, s(WXNNetUtil::mapIPv4ToIPv6(m.v4, true)));
        EXPECT_EQ(m.without, s(WXNNetUtil::mapIPv4ToIPv6(m.v4, false)));
        if (*m.withZeroes != '\0') {
            EXPECT_TRUE(WXNNetUtil::isIPv4MappedToIPv6(m.withZeroes));
            EXPECT_EQ(m.v4, s(WXNNetUtil::remapIPv6ToIPv4(m.withZeroes)));
            EXPECT_EQ(m.v4, s(WXNNetUtil::remapIPv6ToIPv4(m.without)));
        }
    }
    EXPECT_EQ("", s(WXNNetUtil::remapIPv6ToIPv4("2001:db8::1")));
    EXPECT_TRUE(WXNNetUtil::isIPv4MappedToIPv6("::ffff:7f00:1"));
    EXPECT_FALSE(WXNNetUtil::isIPv4MappedToIPv6("10.0.0.1"));

    struct Equal {
        const char* a;
        const char* b;
        bool resolve;
        bool expected;
    } const equals[] = {
        {"127.0.0.1", "127.0.0.1", false, true},
        {"::1", "0:0:0:0:0:0:0:1", false, true},
        {"127.0.0.1", "::1", false, false},
        {"fe80::1", "FE80::1", false, true},
    };
    for (const Equal& e : equals) {
        SCOPED_TRACE(std::string(e.a) + " vs " + e.b);
        EXPECT_EQ(e.expected, WXNNetUtil::areHostsEqual(e.a, e.b, e.resolve));
    }

    EXPECT_EQ("", s(WXNNetUtil::getGlobalPrefix(v6("2001:db8:1:2:3:4:5:6"), 129)));
    EXPECT_EQ("2001:db8:1:2::", s(WXNNetUtil::getGlobalPrefix(v6("2001:db8:1:2:3:4:5:6"), 64)));
    EXPECT_EQ("2001:db8:1:20::", s(WXNNetUtil::getGlobalPrefix(v6("2001:db8:1:2f:3:4:5:6"), 60)));
    EXPECT_EQ("2001:db8::", s(WXNNetUtil::getGlobalPrefix("2001:db8::1", false)));
    EXPECT_EQ("::a:b:c:d", s(WXNNetUtil::getInterfaceId("2001:db8::a:b:c:d")));
    EXPECT_EQ("2001:db8::a:b:c:d", s(WXNNetUtil::buildIPv6Addr("2001:db8::", "::a:b:c:d")));
    EXPECT_EQ("", s(WXNNetUtil::buildIPv6Addr("10.0.0.1", "::1")));

    EXPECT_EQ("", s(WXNNetUtil::getZoneId("fe80::1")));
    EXPECT_EQ("FE80:0:0:0:0:0:0:1", s(WXNNetUtil::stripZoneId("fe80::1%1")));
    EXPECT_EQ("", s(WXNNetUtil::stripZoneId("10.0.0.1")));
    EXPECT_EQ("[0:0:0:0:0:0:0:1]:5989", s(WXNNetUtil::formatAddressStr("::1", 5989)));
    EXPECT_EQ("127.0.0.1:5988", s(WXNNetUtil::formatAddressStr("127.0.0.1", 5988)));
    EXPECT_EQ("127.0.0.1", s(WXNNetUtil::getIPAddressForHostname("localhost", 2)));
    EXPECT_TRUE(WXNNetUtil::validateIP("127.0.0.1"));
    EXPECT_TRUE(WXNNetUtil::validateHost("::1"));

    EXPECT_TRUE(WXNNetUtil::isIPv4("10.0.0.1"));
    EXPECT_TRUE(WXNNetUtil::isIPv6("fe80::1"));
    EXPECT_TRUE(WXNNetUtil::isLinkLocal("fe80::1"));
    EXPECT_TRUE(WXNNetUtil::isTunnelingAddress("2002:c000:201::1"));
    EXPECT_FALSE(WXNNetUtil::isTunnelingAddress("2001:db8::1"));
    EXPECT_TRUE(WXNNetUtil::isMulticast("ff02::1", 10));
    EXPECT_TRUE(WXNNetUtil::isUnspecified("0.0.0.0", 2));

    EXPECT_EQ("127.0.0.1", s(WXNNetUtil::getLoopBackAddressString(2)));
    EXPECT_EQ("::1", s(WXNNetUtil::getLoopBackAddressString(10)));
    EXPECT_EQ("", s(WXNNetUtil::getLoopBackAddressString(0)));
    EXPECT_EQ("0.0.0.0", s(WXNNetUtil::getUnspecifiedAddressString(2)));
    EXPECT_EQ("::", s(WXNNetUtil::getUnspecifiedAddressString(10)));
    EXPECT_EQ(0x7F000001u, WXNNetUtil::getLoopBackAddressNumeric());
    EXPECT_EQ("127.0.0.1", s(WXNNetUtil::getAddressAsString(htonl(0x7F000001u))));
    struct in_addr lo;
    lo.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ("127.0.0.1", s(WXNNetUtil::getAddressAsString(lo)));
    EXPECT_EQ("::1", s(WXNNetUtil::getAddressAsString(in6addr_loopback)));
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr = lo;
    EXPECT_EQ("127.0.0.1",
              s(WXNNetUtil::getAddressAsString(reinterpret_cast<struct sockaddr*>(&sin))));
    EXPECT_TRUE(WXNNetUtil::isIPv4(WXNNetUtil::getPPPAddressString()));
}

TEST(WXNNetUtil, LocalAddressLists)
{
    sockettest::logs();
    EXPECT_FALSE(WXNNetUtil::getLocalHostName().isNull());
    EXPECT_TRUE(WXNNetUtil::isIpLocalAddress("127.0.0.1"));
    EXPECT_TRUE(WXNNetUtil::isIpLocalAddress("::1"));

    WXNNetUtil::StringListPtr v4 = WXNNetUtil::getLocalIPAddresses(2);
    ASSERT_FALSE(v4->isEmpty());
    // The kept list is shared, not recomputed.
    EXPECT_TRUE(v4 == WXNNetUtil::getLocalIPAddresses(2));
    const WXNString first = v4->at(0);
    EXPECT_TRUE(WXNNetUtil::isIpLocalAddress(first, 2));
    EXPECT_FALSE(WXNNetUtil::isIpLocalAddress("203.0.113.77", 2));
    EXPECT_THROW(WXNNetUtil::getLocalIPAddresses(7), WXNNetException);

    const int count = WXNNetUtil::getNumberOfLocalHostIPs(2);
    ASSERT_GT(count, 0);
    EXPECT_EQ(s(first), s(WXNNetUtil::getLocalHostIP(0, 2)));
    EXPECT_THROW(WXNNetUtil::getLocalHostIP(count, 2), WXNBoundsException);

    // Addresses taken from the settings.
    QumoConfigManager& config = *QumoConfigManager::getInstance();
    ASSERT_TRUE(config.setString("QUMO", "ManagementServerRevision", "2.1"));
    ASSERT_TRUE(config.setString("QUMO", "WEXALINE_IPADDRESS", "10.20.30.40"));
    ASSERT_TRUE(config.setString("QUMO", "WEXALINE_IPV6ADDRESS", ""));
    WXNNetUtil::clearLocalIPAddressList();
    // Holders of an earlier list see it emptied in place.
    EXPECT_TRUE(v4->isEmpty());
    EXPECT_EQ("[10.20.30.40]", listText(WXNNetUtil::getLocalIPAddresses(2)));
    EXPECT_EQ("[::1]", listText(WXNNetUtil::getLocalIPAddresses(10)));
    EXPECT_EQ("[10.20.30.40]", listText(WXNNetUtil::getLocalIPAddresses(0)));
    EXPECT_TRUE(WXNNetUtil::isIpLocalAddress("10.20.30.40", 2));

    ASSERT_TRUE(config.setString("QUMO", "WEXALINE_IPADDRESS", ""));
    WXNNetUtil::clearLocalIPAddressList();
    EXPECT_EQ("[127.0.0.1]", listText(WXNNetUtil::getLocalIPAddresses(2)));
    EXPECT_EQ("[::1]", listText(WXNNetUtil::getLocalIPAddresses(10)));

    ASSERT_TRUE(config.setString("QUMO", "ManagementServerRevision", ""));
    WXNNetUtil::clearLocalIPAddressList();
    EXPECT_FALSE(WXNNetUtil::getLocalIPAddresses(2)->isEmpty());
}
