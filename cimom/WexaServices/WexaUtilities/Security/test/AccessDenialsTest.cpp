// The refused authorizations on a clock of the test's own: each a trace
// line naming the account, the client and the resource, escaped; summed
// over the interval per account (any case) across every address, with
// how many resources and the first, and per address across every
// account, the eight with the most and the rest in one line, an empty
// name and an unknown client as names of their own; the server's
// refusals named with the client of the request the thread serves; and
// what a listing leaves out traced as such and summed nowhere.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AccessDenials.h"
#include "ISecurityToken.h"
#include "SecurityChangeLog.h"
#include "SecurityTestLog.h"

namespace {

sectest::RecordingLog* securityLog()
{
    return sectest::recordedSecurityLog();
}

std::vector<std::string> texts(const std::vector<WXNString>& lines)
{
    std::vector<std::string> out;
    for (const WXNString& line : lines)
        out.push_back(std::string(line.data(), line.length()));
    return out;
}

class Token : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return "token"; }
};

TEST(WxnAccessDenials, RefusalsAreTracedOneByOneAndSummedPerAccountAndPerAddress)
{
    sectest::RecordingLog* security = securityLog();
    SecuritySums::TimePoint now;
    AccessDenials denials([&now] { return now; });
    denials.refused("mona", "10.0.0.1", "class", "root/vantor/qumo:QUMO_Repository");
    EXPECT_EQ((std::vector<std::string>{"QUMO|4|Access denied to user \"mona\" from client 10.0.0.1: class "
                                        "root/vantor/qumo:QUMO_Repository"}),
              security->take())
        << "a refusal is summed, one by one only in a trace";
    denials.refused("Mona", "10.0.0.1", "class", "root/vantor/qumo:qumo_repository");
    denials.refused("mona", "10.0.0.2", "method", "root/vantor/qumo:QumoConfig.addUser");
    denials.refused("mona", "10.0.0.2", "class", "root/vantor/qumo:QUMO_Repository");
    denials.refused("bob", "10.0.0.1", "method", "root/vantor/qumo:QumoConfig.addUser");
    denials.refused("bob", "10.0.0.1", "method", "root/vantor/qumo:QumoConfig.addUser");
    denials.refused("", "", "class", "root/cimv2:CIM_Nothing");
    denials.refused("eve\n", "10.0.0.3", "method", "root/x:A.b\nforged");
    const std::vector<std::string> traced = security->take();
    ASSERT_EQ(7u, traced.size());
    // An empty name, an unknown client; names and resources escaped.
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|4|Access denied to no user name from client unknown: class root/cimv2:CIM_Nothing",
                  "QUMO|4|Access denied to user \"eve\\x0a\" from client 10.0.0.3: method root/x:A.b\\x0aforged"}),
              std::vector<std::string>(traced.begin() + 5, traced.end()));
    for (int i = 1; i <= 8; ++i)
        denials.refused(("user-" + std::to_string(i)).c_str(), "10.0.0.9", "class", "root/x:B");
    EXPECT_EQ(8u, security->take().size());
    now += std::chrono::milliseconds(9999);
    EXPECT_TRUE(denials.takeSummary().empty()) << "nothing before the interval ends";
    now += std::chrono::milliseconds(1);
    EXPECT_EQ((std::vector<std::string>{
                  "Access denied in 10 s for user \"mona\": 4 refusals of 2 resources (the first: class "
                  "root/vantor/qumo:QUMO_Repository), from 2 clients",
                  "Access denied in 10 s for user \"bob\": 2 refusals of 1 resource (the first: method "
                  "root/vantor/qumo:QumoConfig.addUser), from 1 client",
                  // Equal counts by name; an empty one is a name of its own.
                  "Access denied in 10 s for no user name: 1 refusal of 1 resource (the first: class "
                  "root/cimv2:CIM_Nothing), from 1 client",
                  "Access denied in 10 s for user \"eve\\x0a\": 1 refusal of 1 resource (the first: method "
                  "root/x:A.b\\x0aforged), from 1 client",
                  "Access denied in 10 s for user \"user-1\": 1 refusal of 1 resource (the first: class root/x:B), "
                  "from 1 client",
                  "Access denied in 10 s for user \"user-2\": 1 refusal of 1 resource (the first: class root/x:B), "
                  "from 1 client",
                  "Access denied in 10 s for user \"user-3\": 1 refusal of 1 resource (the first: class root/x:B), "
                  "from 1 client",
                  "Access denied in 10 s for user \"user-4\": 1 refusal of 1 resource (the first: class root/x:B), "
                  "from 1 client",
                  "Access denied in 10 s for 4 other users: 4 refusals",
                  "Access denied in 10 s from client 10.0.0.9: 8 refusals, for 8 users",
                  "Access denied in 10 s from client 10.0.0.1: 4 refusals, for 2 users",
                  "Access denied in 10 s from client 10.0.0.2: 2 refusals, for 1 user",
                  "Access denied in 10 s from client 10.0.0.3: 1 refusal, for 1 user",
                  "Access denied in 10 s from client unknown: 1 refusal, for 1 user"}),
              texts(AccessDenials::lines(denials.takeSummary())));
    EXPECT_TRUE(denials.takeSummary(true).empty()) << "taken once";
    EXPECT_EQ(std::vector<std::string>(), security->take()) << "the sums of a test have no writer";

    // A new interval begins with the next refusal.
    now += std::chrono::seconds(30);
    denials.refused("mona", "10.0.0.1", "class", "root/x:B");
    now += std::chrono::seconds(12);
    EXPECT_EQ((std::vector<std::string>{
                  "Access denied in 12 s for user \"mona\": 1 refusal of 1 resource (the first: class root/x:B), "
                  "from 1 client",
                  "Access denied in 12 s from client 10.0.0.1: 1 refusal, for 1 user"}),
              texts(AccessDenials::lines(denials.takeSummary())));
}

// Under a Listing, on its thread and while it is open (scopes nest), a
// refusal leaves an object out of a listing: a trace line saying so, no
// sum; another thread's refusal meanwhile is summed.
TEST(WxnAccessDenials, WhatAListingLeavesOutIsTracedAndSummedNowhere)
{
    sectest::RecordingLog* security = securityLog();
    security->take();
    SecuritySums::TimePoint now;
    AccessDenials denials([&now] { return now; });
    {
        const AccessDenials::Listing listing;
        denials.refused("mona", "10.0.0.1", "class", "interop:CIM_ManagedElement");
        {
            const AccessDenials::Listing inner;
            denials.refused("mona", "10.0.0.1", "class", "interop:CIM_Dependency");
        }
        denials.refused("mona", "10.0.0.1", "class", "interop:CIM_Component");
        std::thread([&] { denials.refused("mona", "10.0.0.2", "class", "interop:CIM_System"); }).join();
    }
    denials.refused("mona", "10.0.0.1", "class", "interop:QUMO_ObjectManager");
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|4|Left out of a listing for user \"mona\" from client 10.0.0.1: class "
                  "interop:CIM_ManagedElement",
                  "QUMO|4|Left out of a listing for user \"mona\" from client 10.0.0.1: class interop:CIM_Dependency",
                  "QUMO|4|Left out of a listing for user \"mona\" from client 10.0.0.1: class interop:CIM_Component",
                  "QUMO|4|Access denied to user \"mona\" from client 10.0.0.2: class interop:CIM_System",
                  "QUMO|4|Access denied to user \"mona\" from client 10.0.0.1: class interop:QUMO_ObjectManager"}),
              security->take());
    now += std::chrono::seconds(10);
    EXPECT_EQ((std::vector<std::string>{
                  "Access denied in 10 s for user \"mona\": 2 refusals of 2 resources (the first: class "
                  "interop:CIM_System), from 2 clients",
                  "Access denied in 10 s from client 10.0.0.1: 1 refusal, for 1 user",
                  "Access denied in 10 s from client 10.0.0.2: 1 refusal, for 1 user"}),
              texts(AccessDenials::lines(denials.takeSummary())));
}

// The server's refusals: the client is the change origin's in force (a
// provider call's, a page's), else, without an authentication on this
// thread that gave the token, unknown.
TEST(WxnAccessDenials, TheServersRefusalNamesTheClientOfTheRequestThisThreadServes)
{
    sectest::RecordingLog* security = securityLog();
    AccessDenials& server = AccessDenials::instance();
    server.takeSummary(true);
    Token token;
    {
        SecurityChangeLog::Origin origin("192.0.2.7", "mona");
        AccessDenials::refusedTo("mona", token, "class", "root/x:A");
    }
    AccessDenials::refusedTo("mona", token, "class", "root/x:A");
    EXPECT_EQ((std::vector<std::string>{
                  "QUMO|4|Access denied to user \"mona\" from client 192.0.2.7: class root/x:A",
                  "QUMO|4|Access denied to user \"mona\" from client unknown: class root/x:A"}),
              security->take());
    const std::vector<std::string> lines = texts(AccessDenials::lines(server.takeSummary(true)));
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(" for user \"mona\": 2 refusals of 1 resource (the first: class root/x:A), from 2 clients",
              lines[0].substr(lines[0].find(" s ") + 2));
}

}  // namespace
