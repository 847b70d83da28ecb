// The native test provider in a run of the end-to-end harness: its
// registration and roles (fixtures/native) beside the bridge's fixtures,
// and, to hand it to the bridge, the provider manager's setting
// "EnableDirectNativeProviderLoading" naming it. The object-layer test
// providers keep small data sets here: these runs are about the native
// provider. Header only.
#ifndef TIRSA_NATIVE_TEST_FIXTURE_H
#define TIRSA_NATIVE_TEST_FIXTURE_H

#include <string>

#include "NativeTestProvider.h"
#include "TirsaE2EHarness.h"

namespace tirsae2e {

inline std::string nativeFixtureDir()
{
    return fixtureDir() + "/native";
}

// The setting line (category QUMO) that hands the native test provider to
// the bridge.
inline std::string handOverSetting()
{
    return cimomtest::setting("EnableDirectNativeProviderLoading", "string", nativetest::PROVIDER_NAME);
}

// wbemcli's answer with "{host}" for the server's address and account.
inline std::string normalizedHost(const ServerRun& run, std::string text)
{
    text = replaceAll(text, run.credentials() + "@", "");
    return replaceAll(text, "127.0.0.1:" + std::to_string(run.httpPort), "{host}");
}

inline Options nativeOptions(bool handedOver)
{
    Options options;
    options.serving = Serving::InProcess;
    options.conf = {{"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.OoppTest.count", "10"},
                    {"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.FwTest.items", "10"}};
    for (const char* f : {"NativeTest_prg.xml", "NativeTest_Roles.xml"})
        options.moreProviders.emplace_back(f, wxn_test::readFile(nativeFixtureDir() + "/" + f));
    if (handedOver)
        options.qumoSettings = handOverSetting();
    return options;
}

}  // namespace tirsae2e

#endif
