// The older IPv4 address classes and the NX name helpers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Hash.h"
#include "CI_INAddress.h"
#include "CI_IPAddress.h"
#include "NX.h"
#include "NX_IPAddress.h"
#include "dv_si_error.h"
#include "flow_test_support.h"

using flowtest::codes;
using flowtest::str;

namespace {

template <class F>
std::vector<dv_err_t> chainOf(F f, std::string* text = nullptr)
{
    try {
        f();
    } catch (CI_Exception const& e) {
        if (text != nullptr)
            *text = flowtest::argOf(e, CI_EBADIP);
        return codes(e);
    }
    return {};
}

}  // namespace

TEST(LegacyAddress, IPAddressValues)
{
    CI_IPAddress null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(str(null.asString()), "");
    EXPECT_EQ(str(null.getName()), "");
    CI_IPAddress zero(0, CI_IPAddress::host);
    EXPECT_FALSE(zero.isNull());
    EXPECT_EQ(zero.getAddress().sin_family, AF_INET);
    EXPECT_EQ(str(zero.asString()), "0.0.0.0");

    CI_IPAddress a;
    a = CI_String("10.1.2.3:80");
    EXPECT_EQ(str(a.asString()), "10.1.2.3");
    EXPECT_EQ(a.getAddress().sin_port, 0);
    EXPECT_TRUE(a == CI_IPAddress(0x0A010203, CI_IPAddress::host));
    EXPECT_TRUE(a == CI_IPAddress(htonl(0x0A010203), CI_IPAddress::network));
    EXPECT_EQ(str(NX_IPAddress(a).asString()), "10.1.2.3");
    EXPECT_EQ(str(CI_IPAddress(CI_String("127.0.0.1")).getName()), "localhost");

    // Ordered by the stored field read as a host integer.
    EXPECT_TRUE(CI_IPAddress(CI_String("2.0.0.1")) < CI_IPAddress(CI_String("1.0.0.2")));
    EXPECT_FALSE(CI_IPAddress(CI_String("1.0.0.2")) < CI_IPAddress(CI_String("2.0.0.1")));
    unsigned int raw = a.getAddress().sin_addr.s_addr;
    EXPECT_EQ(CI_IPAddress::hash(static_cast<si_uint32_t>(raw)), CI_hash(raw));
    unsigned int once = CI_hash(raw);
    EXPECT_EQ(a.hash(), CI_hash(once));
    EXPECT_EQ(CI_IPAddress::hash(a), a.hash());
}

TEST(LegacyAddress, FailedTextsKeepTheValue)
{
    struct Case {
        char const* text;
        dv_err_t code;
    } const cases[] = {
        {"10.1.2.3:99999", SI_EADDRFORMAT},
        {"10.1.2.3:8x", SI_EADDRFORMAT},
        {"/tmp/some.socket", EINVAL},
        {"no-such-host.invalid", SI_EAI_NONAME},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        CI_IPAddress ip(CI_String("192.168.7.8"));
        CI_INAddress in(CI_String("192.168.7.8:99"));
        std::string arg;
        EXPECT_EQ(chainOf([&] { ip = CI_String(c.text); }, &arg), (std::vector<dv_err_t>{c.code, CI_EBADIP}));
        EXPECT_EQ(arg, c.text);
        EXPECT_EQ(chainOf([&] { in = CI_String(c.text); }), (std::vector<dv_err_t>{c.code, CI_EBADIP}));
        EXPECT_EQ(str(ip.asString()), "192.168.7.8");
        EXPECT_EQ(str(in.asString(1)), "192.168.7.8:99");
    }
    struct sockaddr_in six = {};
    six.sin_family = AF_INET6;
    CI_INAddress in(CI_String("1.2.3.4:5"));
    EXPECT_EQ(chainOf([&] { in = six; }), (std::vector<dv_err_t>{EINVAL}));
    EXPECT_EQ(chainOf([&] { CI_IPAddress x(six); }), (std::vector<dv_err_t>{EINVAL}));
    EXPECT_EQ(str(in.asString(1)), "1.2.3.4:5");
}

TEST(LegacyAddress, SocketAddressValues)
{
    CI_INAddress null;
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.asString(1).isNone());
    EXPECT_TRUE(null.getName().isNone());
    EXPECT_TRUE(CI_INAddress::nullIPAddress.isNull());

    CI_INAddress a(CI_String("10.1.2.3:80"));
    EXPECT_EQ(str(a.asString(1)), "10.1.2.3:80");
    EXPECT_EQ(str(a.asString(0)), "10.1.2.3");
    CI_INAddress noPort(CI_String("10.1.2.3"));
    EXPECT_EQ(str(noPort.asString(1)), "10.1.2.3");
    EXPECT_EQ(str(CI_INAddress(CI_String("127.0.0.1:80")).getName()), "localhost:80");

    CI_INAddress h(0x0A000001, 80, CI_Address::host);
    EXPECT_EQ(str(h.asString(1)), "10.0.0.1:80");
    EXPECT_EQ(h.portAsUint16(CI_Address::host), 80);
    EXPECT_EQ(h.portAsUint16(CI_Address::network), htons(80));
    EXPECT_EQ(h.addrAsUint32(CI_Address::host), 0x0A000001u);
    EXPECT_EQ(h.addrAsUint32(CI_Address::network), htonl(0x0A000001));
    CI_INAddress n(htonl(0x0A000001), htons(80), CI_Address::network);
    EXPECT_TRUE(n == h);
    EXPECT_EQ(chainOf([] { CI_INAddress(1, 65536, CI_Address::host); }),
              (std::vector<dv_err_t>{CI_EINVALID_PORT_NUMBER}));
    EXPECT_EQ(std::string(dv_si_strerror(CI_EINVALID_PORT_NUMBER)), "Port number is greater than 65535");

    CI_INAddress other(0x0A000001, 81, CI_Address::host);
    EXPECT_TRUE(other != h);
    EXPECT_EQ(other.hash(), h.hash());
    EXPECT_EQ(static_cast<size_t>(h), 16u);
    EXPECT_EQ(static_cast<struct sockaddr const*>(h)->sa_family, AF_INET);
    CI_Address* c = h.clone();
    EXPECT_TRUE(*c == h);
    delete c;
}

TEST(LegacyAddress, AddressLists)
{
    CI_INAddress* list = nullptr;
    EXPECT_EQ(CI_INAddress::getAddresses(CI_String("127.0.0.1:22"), &list), 1u);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(str(list[0].asString(1)), "127.0.0.1:22");
    CI_INAddress* kept = list;
    EXPECT_EQ(CI_INAddress::getAddresses(CI_String("10.0.0.1"), &list), 0u);
    EXPECT_EQ(list, kept);
    delete[] list;
    list = nullptr;
    EXPECT_EQ(CI_INAddress::getAddresses(CI_String("no-such-host.invalid"), &list), 0u);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(CI_INAddress::getAddresses(CI_String("localhost"), &list), 1u);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(str(list[0].asString(1)), "127.0.0.1");
    delete[] list;
}

TEST(LegacyAddress, NetworkNames)
{
    struct Case {
        int value;
        char const* type;
        char const* family;
    } const cases[] = {
        {1, "SOCK_STREAM", "<unknown address family: 1>"},
        {2, "SOCK_DGRAM", "AF_INET"},
        {3, "SOCK_RAW", "<unknown address family: 3>"},
        {5, "<unknown socket type: 5>", "<unknown address family: 5>"},
        {10, "<unknown socket type: 10>", "AF_INET6"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(str(NX::getSockTypeName(c.value)), c.type);
        EXPECT_EQ(str(NX::getFamilyName(c.value)), c.family);
    }
    EXPECT_EQ(str(NX::getIfAddr(5988).asString()), "0.0.0.0:5988");
}
