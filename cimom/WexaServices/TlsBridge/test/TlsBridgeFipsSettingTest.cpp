// The FIPS choice made by the first entry point from the "FIPSMode"
// setting: without the FIPS provider nothing starts, and a later
// Initialize(false) does not change the choice.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "QumoConfigManager.h"
#include "SecurityTestLog.h"
#include "TlsBridgeEntryPoints.h"
#include "TlsTestSupport.h"
#include "WXNLog.h"
#include "wxn_test_util.h"

using tlstest::contains;
using tlstest::failure;

TEST(TlsBridgeFipsSetting, ConfiguredFipsModeStaysChosen)
{
    QumoConfigManager* store = QumoConfigManager::getInstance();
    store->setBool("Security", "SecurityLoggingEnabled", false);
    store->setBool("Security", "FIPSMode", true);
    WXNLog::Initialize(WXNLog::CIMOMLOG, new sectest::RecordingLog(), "cimomlog.txt");
    wxntest::TempDir modules;
    setenv("OPENSSL_MODULES", modules.path().c_str(), 1);

    const char* build = std::getenv("QUMO_BUILD_DIR");
    void* plugin = dlopen((std::string(build != nullptr ? build : ".") + "/lib/libTlsBridge.so").c_str(),
                          RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, plugin) << dlerror();
    IsFIPSModePtr isFIPSMode = reinterpret_cast<IsFIPSModePtr>(dlsym(plugin, "IsFIPSMode"));
    InitializePtr initialize = reinterpret_cast<InitializePtr>(dlsym(plugin, "Initialize"));
    ISSLDigestPtr createDigest = reinterpret_cast<ISSLDigestPtr>(dlsym(plugin, "CreateDigest"));
    ASSERT_TRUE(isFIPSMode && initialize && createDigest);

    const std::string fipsFailure = "TlsBridge|TorvaneInstance|Error creating TORVANE FIPS140 library context.";
    EXPECT_TRUE(contains(failure([&] { isFIPSMode(); }), fipsFailure));
    EXPECT_TRUE(contains(failure([&] { initialize(false); }), fipsFailure));
    EXPECT_TRUE(contains(failure([&] { createDigest(SSL_DIG_ALG_SHA256); }), fipsFailure));
}
