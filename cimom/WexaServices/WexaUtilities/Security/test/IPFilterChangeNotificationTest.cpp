// Both IP filters with a context handler configured: every change that
// rewrote its database tells the handler the database's path; a change
// that wrote nothing, or whose write failed, tells it nothing; a handler
// that fails on the notice is logged and the change stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IPFilterTestSupport.h"
#include "IPFiltering.h"
#include "LocalIPFiltering.h"
#include "TestContextHandler.h"
#include "TlsAdapterStart.h"

namespace {

using iptest::linesText;
using iptest::Lines;
typedef std::vector<std::string> Paths;

wxntest::TempDir* g_base = nullptr;
sectest::RecordingLog* g_log = nullptr;

class Setup : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string switches = iptest::boolSetting("EnableIPFiltering", false) +
                                     iptest::boolSetting("EnableLocalIPFiltering", false) +
                                     iptest::boolSetting("LocalIPFilteringPersistence", true);
        ASSERT_NO_FATAL_FAILURE(iptest::makeBase(g_base, switches));
        g_log = iptest::recordServerLog();
        TestContextHandler::install();
        sectest::startTlsAdapter();
        g_log->take();
    }
    void TearDown() override { delete g_base; }
};
::testing::Environment* const g_setup = ::testing::AddGlobalTestEnvironment(new Setup());

std::string trustedPath()
{
    return *g_base / "IPFilterDatabase.xml";
}
std::string quarantinePath()
{
    return *g_base / "LocalIPFilterDatabase.xml";
}

// Both filters created and emptied, and the handler's records forgotten.
void start()
{
    IPFiltering& trusted = *IPFiltering::getInstance();
    WXNSmrPtr<WXNValSlist<WXNString> > list = trusted.getTrustedClients();
    for (uint64_t i = 0; i < list->entries(); ++i)
        trusted.deleteTrustedClient(list->at(i));
    LocalIPFiltering& quarantine = *LocalIPFiltering::getInstance();
    list = quarantine.getQuarantinedIPList();
    for (uint64_t i = 0; i < list->entries(); ++i)
        quarantine.releaseFromQuarantine(list->at(i));
    TestContextHandler::reset();
    g_log->take();
}

}  // namespace

TEST(WxnIPFilterChangeNotification, EverySavedChangeNamesItsDatabase)
{
    start();
    IPFiltering& trusted = *IPFiltering::getInstance();
    LocalIPFiltering& quarantine = *LocalIPFiltering::getInstance();
    trusted.addTrustedClient("10.0.0.1");
    quarantine.quarantine("10.0.0.2:5989");
    trusted.deleteTrustedClient("10.0.0.1");
    quarantine.releaseFromQuarantine("10.0.0.2:5989");
    EXPECT_EQ(TestContextHandler::changedFiles(),
              (Paths{trustedPath(), quarantinePath(), trustedPath(), quarantinePath()}));

    // Changes that only log write nothing and notify nothing.
    trusted.addTrustedClient("10.0.0.3");
    quarantine.quarantine("10.0.0.4");
    TestContextHandler::reset();
    trusted.addTrustedClient("10.0.0.3");
    trusted.deleteTrustedClient("10.0.0.9");
    quarantine.quarantine("10.0.0.4:5988");
    quarantine.releaseFromQuarantine("10.0.0.5");
    EXPECT_EQ(TestContextHandler::changedFiles(), Paths());
}

TEST(WxnIPFilterChangeNotification, AFailedWriteNotifiesNothing)
{
    start();
    IPFiltering& trusted = *IPFiltering::getInstance();
    LocalIPFiltering& quarantine = *LocalIPFiltering::getInstance();
    trusted.addTrustedClient("10.0.0.1");
    quarantine.quarantine("10.0.0.1");
    TestContextHandler::reset();
    {
        iptest::Unreplaceable blockedTrusted(trustedPath());
        iptest::Unreplaceable blockedQuarantine(quarantinePath());
        EXPECT_THROW(trusted.addTrustedClient("10.0.0.2"), WexaBaseException);
        EXPECT_THROW(trusted.deleteTrustedClient("10.0.0.1"), WexaBaseException);
        EXPECT_THROW(quarantine.quarantine("10.0.0.2"), WexaBaseException);
        EXPECT_THROW(quarantine.releaseFromQuarantine("10.0.0.1"), WexaBaseException);
    }
    EXPECT_EQ(TestContextHandler::changedFiles(), Paths());
}

TEST(WxnIPFilterChangeNotification, AFailingHandlerIsLoggedAndTheChangeStands)
{
    start();
    IPFiltering& trusted = *IPFiltering::getInstance();
    LocalIPFiltering& quarantine = *LocalIPFiltering::getInstance();
    TestContextHandler::setFileChangeThrows(true);
    trusted.addTrustedClient("10.0.0.7");
    quarantine.quarantine("10.0.0.8:5989");
    EXPECT_EQ(TestContextHandler::changedFiles(), (Paths{trustedPath(), quarantinePath()}));
    EXPECT_EQ(iptest::listText(trusted.getTrustedClients()), "10.0.0.7");
    EXPECT_EQ(iptest::listText(quarantine.getQuarantinedIPList()), "10.0.0.8:5989");
    EXPECT_NE(wxntest::readFile(trustedPath()).find("<ipaddress>10.0.0.7</ipaddress>"),
              std::string::npos);
    EXPECT_NE(wxntest::readFile(quarantinePath()).find("<ipaddress>10.0.0.8:5989</ipaddress>"),
              std::string::npos);
    const Lines expected = {
        "IPFiltering|3|Updating the IP database file ...",
        "IPFiltering|1|Caught unknown exception in IPFiltering::updateDatabase "
        "fileChangeNotification - the test handler cannot copy the file",
        "SecurityChange|3|Trusted client \"10.0.0.7\" added to the IP filter, by the server itself",
        "LocalIPFiltering|3|Updating the IP database file ...",
        "LocalIPFiltering|1|Caught unknown exception in LocalIPFiltering::updateDatabase "
        "fileChangeNotification - the test handler cannot copy the file",
        "SecurityChange|3|Address \"10.0.0.8:5989\" added to the local IP filter, by the server itself",
    };
    EXPECT_EQ(linesText(g_log->take()), linesText(expected));
}
