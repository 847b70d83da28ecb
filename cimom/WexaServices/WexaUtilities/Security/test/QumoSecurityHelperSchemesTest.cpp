// How "HTTPChallengeMechanism" becomes the list of offered schemes. The
// list is read once per process, so each case builds its singleton in a
// child process of its own; this program never builds one itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "WXNLog.h"

namespace {

typedef QumoSecurityHelper H;
typedef std::vector<std::string> Lines;

std::string schemeNames(const H& h)
{
    std::string names;
    for (WXNValSlistIterator<H::HTTP_AuthType> it(*h.getAuthenticationSchemeList()); it();)
        names += std::string(h.getAuthenticationSchemeStr(it.key()).data()) + ";";
    return names;
}

// In the child: builds the singleton from value and exits 0 when the list
// and the log lines are as expected, 1 (after saying why) otherwise.
[[noreturn]] void checkInChild(const char* value, const std::string& expected, const Lines& log)
{
    sectest::RecordingLog* server = new sectest::RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, server, "cimomlog.txt");
    if (value != nullptr)
        QumoConfigManager::getInstance()->setString("Security", "HTTPChallengeMechanism", value);
    const H& h = *QumoSecurityHelper::getInstance();
    const std::string names = schemeNames(h);
    Lines lines;
    for (const std::string& line : server->take())
        if (line.find("challenge mechanism") != std::string::npos ||
            line.find("HTTPChallengeMechanism") != std::string::npos)
            lines.push_back(line);
    bool ok = names == expected && lines == log;
    if (!ok) {
        std::fprintf(stderr, "schemes \"%s\", lines:\n", names.c_str());
        for (const std::string& line : lines)
            std::fprintf(stderr, "  %s\n", line.c_str());
    }
    std::fflush(stderr);
    _exit(ok ? 0 : 1);
}

}  // namespace

TEST(WxnQumoSecurityHelperSchemes, ItemsBecomeSchemesInOrder)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string invalid = "QUMO|1|Invalid value specified for setting HTTPChallengeMechanism : ";
    struct {
        const char* value;
        std::string expected;
        Lines log;
    } cases[] = {
        {nullptr, "Basic;", {}},
        {"digest , WINDOWSAUTH", "Digest;WindowsAuth;",
         {"QUMO|4|Adding digest to challenge mechanism list",
          "QUMO|4|Adding WINDOWSAUTH to challenge mechanism list"}},
        {"Basic,Basic", "Basic;Basic;",
         {"QUMO|4|Adding Basic to challenge mechanism list",
          "QUMO|4|Adding Basic to challenge mechanism list"}},
        {"Basic,", "Basic;", {"QUMO|4|Adding Basic to challenge mechanism list", invalid}},
        {"", "", {invalid}},
        {"Kerberos,\tdigest\n", "Digest;", {invalid + "Kerberos", "QUMO|4|Adding digest to challenge mechanism list"}},
    };
    for (const auto& c : cases) {
        const char* shown = c.value != nullptr ? c.value : "<absent>";
        EXPECT_EXIT(checkInChild(c.value, c.expected, c.log), ::testing::ExitedWithCode(0), "")
            << shown;
    }
}
