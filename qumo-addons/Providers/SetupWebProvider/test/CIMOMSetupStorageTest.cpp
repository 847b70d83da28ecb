// The parts of the storage-system setup pages that need no server: the
// box rule, the posted boxes and their carried list, the carried-list
// reader, the confirmation messages, the apply stage's computation, the
// directory entry, and the first-account texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CIMOMI18N.h"
#include "CIMOMSetup.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "SetupSiteTestLog.h"

namespace {

::testing::Environment* const g_log = ::testing::AddGlobalTestEnvironment(new setuptest::ServerLog());

using qumo::CIMOMSetup;

WXNValSlist<WXNString> list(const std::vector<const char*>& items)
{
    WXNValSlist<WXNString> out;
    for (const char* i : items)
        out.append(i);
    return out;
}

std::vector<std::string> vec(const WXNValSlist<WXNString>& l)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; i < l.entries(); ++i)
        out.emplace_back(l.at(i).data(), l.at(i).length());
    return out;
}

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

TEST(CIMOMSetupStorage, BoxRuleLeavesOneRowToFill)
{
    const struct {
        uint64_t addresses;
        long boxes;
    } cases[] = {{0, 20}, {1, 20}, {19, 20}, {20, 25}, {24, 25}, {25, 30}, {29, 30}, {30, 35}, {101, 105}};
    for (const auto& c : cases)
        EXPECT_EQ(c.boxes, CIMOMSetup::_ipFilterBoxCount(c.addresses)) << c.addresses;
}

TEST(CIMOMSetupStorage, PostedBoxCount)
{
    const struct {
        const char* text;
        long count;
    } cases[] = {{"", 0}, {"20", 20}, {"-1", -1}, {"abc", 0}, {"7x", 7}, {" 5", 5}, {"+3", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(c.count, CIMOMSetup::_postedBoxCount(c.text)) << c.text;
}

TEST(CIMOMSetupStorage, PostedBoxesAndTheirCarriedList)
{
    const struct {
        const char* url;
        long count;
        std::vector<std::string> values;
        const char* carried;
    } cases[] = {
        // Index order, empty boxes left out, duplicates kept.
        {"/p?LOCALBOX_2=b&LOCALBOX_0=a&LOCALBOX_1=&LOCALBOX_3=a", 20, {"a", "b", "a"},
         "LOCALBOX_0=a,LOCALBOX_2=b,LOCALBOX_3=a,"},
        // Boxes at or past the count, other prefixes, and "01" are not boxes.
        {"/p?LOCALBOX_5=x&LOCALBOX_1=y&DOMAINBOX_0=z&LOCALBOX_01=w", 2, {"y"}, "LOCALBOX_1=y,"},
        // Any case of the name; the first of a name counts; decoded values.
        {"/p?localbox_0=%3Cb%3E&LOCALBOX_0=second&LOCALBOX%5F1=a%3Db", 5, {"<b>", "a=b"},
         "LOCALBOX_0=<b>,LOCALBOX_1=a=b,"},
        // An "&" in a box cuts it; an empty field ends the fields.
        {"/p?LOCALBOX_0=a&b&LOCALBOX_1=c&&LOCALBOX_2=d", 5, {"a", "c"}, "LOCALBOX_0=a,LOCALBOX_1=c,"},
        {"/p?LOCALBOX_0=a", 0, {}, ""},
        {"/p?LOCALBOX_0=a", -4, {}, ""},
        {"/p?LOCALBOX_0=a", 2147483647L, {"a"}, "LOCALBOX_0=a,"},
        {"/p", 20, {}, ""},
    };
    for (const auto& c : cases) {
        WXNValSlist<WXNString> values;
        WXNString carried("");
        CIMOMSetup::_readPostedBoxes(c.url, "LOCALBOX_", c.count, values, carried);
        EXPECT_EQ(c.values, vec(values)) << c.url;
        EXPECT_EQ(c.carried, str(carried)) << c.url;
    }
}

TEST(CIMOMSetupStorage, CarriedListReader)
{
    const struct {
        const char* content;
        const char* name;
        const char* before;
        bool found;
        const char* value;
    } cases[] = {
        {"LOCALBOX_0=10.0.0.1,LOCALBOX_1=10.0.0.2,", "LOCALBOX_1", "", true, "10.0.0.2"},
        {"LOCALBOX_0=a=b=c,", "localbox_0", "", true, "a=b=c"},
        {"LOCALBOX_0=a,LOCALBOX_0=b,", "LOCALBOX_0", "", true, "a"},
        {"LOCALBOX_0=a,,LOCALBOX_1=b,", "LOCALBOX_1", "", false, ""},
        {"LOCALBOX_0=a,", "LOCALBOX_9", "kept", true, "kept"},
        {"LOCALBOX_0=a,", "", "", false, ""},
        {"LOCALBOX_0,", "LOCALBOX_0", "old", false, ""},
        {"", "LOCALBOX_0", "", false, ""},
    };
    for (const auto& c : cases) {
        WXNString value(c.before);
        EXPECT_EQ(c.found, CIMOMSetup::_parseIPFilter(c.content, c.name, value)) << c.content << " " << c.name;
        EXPECT_EQ(c.value, str(value)) << c.content << " " << c.name;
    }
    // A box text with "," comes back only up to the comma.
    WXNValSlist<WXNString> values;
    WXNString carried("");
    CIMOMSetup::_readPostedBoxes("/p?LOCALBOX_0=a,b", "LOCALBOX_", 1, values, carried);
    WXNString value;
    EXPECT_TRUE(CIMOMSetup::_parseIPFilter(carried, "LOCALBOX_0", value));
    EXPECT_EQ("a", str(value));
}

// What the change does, then what the filter, on after it or once enabled,
// does to the client that posts it (the connection check's verdict): kept
// in for a reason of its own, kept in by the list, or cut off.
TEST(CIMOMSetupStorage, ConfirmationSaysWhatTheChangeDoesToTheClientThatPostsIt)
{
    typedef ClientAdmission::Reason R;
    const std::string ENABLE = "WARNING: You are about to enable IP Filtering which may cut off access from clients.";
    const std::string ALTER = "WARNING: You are about to alter the trusted client access list.";
    const std::string LATER = "WARNING: The trusted client changes will not take effect until IP Filtering is enabled.";
    const std::string NOW = " If you proceed, this client (me) ";
    const std::string ONCE = " Once filtering is enabled, this client (me) ";
    const std::string LISTED = "keeps its access: it is among the trusted clients.";
    const std::string CUT = "loses its access: it is not among the trusted clients, and its next connection is refused.";
    const std::string KEEPS = "keeps its access: ";
    const std::string LOOPBACK = "it connects over the loop-back interface, which the client IP filter does not "
                                 "restrict while local IP filtering is off.";
    const std::string EMPTY =
        "WARNING: Enabling IP Filtering with no trusted client keeps out every client that the filter restricts.";
    const struct {
        std::vector<const char*> postedLocal, currentLocal, postedDomain, currentDomain;
        bool postedState, currentState;
        R verdict;
        std::string message;
        bool noButton;
    } cases[] = {
        {{"b", "a"}, {"a", "b"}, {"c"}, {"c"}, true, true, R::NotTrusted, " No changes entered.", true},
        {{}, {}, {}, {}, false, false, R::NotTrusted, " No changes entered.", true},
        {{}, {}, {}, {}, true, false, R::NotTrusted, EMPTY + NOW + CUT, false},
        {{}, {}, {}, {}, true, false, R::LoopbackUnfiltered, EMPTY + NOW + KEEPS + LOOPBACK, false},
        {{}, {}, {}, {}, false, true, R::NotTrusted,
         "WARNING: You are about to disable IP Filtering. Any filters added will not restrict access "
         "until filtering is enabled.",
         false},
        {{"me"}, {}, {}, {}, true, false, R::Trusted, ENABLE + NOW + LISTED, false},
        {{"10.9.9.9"}, {}, {}, {}, true, false, R::NotTrusted, ENABLE + NOW + CUT, false},
        {{"10.9.9.9"}, {}, {}, {}, true, false, R::LoopbackUnfiltered, ENABLE + NOW + KEEPS + LOOPBACK, false},
        {{"10.9.9.9"}, {}, {}, {}, true, false, R::PointToPoint,
         ENABLE + NOW + KEEPS +
             "it is connected over a point-to-point link, which the client IP filter does not restrict.",
         false},
        {{"10.9.9.9"}, {}, {}, {}, true, false, R::TrustedClientsUnapplied,
         ENABLE + NOW + KEEPS + "the security manager in use applies no client IP filter.", false},
        {{"a"}, {"a"}, {}, {}, false, true, R::NotTrusted,
         "WARNING: You are about to disable IP Filtering which will allow unrestricted access to all "
         "storage systems.",
         false},
        {{"me"}, {"a"}, {}, {}, true, true, R::Trusted, ALTER + NOW + LISTED, false},
        {{"A"}, {"a"}, {}, {}, true, true, R::NotTrusted, ALTER + NOW + CUT, false},
        {{"me", "a"}, {"a"}, {}, {}, false, false, R::Trusted, LATER + ONCE + LISTED, false},
        {{"a"}, {"a", "a"}, {}, {}, false, false, R::NotTrusted, LATER + ONCE + CUT, false},
    };
    for (const auto& c : cases) {
        WXNString message;
        EXPECT_EQ(c.noButton, CIMOMSetup::_buildIPFilterConfirmationMsg(
                                  list(c.postedLocal), list(c.currentLocal), list(c.postedDomain),
                                  list(c.currentDomain), c.postedState, c.currentState, "me", c.verdict, "", message))
            << c.message;
        EXPECT_EQ(c.message, str(message));
    }
}

TEST(CIMOMSetupStorage, ApplyStagePairsFromTheEnd)
{
    const struct {
        std::vector<const char*> posted, current;
        std::vector<std::string> add, remove;
    } cases[] = {
        {{"a", "b"}, {"b", "a"}, {}, {}},
        {{"A", "c"}, {"a", "b"}, {"c"}, {"b"}},
        {{"a", "a"}, {"a"}, {"a"}, {}},
        {{"x"}, {"x", "x", "y"}, {}, {"x", "y"}},
        {{}, {"a"}, {}, {"a"}},
    };
    for (const auto& c : cases) {
        WXNValSlist<WXNString> add, remove;
        CIMOMSetup::_ipFilterChanges(list(c.posted), list(c.current), add, remove);
        EXPECT_EQ(c.add, vec(add));
        EXPECT_EQ(c.remove, vec(remove));
    }
}

std::vector<std::string> propertiesOf(const WXNSmrPtr<IWexaObject>& entry)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < entry->getNumberOfProperties(true); ++i) {
        WXNSmrPtr<IWexaProperty> p = entry->getPropertyAt(i, true);
        out.push_back(str(p->getName()) + "=" + str(p->getValue()->getAsString()));
    }
    return out;
}

TEST(CIMOMSetupStorage, DirectoryEntryWithItsNodes)
{
    WXNString id("ID"), name("sys"), info("prov"), ip("10.0.0.1"), node("spa"), port("80"), secure("443"),
        peerName("spb"), peerPort("81"), peerSecure("444");
    for (const char* peer : {"10.0.0.2", ""}) {
        WXNString peerIP(peer);
        WXNSmrPtr<IWexaObject> a = CIMOMSetup::_buildDirectoryEntry(id, name, info, ip, node, port, secure,
                                                                    peerIP, peerName, peerPort, peerSecure);
        WXNSmrPtr<IWexaObject> b = CIMOMSetup::_buildDirectoryEntry(id, name, info, ip, node, port, secure,
                                                                    peerIP, peerName, peerPort, peerSecure);
        EXPECT_EQ("WexaDir_DirectoryEntry", str(a->getClassName()));
        std::vector<std::string> pa = propertiesOf(a);
        std::vector<std::string> pb = propertiesOf(b);
        ASSERT_EQ(6u, pa.size());
        const std::string nodes = std::string("nodeInfo=ipAddress=10.0.0.1,name=spa,port=80,securePort=443;") +
                                  (*peer ? "ipAddress=10.0.0.2,name=spb,port=81,securePort=444;" : "");
        EXPECT_EQ((std::vector<std::string>{"systemID=ID", "systemName=sys", "providerInfo=prov", pa[3],
                                            nodes, "reserved=0"}),
                  pa);
        EXPECT_EQ(0u, pa[3].find("versionStamp="));
        EXPECT_GT(pa[3].size(), std::string("versionStamp=").size());
        // Two entries built alike differ in their version stamp only.
        EXPECT_NE(pa[3], pb[3]);
        pb[3] = pa[3];
        EXPECT_EQ(pa, pb);
        WXNSmrPtr<IWexaValue> entries = CIMOMSetup::_entriesToAdd(a);
        EXPECT_FALSE(entries->getType()->isAtomic());
        ASSERT_EQ(1u, entries->getArray()->entries());
        EXPECT_EQ(a.Get(), entries->getArray()->at(0)->getObject().Get());
    }
    EXPECT_NE(str(CIMOMSetup::generateUniqueID()), str(CIMOMSetup::generateUniqueID()));
}

TEST(CIMOMSetupStorage, FirstAccountTexts)
{
    CIMOMI18N& table = CIMOMSetup::getStringTable();
    EXPECT_EQ("Password does not match password confirmation.",
              str(CIMOMSetup::_createNewAccount("u", "Secret", "secret", "", table, true)));
    EXPECT_EQ("No account is made here: this system keeps no domain accounts. Local accounts are added on the administration site (Add User).",
              str(CIMOMSetup::_createNewAccount("u", "secret", "secret", "", table, true)));
    EXPECT_EQ("Could not get directory provider.", str(CIMOMSetup::_createSingleSystemDomain("", table, true)));
}

}  // namespace
