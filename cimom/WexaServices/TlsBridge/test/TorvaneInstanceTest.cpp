// The toolkit instance: FIPS 140 mode without the FIPS provider fails with a
// clear log line, after which the normal mode starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <vector>

#include "QumoConfigManager.h"
#include "SecurityTestLog.h"
#include "TlsTestSupport.h"
#include "TorvaneInstance.h"
#include "WXNLog.h"
#include "wxn_test_util.h"

using tlstest::contains;

TEST(TorvaneInstance, FipsWithoutProviderFailsThenNormalModeStarts)
{
    sectest::RecordingLog* log = new sectest::RecordingLog();
    QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", false);
    WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    // No provider modules at all here, whatever the machine has installed.
    wxntest::TempDir modules;
    setenv("OPENSSL_MODULES", modules.path().c_str(), 1);

    TorvaneInstance::setFIPS140Mode(true);
    const std::string text = tlstest::failure([] { TorvaneInstance::getInstance(); });
    EXPECT_TRUE(contains(text, "TlsBridge|TorvaneInstance|Error creating TORVANE FIPS140 library "
                               "context. (Error code: "))
        << text;
    EXPECT_EQ(')', text.back());
    bool explained = false;
    for (const std::string& line : log->take())
        explained |= contains(line, "TorvaneInstance|1|Error creating TORVANE FIPS140") &&
                     contains(line, "The FIPS 140 provider \"fips\" is not installed.");
    EXPECT_TRUE(explained);
    EXPECT_FALSE(TorvaneInstance::getFIPSMode());

    TorvaneInstance::setFIPS140Mode(false);
    // Concurrent first callers share one creation.
    std::vector<std::future<TorvaneInstance*>> callers;
    for (int i = 0; i < 4; ++i)
        callers.push_back(std::async(std::launch::async, [] { return TorvaneInstance::getInstance(); }));
    TorvaneInstance* instance = TorvaneInstance::getInstance();
    ASSERT_NE(nullptr, instance);
    for (std::future<TorvaneInstance*>& caller : callers)
        EXPECT_EQ(instance, caller.get());
    EXPECT_NE(nullptr, instance->getTorvaneLibraryContext());
    EXPECT_EQ(instance, TorvaneInstance::getInstance());
    TorvaneInstance::setFIPS140Mode(true);
    EXPECT_FALSE(TorvaneInstance::getFIPSMode());
    const std::vector<std::string> lines = log->take();
    int starts = 0;
    bool created = false;
    bool version = false;
    for (const std::string& line : lines) {
        starts += contains(line, "TorvaneInstance|3|Initializing TORVANE library ...");
        created |= contains(line, "TORVANE non-FIPS140 library context successfully created.");
        version |= contains(line, "TORVANE VERSION: OpenSSL 3");
    }
    EXPECT_EQ(1, starts);
    EXPECT_TRUE(created);
    EXPECT_TRUE(version);
}
