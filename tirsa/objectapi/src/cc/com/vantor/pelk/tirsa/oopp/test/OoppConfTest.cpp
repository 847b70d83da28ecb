// The out-of-process settings: their keys, defaults, the level at which a
// setting wins, and what counts as true.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/oopp/conf/SessionConfig.h"
#include "support/LogCapture.h"

namespace {

namespace oopp = com::vantor::pelk::tirsa::oopp;
using com::vantor::pelk::bexl::io::Properties;
using oopp::conf::SessionConfig;

const std::string S = "com.vantor.pelk.tirsa.api.Session";

// Every answer of the reader in one line, so that a table row checks all.
std::string answers(const SessionConfig& c)
{
    // One read after the other: the readers log, and the log's order counts.
    std::string text = "path=" + c.getOoppConfigPath();
    text += " prg=" + c.getPrgDir();
    text += std::string(" restart=") + (c.isAutoRestartEnabled() ? "1" : "0");
    text += std::string(" trans=") + (c.isTransactionEnabled() ? "1" : "0");
    text += std::string(" out=") + (c.isOutgoingRequestsEnabled() ? "1" : "0");
    text += std::string(" native=") + (c.isNativeProvider() ? "1" : "0");
    return text;
}

TEST(OoppConf, KeysAndNamespaceNames)
{
    EXPECT_STREQ("oopp.config.path", SessionConfig::TAG_OOPP_CONFIG_PATH);
    EXPECT_STREQ("oopp.config.prg_dir", SessionConfig::TAG_OOPP_CONFIG_PRG_DIR);
    EXPECT_STREQ("oopp.provider.auto_restart.enable", SessionConfig::TAG_OOPP_PROVIDER_RESTART_ENABLE);
    EXPECT_STREQ("oopp.transaction.enable", SessionConfig::TAG_OOPP_TRANSACTION_ENABLE);
    EXPECT_STREQ("oopp.request.outgoing.enable", SessionConfig::TAG_OOPP_OUTGOING_REQUESTS_ENABLE);
    EXPECT_STREQ("oopp.native.provider", SessionConfig::TAG_OOPP_NATIVE_PROVIDER);
    EXPECT_STREQ("SessionConfig", SessionConfig::CLASS_NAME);
    EXPECT_STREQ("com.vantor.pelk.tirsa.oopp", oopp::NAMESPACE_NAME);
    EXPECT_STREQ("com.vantor.pelk.tirsa.oopp.conf", oopp::conf::NAMESPACE_NAME);
    EXPECT_STREQ("com.vantor.pelk.tirsa.oopp.provider", oopp::provider::NAMESPACE_NAME);
}

TEST(OoppConf, NothingSetGivesEmptyTextsAndFalse)
{
    Properties none;
    // Unrelated settings of the same instance change nothing.
    none.setProperty("inst1/" + S + ".providers", "disk");
    none.setProperty("inst1/" + S + ".provider.disk.resource", "Disk");
    for (const char* id : {"inst1", "inst1:disk", "other:x"}) {
        SCOPED_TRACE(id);
        const SessionConfig c(none, id);
        EXPECT_EQ("path= prg= restart=0 trans=0 out=0 native=0", answers(c));
    }
    // The inherited readers still answer.
    const SessionConfig c(none, "inst1");
    EXPECT_EQ("disk", c.getProviderId());
    EXPECT_EQ("Disk", c.getResource());
}

// For instance inst1 and provider disk, each of the eight forms of a key
// alone, then over all weaker ones: the strongest set wins, for every key.
TEST(OoppConf, EachLevelOverridesTheWeakerOnes)
{
    const std::vector<std::string> forms = {
        "*/" + S + ".",
        "/" + S + ".",
        "inst1/" + S + ".",
        "*/" + S + ".provider.disk.",
        "/" + S + ".provider.disk.",
        "inst1/" + S + ".provider.disk.",
        S + ".",
        S + ".provider.disk.",
    };
    for (const char* id : {"inst1:disk", "inst1"}) {
        for (std::size_t strongest = 0; strongest < forms.size(); ++strongest) {
            SCOPED_TRACE(std::string(id) + " " + forms[strongest]);
            // Other instances and providers, which never count.
            Properties p;
            p.setProperty("inst1/" + S + ".providers", "disk tape");
            for (const std::string& foreign : {"inst2/" + S + ".", "inst1/" + S + ".provider.tape.",
                                               S + ".provider.tape.", "*/" + S + ".provider.tape."}) {
                p.setProperty(foreign + "oopp.config.path", "foreign");
                p.setProperty(foreign + "oopp.transaction.enable", "true");
            }
            Properties alone(p);
            for (std::size_t i = 0; i <= strongest; ++i) {
                const std::string v = "L" + std::to_string(i);
                const std::string flag = i == strongest ? "true" : "false";
                p.setProperty(forms[i] + "oopp.config.path", v + "/config");
                p.setProperty(forms[i] + "oopp.config.prg_dir", v + "/prg");
                for (const char* key : {"oopp.provider.auto_restart.enable", "oopp.transaction.enable",
                                        "oopp.request.outgoing.enable", "oopp.native.provider"})
                    p.setProperty(forms[i] + key, flag);
            }
            const std::string L = "L" + std::to_string(strongest);
            const std::string expected =
                "path=" + L + "/config prg=" + L + "/prg restart=1 trans=1 out=1 native=1";
            EXPECT_EQ(expected, answers(SessionConfig(p, id)));
            alone.setProperty(forms[strongest] + "oopp.config.path", "only");
            alone.setProperty(forms[strongest] + "oopp.native.provider", "true");
            EXPECT_EQ("path=only prg= restart=0 trans=0 out=0 native=1", answers(SessionConfig(alone, id)));
        }
    }
    // The example of the provider level over the instance level, and the
    // prefix-free forms over both.
    Properties p;
    p.setProperty("inst1/" + S + ".oopp.transaction.enable", "false");
    p.setProperty("inst1/" + S + ".provider.disk.oopp.transaction.enable", "true");
    EXPECT_TRUE(SessionConfig(p, "inst1:disk").isTransactionEnabled());
    EXPECT_FALSE(SessionConfig(p, "inst1:tape").isTransactionEnabled());
    p.setProperty(S + ".oopp.transaction.enable", "false");
    EXPECT_FALSE(SessionConfig(p, "inst1:disk").isTransactionEnabled());
    p.setProperty(S + ".provider.disk.oopp.transaction.enable", "true");
    EXPECT_TRUE(SessionConfig(p, "inst1:disk").isTransactionEnabled());
}

TEST(OoppConf, TrueOnlyForTheWordTrueAndTextsAsStored)
{
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    const struct {
        const char* value;
        bool expected;
        bool warned;  // neither word: one warning per key
    } words[] = {
        {"true", true, false},  {"  true", true, false}, {"\ttrue ", true, false}, {"True", false, true},
        {"TRUE", false, true},  {"yes", false, true},    {"1", false, true},        {"on", false, true},
        {"false", false, false}, {"", false, false},     {"truest", false, true},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(std::string("\"") + w.value + "\"");
        Properties p;
        for (const char* key : {"oopp.provider.auto_restart.enable", "oopp.transaction.enable",
                                "oopp.request.outgoing.enable", "oopp.native.provider"})
            p.setProperty("inst1/" + S + "." + key, w.value);
        const std::string b = w.expected ? "1" : "0";
        EXPECT_EQ("path= prg= restart=" + b + " trans=" + b + " out=" + b + " native=" + b,
                  answers(SessionConfig(p, "inst1:disk")));
        std::vector<std::string> expected;
        if (w.warned) {
            for (const char* key : {"oopp.provider.auto_restart.enable", "oopp.transaction.enable",
                                    "oopp.request.outgoing.enable", "oopp.native.provider"})
                expected.push_back(std::string("WARNING : Session setting ") + key + " is not true or false: \"" +
                                   w.value + "\"; read as false");
        }
        EXPECT_EQ(expected, log.lines("WARNING"));
    }

    // Texts come back exactly: a trailing "/" stays, blanks stay.
    Properties p;
    p.setProperty("inst1/" + S + ".oopp.config.prg_dir", "/opt/prg/");
    p.setProperty("inst1/" + S + ".oopp.config.path", " /etc/qumo/qumo.conf ");
    const SessionConfig c(p, "inst1:disk");
    EXPECT_EQ("/opt/prg/", c.getPrgDir());
    EXPECT_EQ(" /etc/qumo/qumo.conf ", c.getOoppConfigPath());
}

}  // namespace
