// The one rule of the security managers' connection checks, over given
// filters: each rule set (the toolkit manager's, the legacy manager's) and
// each kind of connection, with the reason; the filters as a change would
// leave them follow the filters' own operations step by step (both
// filters with persistence, in a base directory of their own); and what a
// start says when nothing is let in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClientAdmission.h"
#include "IPFilterTestSupport.h"
#include "IPFiltering.h"
#include "LocalIPFiltering.h"
#include "QumoConfigManager.h"

namespace {

typedef ClientAdmission::Reason R;

wxntest::TempDir* g_base = nullptr;

class Setup : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string switches = iptest::boolSetting("EnableIPFiltering", false) +
                                     iptest::boolSetting("EnableLocalIPFiltering", false) +
                                     iptest::boolSetting("LocalIPFilteringPersistence", true);
        ASSERT_NO_FATAL_FAILURE(iptest::makeBase(g_base, switches));
        iptest::recordServerLog();
    }
    void TearDown() override { delete g_base; }
};
::testing::Environment* const g_setup = ::testing::AddGlobalTestEnvironment(new Setup());

WXNValSlist<WXNString> list(const std::vector<const char*>& entries)
{
    WXNValSlist<WXNString> l;
    for (const char* e : entries)
        l.append(e);
    return l;
}

std::string text(const WXNValSlist<WXNString>& l)
{
    std::string out;
    for (uint64_t i = 0; i < l.entries(); ++i)
        out += (i == 0 ? "" : ",") + iptest::str(l.at(i));
    return out;
}

const char* name(R r)
{
    static const char* const Names[] = {"PointToPoint", "TrustedClientsUnapplied", "LoopbackUnfiltered", "Trusted",
                                        "Unfiltered",   "NotTrusted",              "Quarantined"};
    return Names[static_cast<int>(r)];
}

TEST(ClientAdmission, EachRuleSetDecidesEachConnectionWithItsReason)
{
    const ClientAdmission::Rules toolkit{true, true};
    const ClientAdmission::Rules legacy{false, false};
    const struct {
        const char* name;
        ClientAdmission::Rules rules;
        bool client;
        std::vector<const char*> trusted;
        bool local;
        std::vector<const char*> quarantined;
        ClientAdmission::Connection connection;
        R expected;
    } cases[] = {
        {"no filter", toolkit, false, {}, false, {}, {"10.0.0.9", "10.0.0.1:5989", false, false}, R::Unfiltered},
        {"trusted", toolkit, true, {"10.0.0.9"}, false, {}, {"10.0.0.9", "10.0.0.1:5989", false, false}, R::Trusted},
        {"not trusted", toolkit, true, {"10.0.0.8"}, false, {}, {"10.0.0.9", "10.0.0.1:5989", false, false},
         R::NotTrusted},
        {"no trusted client", toolkit, true, {}, false, {}, {"10.0.0.9", "10.0.0.1:5989", false, false},
         R::NotTrusted},
        {"an IPv4 client listed in its mapped form", toolkit, true, {"0:0:0:0:0:FFFF:A00:9"}, false, {},
         {"10.0.0.9", "10.0.0.1:5989", false, false}, R::Trusted},
        {"a mapped client listed as IPv4", toolkit, true, {"10.0.0.9"}, false, {},
         {"::ffff:10.0.0.9", "[::ffff:10.0.0.1]:5989", false, false}, R::Trusted},
        {"a point-to-point link", toolkit, true, {}, true, {"10.0.0.1"}, {"10.0.0.9", "10.0.0.1:5989", true, false},
         R::PointToPoint},
        {"loop-back, local filtering off", toolkit, true, {}, false, {"127.0.0.1"},
         {"127.0.0.1", "127.0.0.1:5989", false, true}, R::LoopbackUnfiltered},
        {"loop-back, local filtering on, not trusted", toolkit, true, {}, true, {},
         {"127.0.0.1", "127.0.0.1:5989", false, true}, R::NotTrusted},
        {"loop-back, local filtering on, trusted", toolkit, true, {"127.0.0.1"}, true, {},
         {"127.0.0.1", "127.0.0.1:5989", false, true}, R::Trusted},
        {"a quarantined address, any port", toolkit, false, {}, true, {"10.0.0.1"},
         {"10.0.0.9", "10.0.0.1:5989", false, false}, R::Quarantined},
        {"a quarantined endpoint", toolkit, false, {}, true, {"10.0.0.1:5989"},
         {"10.0.0.9", "10.0.0.1:5989", false, false}, R::Quarantined},
        {"another port of a quarantined address", toolkit, false, {}, true, {"10.0.0.1:5988"},
         {"10.0.0.9", "10.0.0.1:5989", false, false}, R::Unfiltered},
        {"a quarantine in the other family", toolkit, true, {"10.0.0.9"}, true, {"[0:0:0:0:0:FFFF:A00:1]:5989"},
         {"10.0.0.9", "10.0.0.1:5989", false, false}, R::Quarantined},
        {"trusted, not quarantined", toolkit, true, {"10.0.0.9"}, true, {"10.0.0.2"},
         {"10.0.0.9", "10.0.0.1:5989", false, false}, R::Trusted},
        {"legacy: the trusted clients are not applied", legacy, true, {}, false, {},
         {"10.0.0.9", "10.0.0.1:5989", false, false}, R::TrustedClientsUnapplied},
        {"legacy: no exemption of a point-to-point link", legacy, false, {}, true, {"10.0.0.1"},
         {"10.0.0.9", "10.0.0.1:5989", true, false}, R::Quarantined},
        {"legacy: loop-back, local filtering off", legacy, false, {}, false, {"127.0.0.1"},
         {"127.0.0.1", "127.0.0.1:5989", false, true}, R::LoopbackUnfiltered},
        {"legacy: loop-back quarantined", legacy, true, {}, true, {"127.0.0.1"},
         {"127.0.0.1", "127.0.0.1:5989", false, true}, R::Quarantined},
        {"legacy: loop-back, local filtering on", legacy, true, {}, true, {},
         {"127.0.0.1", "127.0.0.1:5989", false, true}, R::TrustedClientsUnapplied},
    };
    for (const auto& c : cases) {
        const ClientAdmission::Proposed filters(c.client, list(c.trusted), c.local, list(c.quarantined));
        const R got = ClientAdmission::decide(c.rules, filters, c.connection);
        EXPECT_STREQ(name(c.expected), name(got)) << c.name;
        EXPECT_EQ(c.expected != R::NotTrusted && c.expected != R::Quarantined, ClientAdmission::admits(got))
            << c.name;
    }
}

// Each step made on a copy of the filters in force, then on the filters
// themselves: the copy holds what the filters then hold.
TEST(ClientAdmission, AChangeNotMadeLeavesTheListsTheFiltersThemselvesLeave)
{
    IPFiltering& trusted = *IPFiltering::getInstance();
    LocalIPFiltering& local = *LocalIPFiltering::getInstance();
    const struct {
        const char* name;
        std::function<void(ClientAdmission::Proposed&)> onCopy;
        std::function<void()> onFilter;
    } steps[] = {
        {"trust an IPv6 address", [](ClientAdmission::Proposed& p) { p.trust("fe80::1"); },
         [&] { trusted.addTrustedClient("fe80::1"); }},
        {"trust an IPv4 address", [](ClientAdmission::Proposed& p) { p.trust("10.0.0.9"); },
         [&] { trusted.addTrustedClient("10.0.0.9"); }},
        {"trust it again", [](ClientAdmission::Proposed& p) { p.trust("10.0.0.9"); },
         [&] { trusted.addTrustedClient("10.0.0.9"); }},
        {"distrust in another notation", [](ClientAdmission::Proposed& p) { p.distrust("FE80:0:0:0:0:0:0:1"); },
         [&] { trusted.deleteTrustedClient("FE80:0:0:0:0:0:0:1"); }},
        {"distrust one not listed", [](ClientAdmission::Proposed& p) { p.distrust("10.0.0.7"); },
         [&] { trusted.deleteTrustedClient("10.0.0.7"); }},
        {"quarantine an endpoint", [](ClientAdmission::Proposed& p) { p.quarantine("[fe80::2]:5989"); },
         [&] { local.quarantine("[fe80::2]:5989"); }},
        {"quarantine an address", [](ClientAdmission::Proposed& p) { p.quarantine("127.0.0.1"); },
         [&] { local.quarantine("127.0.0.1"); }},
        {"quarantine a covered endpoint", [](ClientAdmission::Proposed& p) { p.quarantine("127.0.0.1:5988"); },
         [&] { local.quarantine("127.0.0.1:5988"); }},
        {"release in another notation", [](ClientAdmission::Proposed& p) { p.release("[FE80:0:0:0:0:0:0:2]:5989"); },
         [&] { local.releaseFromQuarantine("[FE80:0:0:0:0:0:0:2]:5989"); }},
        {"switch both on",
         [](ClientAdmission::Proposed& p) {
             p.setClientFiltering(true);
             p.setLocalFiltering(true);
         },
         [&] {
             trusted.enableFiltering(true);
             local.enableLocalIPFiltering(true);
         }},
    };
    for (const auto& s : steps) {
        ClientAdmission::Proposed copy = ClientAdmission::Proposed::inForce();
        s.onCopy(copy);
        s.onFilter();
        const ClientAdmission::Proposed now = ClientAdmission::Proposed::inForce();
        EXPECT_EQ(text(now.trusted()), text(copy.trusted())) << s.name;
        EXPECT_EQ(text(now.quarantined()), text(copy.quarantined())) << s.name;
        EXPECT_EQ(now.clientFiltering(), copy.clientFiltering()) << s.name;
        EXPECT_EQ(now.localFiltering(), copy.localFiltering()) << s.name;
    }
    // The filters in force decide as their copy does.
    const ClientAdmission::Connection loopback{"127.0.0.1", "127.0.0.1:5989", false, true};
    const ClientAdmission::Connection trustedClient{"10.0.0.9", "10.0.0.1:5989", false, false};
    const ClientAdmission::Rules toolkit{true, true};
    EXPECT_STREQ("NotTrusted", name(ClientAdmission::decide(toolkit, ClientAdmission::InForce(), loopback)));
    EXPECT_STREQ("Trusted", name(ClientAdmission::decide(toolkit, ClientAdmission::InForce(), trustedClient)));
    trusted.addTrustedClient("127.0.0.1");
    EXPECT_STREQ("Quarantined", name(ClientAdmission::decide(toolkit, ClientAdmission::InForce(), loopback)));
    EXPECT_STREQ("Quarantined",
                 name(ClientAdmission::decide(toolkit, ClientAdmission::Proposed::inForce(), loopback)));

    // A start is told when no client gets in; not while one is trusted, nor
    // under rules without a trusted-client list.
    EXPECT_EQ("", iptest::str(ClientAdmission::startWarning(toolkit)));
    trusted.deleteTrustedClient("127.0.0.1");
    trusted.deleteTrustedClient("10.0.0.9");
    EXPECT_EQ("IP filtering lets no client in: EnableIPFiltering and EnableLocalIPFiltering are on and "
              "IPFilterDatabase.xml lists no trusted client, so every connection but one over a point-to-point "
              "link is refused, over the loop-back interface too. To let clients in again, set EnableIPFiltering "
              "and EnableLocalIPFiltering to false in " +
                  (*g_base / "settings/QUMO_settings.xml") + " and start the server again.",
              iptest::str(ClientAdmission::startWarning(toolkit)));
    EXPECT_EQ("", iptest::str(ClientAdmission::startWarning(ClientAdmission::Rules{false, false})));
    local.enableLocalIPFiltering(false);
    EXPECT_EQ("", iptest::str(ClientAdmission::startWarning(toolkit)));
}

}  // namespace
