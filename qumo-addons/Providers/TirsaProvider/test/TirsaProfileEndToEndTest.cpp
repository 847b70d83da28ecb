// The registered profiles of an object-layer provider, advertised by the
// real server: the item test provider with its profiles (the session
// setting "profiles") behind the bridge; the server profile provider lists
// them in "interop" with the values the provider gave and the defaults of
// those it left out, leaves out the provider's own "server" profile, and
// links the sub-profile and the conforming element.
#include <gtest/gtest.h>

#include <algorithm>

#include "TirsaE2EHarness.h"

namespace {

using namespace tirsae2e;

Options profileOptions()
{
    Options o;
    o.serving = Serving::InProcess;
    o.conf = {{"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.OoppTest.count", "10"},
              {"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.OoppTest.profiles", "true"},
              {"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.FwTest.items", "10"}};
    return o;
}

std::vector<std::string> sortedLines(const std::string& text)
{
    std::vector<std::string> all = lines(text);
    std::sort(all.begin(), all.end());
    return all;
}

// The lines of wbemcli's answer that name one of the test provider's
// profiles, without the server's address.
std::vector<std::string> testProfiles(const QumoRun& run, const std::string& text)
{
    std::vector<std::string> kept;
    for (std::string line : sortedLines(text)) {
        line = replaceAll(line, run.credentials() + "@", "");
        line = replaceAll(line, "127.0.0.1:" + std::to_string(run.httpPort), "{host}");
        if (line.find("QumoTests:") != std::string::npos)
            kept.push_back(line);
    }
    return kept;
}

TEST(TirsaProfileEndToEnd, TheProvidersProfilesAreAdvertisedWithTheirValuesAndDefaults)
{
    QumoRun run(profileOptions());
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Answer a = run.wbemcli({"ei", "{url}/interop:CIM_RegisteredProfile",
                                  "InstanceID,RegisteredName,RegisteredVersion,RegisteredOrganization,"
                                  "OtherRegisteredOrganization,AdvertiseTypes,AdvertiseTypeDescriptions,Caption,"
                                  "Description,ElementName"});
    ASSERT_EQ(0, a.status) << a.err << run.diagnostics();
    const std::string host = "{host}/interop:";
    const std::string defaults = "AdvertiseTypes=2,AdvertiseTypeDescriptions=\"Not Advertised\",Caption=\"SMI-S\","
                                 "Description=\"SMI-S\",ElementName=\"SMI-S\"";
    // Sorted; the provider's "server" profile is not among them.
    const std::vector<std::string> expected = {
        host + "QUMO_RegisteredProfile.InstanceID=\"QumoTests:Array:1.4.0\" InstanceID=\"QumoTests:Array:1.4.0\","
               "RegisteredName=\"Array\",RegisteredVersion=\"1.4.0\",RegisteredOrganization=2,"
               "OtherRegisteredOrganization=\"Qumo tests\",AdvertiseTypes=3,AdvertiseTypeDescriptions=\"SLP\","
               "Caption=\"Array profile\",Description=\"The items as an array\",ElementName=\"Array\"",
        host + "QUMO_RegisteredProfile.InstanceID=\"QumoTests:Bare\" InstanceID=\"QumoTests:Bare\","
               "RegisteredName=\"Bare\",RegisteredVersion=\"1.2.0\",RegisteredOrganization=11,"
               "OtherRegisteredOrganization=\"\"," + defaults,
        host + "QUMO_RegisteredSubProfile.InstanceID=\"QumoTests:CopyServices:1.4.0\" "
               "InstanceID=\"QumoTests:CopyServices:1.4.0\",RegisteredName=\"Copy Services\","
               "RegisteredVersion=\"1.4.0\",RegisteredOrganization=11,OtherRegisteredOrganization=\"\"," + defaults,
    };
    EXPECT_EQ(expected, testProfiles(run, a.out)) << a.out;

    // The sub-profile hangs from its parent; the parent's conforming
    // element is the provider's item.
    const std::string array = "{url}/interop:QUMO_RegisteredProfile.InstanceID=\"QumoTests:Array:1.4.0\"";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string out;
    } walks[] = {
        {"referenced", {"ain", "-ac", "CIM_ReferencedProfile", array},
         "localhost/interop:QUMO_RegisteredSubProfile.InstanceID=\"QumoTests:CopyServices:1.4.0\"\n"},
        {"sub-profile", {"ain", "-ac", "CIM_SubProfileRequiresProfile", array},
         "localhost/interop:QUMO_RegisteredSubProfile.InstanceID=\"QumoTests:CopyServices:1.4.0\"\n"},
        {"conforming", {"ain", "-ac", "CIM_ElementConformsToProfile", "-arc", "TEST_OoppItem", array},
         "localhost/root/oopptest:TEST_OoppItem.Id=\"item0\"\n"},
    };
    for (const auto& w : walks) {
        const Answer b = run.wbemcli(w.args);
        EXPECT_EQ(0, b.status) << w.what << ": " << b.err;
        EXPECT_EQ(w.out, b.out) << w.what;
    }
    // The plug-in's version is the provider's software identity's.
    const Answer version = run.wbemcli(
        {"gi", "{url}/interop:QUMO_SoftwareIdentity.InstanceID=\"Vantor Corporation:TirsaProvider:OoppTest\"",
         "VersionString"});
    EXPECT_EQ(0, version.status) << version.err;
    EXPECT_EQ("{host}/interop:QUMO_SoftwareIdentity.InstanceID=\"Vantor Corporation:TirsaProvider:OoppTest\" "
              "VersionString=\"4.2.1\"\n",
              replaceAll(replaceAll(version.out, run.credentials() + "@", ""),
                         "127.0.0.1:" + std::to_string(run.httpPort), "{host}"));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

}  // namespace
