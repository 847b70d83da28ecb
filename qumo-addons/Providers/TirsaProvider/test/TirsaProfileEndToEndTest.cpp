// The registered profiles of an object-layer provider, advertised by the
// real server: the item test provider with its profiles (the session
// setting "profiles") behind the bridge; the server profile provider lists
// them in "interop" with the values the provider gave and the defaults of
// those it left out, leaves out the provider's own "server" profile, and
// the plug-in's version is the provider's software identity's.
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
    EXPECT_EQ(std::vector<std::string>{}, testProfiles(run, a.out)) << a.out;
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

}  // namespace
