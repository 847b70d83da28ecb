#include <gtest/gtest.h>

#include "HostAddressForm.h"

using qumo::srvprof::HostAddressForm;

namespace {

TEST(HostAddressFormTest, ClassifiesByCharactersAndLength)
{
    struct Case {
        const char* host;
        bool v4;
        bool v6;
    } cases[] = {
        {"10.1.2.3", true, false},
        {"1.2.3", false, false},            // 5 characters: too short for IPv4
        {"1.2.3.4", true, false},           // 7: the shortest
        {"255.255.255.255", true, false},   // 15: the longest
        {"255.255.255.2550", false, false}, // 16
        {"999.999.999.9", true, false},     // ranges are not checked
        {"10.1.2.3a", false, false},
        {"12345678", false, false},         // no dot
        {"fe80::1", false, true},
        {"::", false, true},
        {":", false, false},                // 1 character
        {"::ffff:10.1.2.3", false, true},
        {"FE80:0000:0000:0000:0202:B3FF:FE1E:8329", false, true},  // 39
        {"FE80:0000:0000:0000:0202:B3FF:FE1E:83290", false, false}, // 40
        {"dead:beef", false, true},         // letters that are hexadecimal
        {"[fe80::1]", false, false},
        {"host.example.com", false, false},
        {"localhost", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v4, HostAddressForm::isIPv4Format(c.host)) << c.host;
        EXPECT_EQ(c.v6, HostAddressForm::isIPv6Format(c.host)) << c.host;
        EXPECT_EQ(c.v4 || c.v6, HostAddressForm::isIPFormat(c.host)) << c.host;
    }
}

TEST(HostAddressFormTest, NullStringIsNoAddress)
{
    EXPECT_FALSE(HostAddressForm::isIPFormat(WXNString()));
}

}  // namespace
