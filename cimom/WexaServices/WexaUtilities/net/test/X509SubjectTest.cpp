// The distinguished-name fields of a certificate subject, and the trace
// lines of its construction and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QumoConfigManager.h"
#include "../../Security/test/SecurityTestLog.h"
#include "WXNNetUtil.h"
#include "X509Subject.h"

namespace {

std::string fields(const X509Subject& s)
{
    std::string out;
    for (const WXNString& cn : s.getCN())
        out += std::string("CN:") + cn.buffer() + ";";
    for (const WXNString& f : {s.getC(), s.getST(), s.getL(), s.getO(), s.getOU(), s.getEMAIL()})
        out += std::string(f.buffer()) + ";";
    return out;
}

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l.find(line) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(X509Subject, FieldsAndTraceLines)
{
    sectest::RecordingLog* server = nullptr;
    sectest::RecordingLog* security = nullptr;
    sectest::recordServerAndSecurityLogs(server, security);
    QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", false);

    const std::vector<WXNString> two = {"a", "b"};
    const X509Subject one("host", "US", "CA", "SF", "Org", "Unit", "m@x.y");
    const X509Subject list(two, "", "", "", "Org", "", "");
    const X509Subject emptyName("", "", "", "", "", "", "");
    const struct {
        const char* name;
        const X509Subject& subject;
        const char* expected;
    } cases[] = {
        {"one common name", one, "CN:host;US;CA;SF;Org;Unit;m@x.y;"},
        {"common-name list", list, "CN:a;CN:b;;;;Org;;;"},
        // An empty common name is still the one entry of the list.
        {"empty common name", emptyName, "CN:;;;;;;;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, fields(c.subject)) << c.name;
    EXPECT_TRUE(server->take().empty());

    {
        const X509Subject local;
        EXPECT_EQ(std::string("CN:") + WXNNetUtil::getLocalHostName().buffer() + ";;;;;;;",
                  fields(local));
        X509Subject copy(one);
        EXPECT_EQ(fields(one), fields(copy));
        copy = list;
        EXPECT_EQ(fields(list), fields(copy));
    }
    const std::vector<std::string> lines = server->take();
    EXPECT_TRUE(has(lines, "X509Subject::X509Subject|4|Constructing X509 certificate object"))
        << lines.size();
    EXPECT_TRUE(has(lines, "X509Subject::~X509Subject|4|Destroying X509 certificate object"));
    WXNLog::close(WXNLog::CIMOMLOG);
    WXNLog::close(WXNLog::SECURITYLOG);
}
