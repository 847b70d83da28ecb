// Session settings: which level of key wins, the defaults, unreadable
// values, lists and full keys; and the grammars of session identifiers and
// class paths.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "support/ExpectFailure.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using com::vantor::pelk::bexl::io::Properties;
using api::MetaSession;
using api::SessionConfig;
using tirsatest::expectFailure;

const std::string S = "com.vantor.pelk.tirsa.api.Session.";

tirsatest::Failure invalid(const std::string& what)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
            "Invalid parameter '" + what + "'."};
}

tirsatest::Failure missing(const std::string& what)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
            "Missing tag or empty value for parameter '" + what + "'."};
}

Properties settings(const std::vector<std::pair<std::string, std::string>>& entries)
{
    Properties p;
    for (const auto& e : entries)
        p.setProperty(e.first, e.second);
    return p;
}

// Reaches the protected readers.
class Reader : public SessionConfig {
public:
    using SessionConfig::SessionConfig;
    using SessionConfig::bool_prop;
    using SessionConfig::oop_provider_key;
    using SessionConfig::provider_key;
    using SessionConfig::session_key;
    using SessionConfig::sin64_prop;
    using SessionConfig::unsigned_prop;
};

TEST(SessionConfigTest, TheProviderComesFromTheIdentifierTheInstanceListOrTheDefault)
{
    const Properties listed = settings({{"i1/" + S + "providers", " p2 p3"}});
    EXPECT_EQ("p2", SessionConfig(listed, "i1").getProviderId());
    EXPECT_EQ("i1", SessionConfig(listed, "i1").getInstanceId());
    EXPECT_EQ("p1", SessionConfig(listed, "i1:p1").getProviderId());
    EXPECT_EQ("default", SessionConfig(Properties(), "i1").getProviderId());
    // A blank list names no provider.
    EXPECT_EQ("default", SessionConfig(settings({{"i1/" + S + "providers", "  "}}), "i1")
                             .getProviderId());
    // Another instance's list is not this instance's.
    EXPECT_EQ("default", SessionConfig(listed, "i2").getProviderId());
}

TEST(SessionConfigTest, EachLevelOverridesTheWeakerOnes)
{
    // Weakest first, for instance i1 and provider p1.
    const std::vector<std::string> levels = {
        "*/" + S + "entry",           "/" + S + "entry",           "i1/" + S + "entry",
        "*/" + S + "provider.p1.entry", "/" + S + "provider.p1.entry",
        "i1/" + S + "provider.p1.entry", S + "entry",                 S + "provider.p1.entry",
    };
    for (std::size_t strongest = 0; strongest < levels.size(); ++strongest) {
        SCOPED_TRACE(levels[strongest]);
        // Every weaker level set, and keys of other instances and providers
        // that must be ignored.
        Properties p = settings({{"i2/" + S + "provider.p1.entry", "other instance"},
                                 {"i1/" + S + "provider.p2.entry", "other provider"},
                                 {S + "provider.p2.entry", "other provider"}});
        for (std::size_t i = 0; i <= strongest; ++i)
            p.setProperty(levels[i], "L" + std::to_string(i));
        EXPECT_EQ("L" + std::to_string(strongest), SessionConfig(p, "i1:p1").getEntry());
        // The strongest alone wins too.
        EXPECT_EQ("only", SessionConfig(settings({{levels[strongest], "only"}}), "i1:p1")
                              .getEntry());
    }
}

TEST(SessionConfigTest, TypedReadersAndTheirDefaults)
{
    const SessionConfig none(Properties(), "i1:p1");
    EXPECT_TRUE(none.isIndicationsEnabled());
    EXPECT_TRUE(none.isIndicationFilteringEnabled());
    EXPECT_FALSE(none.isAsyncCollection());
    EXPECT_FALSE(none.isOoppEnabled());
    EXPECT_FALSE(none.isOoppProcess());
    EXPECT_FALSE(none.isOopProviderId());
    EXPECT_EQ(0u, none.getThreadPoolMax());
    for (const std::string& s :
         {none.getEntry(), none.getResource(), none.getOopProviderId(),
          none.getOoppProcessProviderId(), none.getOoppProcessParentId(),
          none.getOoppProcessPeerPortId()})
        EXPECT_EQ("", s);

    for (const std::string& key :
         {"*/" + S + "indications.enable", "i1/" + S + "provider.p1.indications.enable",
          S + "indications.enable"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(SessionConfig(settings({{key, "false"}}), "i1:p1").isIndicationsEnabled());
    }

    const SessionConfig set(
        settings({{S + "provider.p1.oopp.process", "true"},
                  {S + "oopp.process.provider_id", "pp"},
                  {S + "oopp.process.parent_id", "parent"},
                  {S + "oopp.process.peer_port_id", "port"},
                  {S + "oopp.provider", "q"},
                  {S + "oopp.enable", " true"},
                  {S + "resource", "Lib"},
                  {S + "indications.filter.enable", "false"}}),
        "i1:p1");
    EXPECT_TRUE(set.isOoppProcess());
    EXPECT_TRUE(set.isOoppEnabled());
    EXPECT_FALSE(set.isIndicationFilteringEnabled());
    EXPECT_EQ("pp", set.getOoppProcessProviderId());
    EXPECT_EQ("parent", set.getOoppProcessParentId());
    EXPECT_EQ("port", set.getOoppProcessPeerPortId());
    EXPECT_EQ("q", set.getOopProviderId());
    EXPECT_EQ("Lib", set.getResource());
}

TEST(SessionConfigTest, ThePoolHasThreadsOnlyForAsynchronousCollection)
{
    const struct {
        const char* async;
        const char* max;
        uint32_t expected;
    } cases[] = {
        {nullptr, "8", 0}, {"false", "8", 0}, {"true", "8", 8}, {"TRUE", "3", 0},
        {"true", "0", 1},  {"true", nullptr, 1}, {"true", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.async ? c.async : "-") + "/" + (c.max ? c.max : "-"));
        Properties p;
        if (c.async)
            p.setProperty(S + "async_collection", c.async);
        if (c.max)
            p.setProperty(S + "thread.pool.max", c.max);
        EXPECT_EQ(c.expected, SessionConfig(p, "i1:p1").getThreadPoolMax());
    }
}

TEST(SessionConfigTest, AnUnreadableValueGivesTheDefaultAndOneWarning)
{
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    const struct {
        const char* value;
        bool unsignedOk;
        uint32_t unsignedValue;
        bool signedOk;
        int64_t signedValue;
    } numbers[] = {
        {"12", true, 12, true, 12},
        {" 12 ", true, 12, true, 12},
        {"4294967295", true, 4294967295u, true, 4294967295},
        {"4294967296", false, 7, true, 4294967296},
        {"-1", false, 7, true, -1},
        {"-9223372036854775808", false, 7, true, INT64_MIN},
        {"9223372036854775807", false, 7, true, INT64_MAX},
        {"9223372036854775808", false, 7, false, -7},
        {"8x", false, 7, false, -7},
        {"0x10", false, 7, false, -7},
        {"+1", false, 7, false, -7},
        {"-", false, 7, false, -7},
        {"1 2", false, 7, false, -7},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.value);
        const Reader r(settings({{S + "n", n.value}}), "i1:p1");
        EXPECT_EQ(n.unsignedValue, r.unsigned_prop("n", 7));
        EXPECT_EQ(n.unsignedOk ? 0u : 1u, log.lines("WARNING").size());
        EXPECT_EQ(n.signedValue, r.sin64_prop("n", -7));
        EXPECT_EQ(n.signedOk ? 0u : 1u, log.lines("WARNING").size());
    }

    const Reader yes(settings({{S + "indications.enable", "yes"}}), "i1:p1");
    EXPECT_FALSE(yes.isIndicationsEnabled());
    EXPECT_FALSE(yes.bool_prop("indications.enable", false));
    const std::vector<std::string> warned = log.lines("WARNING");
    ASSERT_EQ(2u, warned.size());
    EXPECT_EQ("WARNING : Session setting indications.enable is not true or false: \"yes\"; "
              "read as false",
              warned[0]);

    const Reader controls(settings({{S + "oopp.enable", "tr\nue\"\\"}}), "i1:p1");
    EXPECT_FALSE(controls.isOoppEnabled());
    EXPECT_EQ(std::vector<std::string>{"WARNING : Session setting oopp.enable is not true or "
                                       "false: \"tr\\x0Aue\\x22\\x5C\"; read as false"},
              log.lines("WARNING"));

    const Reader bad(settings({{S + "async_collection", "true"}, {S + "thread.pool.max", "8x"}}),
                     "i1:p1");
    EXPECT_EQ(1u, bad.getThreadPoolMax());
    EXPECT_EQ(std::vector<std::string>{"WARNING : Session setting thread.pool.max is not an "
                                       "unsigned decimal number: \"8x\"; the default applies"},
              log.lines("WARNING"));
}

// Only the word "true", after any leading blanks, is true; every other
// text is false, also for a key whose default is true.
TEST(SessionConfigTest, ABooleanIsTrueOnlyForTheWordTrue)
{
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    const struct {
        const char* value;  // null: absent
        bool defaultFalse;  // the result for a key whose default is false
        bool defaultTrue;   // and for one whose default is true
        bool warned;
    } cases[] = {
        {nullptr, false, true, false}, {"", false, true, false},     {"true", true, true, false},
        {" \ttrue", true, true, false}, {"true ", true, true, false}, {"true later", true, true, false},
        {"false", false, false, false}, {"  false", false, false, false}, {"True", false, false, true},
        {"TRUE", false, false, true},   {"yes", false, false, true},   {"1", false, false, true},
        {"on", false, false, true},     {"truely", false, false, true}, {"   ", false, false, true},
        {"FALSE", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : std::string("absent"));
        Properties p;
        if (c.value) {
            p.setProperty(S + "oopp.enable", c.value);
            p.setProperty(S + "indications.enable", c.value);
        }
        const SessionConfig r(p, "i1:p1");
        EXPECT_EQ(c.defaultFalse, r.isOoppEnabled());
        EXPECT_EQ(c.defaultTrue, r.isIndicationsEnabled());
        EXPECT_EQ(c.warned ? 2u : 0u, log.lines("WARNING").size());
    }
}

TEST(SessionConfigTest, ListsKeepTheirWordsInOrderAndNoEmptyOne)
{
    const SessionConfig c(settings({{S + "providers", "  a\tb  c "},
                                    {S + "oopp.providers", "p1x P1 p1"}}),
                          "i1:p1");
    std::vector<std::string> got{"kept"};
    c.getProviderIds(got);
    EXPECT_EQ((std::vector<std::string>{"kept", "a", "b", "c"}), got);
    got.clear();
    c.getOopProviderIds(got);
    EXPECT_EQ((std::vector<std::string>{"p1x", "P1", "p1"}), got);
    EXPECT_TRUE(c.isOopProviderId());

    const SessionConfig other(settings({{S + "oopp.providers", "p1x P1"}, {S + "providers", " "}}),
                              "i1:p1");
    EXPECT_FALSE(other.isOopProviderId());
    got.clear();
    other.getProviderIds(got);
    EXPECT_TRUE(got.empty());
    SessionConfig(Properties(), "i1:p1").getOopProviderIds(got);
    EXPECT_TRUE(got.empty());
}

TEST(SessionConfigTest, FullKeysForTheInstanceAndProvider)
{
    const Reader c(settings({{S + "oopp.provider", "q"}}), "i1:p1");
    EXPECT_EQ("i1/" + S + "providers", c.getProviderListKey());
    EXPECT_EQ("i1/" + S + "provider.p1.resource", c.getProviderResourceKey());
    EXPECT_EQ("i1/" + S + "provider.p1.entry", c.getProviderEntryKey());
    EXPECT_EQ("i1/" + S + "provider.p1.oopp.provider", c.getProviderOopProviderIdKey());
    EXPECT_EQ("i1/" + S + "provider.q.resource", c.getOopProviderResourceKey());
    EXPECT_EQ("i1/" + S + "provider.q.entry", c.getOopProviderEntryKey());
    EXPECT_EQ("/" + S, c.session_key(true));
    EXPECT_EQ(S, c.session_key(false));
    EXPECT_EQ(S + "provider.p1.", c.provider_key(false));
    EXPECT_EQ(S + "provider.q.", c.oop_provider_key(false));

    const SessionConfig host(settings({{S + "oopp.process", "true"}, {S + "oopp.provider", "q"}}),
                             "i1");
    EXPECT_EQ("i1/" + S + "provider.oopp_parent.resource", host.getOopProviderResourceKey());
    EXPECT_EQ("i1/" + S + "provider.oopp_parent.entry", host.getOopProviderEntryKey());
    EXPECT_EQ("i1/" + S + "provider.default.resource", host.getProviderResourceKey());
}

TEST(SessionConfigTest, AMalformedIdentifierOrAPrefixKeyFails)
{
    expectFailure([] { SessionConfig(Properties(), ""); }, missing("sessionId"));
    expectFailure([] { SessionConfig(Properties(), ":"); }, invalid(":"));
    expectFailure([] { SessionConfig(Properties(), "a:b:c"); }, invalid("b:c"));
    for (const std::string& key : {"i1/" + S, "*/" + S + "provider.p1.", S}) {
        SCOPED_TRACE(key);
        try {
            SessionConfig(settings({{key, "x"}}), "i1:p1");
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("empty key not allowed", e.what());
        }
    }
}

TEST(SessionIdTest, Decompose)
{
    const struct {
        const char* id;
        const char* providerIn;
        bool useDefault;
        bool valid;
        const char* inst;
        const char* prov;
    } cases[] = {
        {"i1:p1", "", true, true, "i1", "p1"},
        {"i1", "", true, true, "i1", "default"},
        {"i1", "kept", false, true, "i1", "kept"},
        {"i1", "", false, false, "i1", ""},
        {"i1:", "", true, true, "i1", "default"},
        {"i1:", "", false, false, "i1", ""},
        {":p1", "", false, true, "", "p1"},
        {"a:b:c", "", true, false, "a", "b:c"},
        {"", "x", true, false, "untouched", "x"},
        {":", "x", true, false, "untouched", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string inst = "untouched";
        std::string prov = c.providerIn;
        EXPECT_EQ(c.valid, MetaSession::decomposeSessionId(c.id, inst, prov, false, c.useDefault));
        EXPECT_EQ(c.inst, inst);
        EXPECT_EQ(c.prov, prov);
    }
    std::string inst;
    std::string prov;
    expectFailure([&] { MetaSession::decomposeSessionId("", inst, prov, true, true); },
                  missing("sessionId"));
    expectFailure([&] { MetaSession::decomposeSessionId(":", inst, prov, true, true); },
                  invalid(":"));
    expectFailure([&] { MetaSession::decomposeSessionId("a:b:c", inst, prov, true, true); },
                  invalid("b:c"));
    prov.clear();
    expectFailure([&] { MetaSession::decomposeSessionId("i1:", inst, prov, true, false); },
                  missing("providerId"));
    EXPECT_EQ(":", MetaSession::getSessionIdDelimiter());
    EXPECT_EQ("default", MetaSession::getProviderIdDefault());
}

TEST(SessionIdTest, Compose)
{
    const struct {
        const char* inst;
        const char* prov;
        bool useDefault;
        const char* composed;  // null: invalid
        const char* reported;  // the text of the failure
        bool missingPart;
    } cases[] = {
        {"i1", "p1", false, "i1:p1", nullptr, false},
        {"i1", ":p1", false, "i1:p1", nullptr, false},
        {"i1", ":p:1", false, "i1:p:1", nullptr, false},
        {"i1", "", true, "i1:default", nullptr, false},
        {"i1", "p:1", true, nullptr, "p:1", false},
        {"i1", ":", true, nullptr, ":", false},
        {"i1", "", false, nullptr, "providerId", true},
        {"", "p1", true, nullptr, "instanceId", true},
        {"a:b", "p1", true, nullptr, "a:b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.inst) + " + " + c.prov);
        std::string sid = "untouched";
        EXPECT_EQ(c.composed != nullptr,
                  MetaSession::composeSessionId(sid, c.inst, c.prov, false, c.useDefault));
        EXPECT_EQ(c.composed ? c.composed : "untouched", sid);
        if (c.reported) {
            expectFailure(
                [&] { MetaSession::composeSessionId(sid, c.inst, c.prov, true, c.useDefault); },
                c.missingPart ? missing(c.reported) : invalid(c.reported));
        }
    }
}

TEST(ClassPathTest, Compose)
{
    const struct {
        const char* cls;
        const char* ns;
        const char* host;
        bool http;
        const char* path;     // null: invalid
        const char* reported;
    } cases[] = {
        {"C", "root/n", "h", false, "//h/root/n:C", nullptr},
        {"C", "root/n", "h", true, "http://h/root/n:C", nullptr},
        {"C", "root/n", "", true, "root/n:C", nullptr},
        {"C", "", "", false, ":C", nullptr},
        {"", "", "", false, ":", nullptr},
        {"C:x", "root/n:", "h/", false, "//h//root/n::C:x", nullptr},
        {"", "root/n", "", false, nullptr, "root/n:"},
        {"C", "", "h", false, nullptr, "h/:C"},
        {"", "root/n", "h", false, nullptr, "h/root/n:"},
        {":C", "root/n", "", false, nullptr, ":C"},
        {"C", "/root", "", false, nullptr, "/root"},
        {"C", "root", ":h", false, nullptr, ":h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "|" + c.ns + "|" + c.host);
        std::string path = "old";
        EXPECT_EQ(c.path != nullptr,
                  MetaSession::composeClassPath(path, c.cls, c.ns, c.host, false, c.http));
        EXPECT_EQ(c.path ? c.path : "", path);
        if (c.reported)
            expectFailure(
                [&] { MetaSession::composeClassPath(path, c.cls, c.ns, c.host, true, c.http); },
                invalid(c.reported));
    }
}

TEST(ClassPathTest, Decompose)
{
    const struct {
        const char* path;
        bool valid;
        const char* cls;
        const char* ns;
        const char* host;
    } cases[] = {
        {"//h/root/n:C", true, "C", "root/n", "h"},
        {"http://h/root/n:C", true, "C", "root/n", "h"},
        {"https://h/root/n:C", true, "C", "root/n", "h"},
        {"root/n:C", true, "C", "root/n", ""},
        {"C", true, "C", "", ""},
        {":C", true, "C", "", ""},
        {"//h/C", false, "-", "-", "h"},
        {"//h", false, "-", "-", ""},
        {"/root/n:C", false, "-", "-", ""},
        {"root/n:", false, "", "root/n", ""},
        {"//h/:C", false, "C", "", "h"},
        {"http:", false, "-", "-", ""},
        {"", false, "-", "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string cls = "-";
        std::string ns = "-";
        std::string host = "-";
        EXPECT_EQ(c.valid, MetaSession::decomposeClassPath(c.path, cls, ns, host, false));
        EXPECT_EQ(c.cls, cls);
        EXPECT_EQ(c.ns, ns);
        EXPECT_EQ(c.host, host);
        std::string cls2;
        std::string ns2;
        EXPECT_EQ(c.valid, MetaSession::decomposeClassPath(c.path, cls2, ns2, false));
        if (!c.valid)
            expectFailure(
                [&] { MetaSession::decomposeClassPath(c.path, cls, ns, host, true); },
                invalid(c.path));
    }
}

}  // namespace
