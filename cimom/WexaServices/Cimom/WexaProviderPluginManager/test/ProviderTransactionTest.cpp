// The in-process provider-call scope: the record the provider sees (the
// caller's credentials, class and method, an output stream, and only what
// a source record sets beyond that), the watchdog only for a positive
// time-out, one end per start, a failing start that leaves the constructor,
// and a failing end that release passes on and the destructor logs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ProviderTransaction.h"
#include "ShutdownScheduler.h"
#include "WexaBaseException.h"
#include "WexaProviderAuthorization.h"
#include "../../../ProviderUtilities/test/WxnForwardingProvider.h"
#include "../../../ProviderUtilities/test/WxnObjectTestSupport.h"
#include "../../../ProviderUtilities/test/WxnTransactionFakes.h"

namespace {

class TestTransaction : public IWexaTransaction {
public:
    explicit TestTransaction(const WXNSmrPtr<WexaTransactionInfo>& info) : _info(info) {}
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return _info; }

private:
    WXNSmrPtr<WexaTransactionInfo> _info;
};

// Records starts and ends; can refuse either a number of times, and can
// hand back a null transaction.
class RecordingProvider : public ForwardingProvider {
public:
    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override
    {
        ++starts;
        if (failStart)
            throw WexaBaseException("Provider", "startTransaction", "RecordingProvider",
                                    "no transaction today", 1);
        lastInfo = info;
        if (returnNull)
            return WXNSmrPtr<IWexaTransaction>();
        lastTransaction = WXNSmrPtr<IWexaTransaction>(new TestTransaction(info));
        return lastTransaction;
    }
    void endTransaction(WXNTransaction transaction) override
    {
        ++ends;
        endedWith = transaction;
        if (endFailures > 0) {
            --endFailures;
            throw WexaBaseException("Provider", "endTransaction", "RecordingProvider",
                                    "cannot end", 1);
        }
    }

    int starts = 0;
    int ends = 0;
    bool failStart = false;
    bool returnNull = false;
    int endFailures = 0;
    WXNSmrPtr<WexaTransactionInfo> lastInfo;
    WXNSmrPtr<IWexaTransaction> lastTransaction;
    WXNSmrPtr<IWexaTransaction> endedWith;
};

WXNSmrPtr<WexaTransactionInfo> sourceRecord(const char* ip, int timeout)
{
    return WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(
        WXNSmrPtr<WexaProviderAuthorization>(), "CIM_Source", "sourceMethod", timeout, ip,
        "10.1.1.1", "5989", "SELECT *", "WQL"));
}

TEST(ProviderTransaction, TheProviderSeesTheCallerAndOnlyTheSourceRecordsAddress)
{
    RecordingProvider provider;
    std::ostringstream stream;
    {
        ProviderTransaction scope(provider, "D1GEST", "CIM_Disk", "Format", "carol", "secret",
                                  "192.0.2.7", &stream, -1, WXNSmrPtr<WexaTransactionInfo>());
        ASSERT_EQ(1, provider.starts);
        EXPECT_TRUE(scope.getTransaction() == provider.lastTransaction);
        WXNSmrPtr<WexaTransactionInfo> info = provider.lastInfo;
        EXPECT_EQ("D1GEST", str(info->getProviderAuthorization()->getDigest()));
        EXPECT_EQ("carol", str(info->getProviderAuthorization()->getUsername()));
        EXPECT_EQ("secret", str(info->getProviderAuthorization()->getPassword()));
        EXPECT_EQ("CIM_Disk", str(info->getObjectClass()));
        EXPECT_EQ("Format", str(info->getMethodName()));
        EXPECT_EQ("", str(info->getIPAddress())) << "the given address is not recorded";
        EXPECT_EQ(&stream, info->getDataStream());
        EXPECT_EQ(0, provider.ends);
    }
    EXPECT_EQ(1, provider.ends) << "the end of the scope ends the transaction";

    // The eight-argument form has no stream; a source record's fields win
    // where it sets them.
    {
        ProviderTransaction scope(provider, "", "CIM_Disk", "Format", "", "", -1,
                                  sourceRecord("127.0.0.1", -1));
        WXNSmrPtr<WexaTransactionInfo> info = provider.lastInfo;
        EXPECT_EQ("127.0.0.1", str(info->getIPAddress()));
        EXPECT_EQ("CIM_Source", str(info->getObjectClass()));
        EXPECT_EQ("sourceMethod", str(info->getMethodName()));
        EXPECT_EQ("SELECT *", str(info->getClientQueryString()));
        EXPECT_EQ("", str(info->getLocalIPAddress())) << "never taken from the source";
        EXPECT_TRUE(info->getDataStream() == nullptr);
    }
    EXPECT_EQ(2, provider.ends);
}

TEST(ProviderTransaction, OnlyAPositiveTimeoutArmsTheWatchdog)
{
    RecordingProvider provider;
    TimerCounter timers;
    const struct {
        int timeout;
        unsigned long armed;
    } cases[] = {{-1, 0}, {0, 0}, {-5, 0}, {30, 1}};
    for (const auto& c : cases) {
        {
            ProviderTransaction scope(provider, "", "CIM_Disk", "Format", "", "", c.timeout,
                                      WXNSmrPtr<WexaTransactionInfo>());
            EXPECT_EQ(c.armed, timers.armedSince()) << "time-out " << c.timeout;
        }
        timers.armedSince();
    }
    // A source record's time-out is copied but arms nothing more than the
    // source record's own timer.
    WXNSmrPtr<WexaTransactionInfo> source = sourceRecord("", 60);
    timers.armedSince();
    ProviderTransaction scope(provider, "", "CIM_Disk", "Format", "", "", -1, source);
    EXPECT_EQ(0u, timers.armedSince()) << "time-out of the source record";
}

TEST(ProviderTransaction, EachStartIsEndedOnceAndANullTransactionIsPassedOn)
{
    RecordingProvider provider;
    provider.returnNull = true;
    {
        ProviderTransaction scope(provider, "", "CIM_Disk", "Format", "", "", -1,
                                  WXNSmrPtr<WexaTransactionInfo>());
        EXPECT_TRUE(scope.getTransaction().IsNull());
        scope.release();
        scope.release();
        EXPECT_EQ(1, provider.ends) << "a second release does nothing";
        EXPECT_TRUE(provider.endedWith.IsNull());
    }
    EXPECT_EQ(1, provider.ends) << "nothing more at the end of the scope";
}

TEST(ProviderTransaction, AFailingStartLeavesTheConstructorAndNothingIsEnded)
{
    RecordingProvider provider;
    provider.failStart = true;
    TimerCounter timers;
    try {
        ProviderTransaction scope(provider, "", "CIM_Disk", "Format", "", "", 30,
                                  WXNSmrPtr<WexaTransactionInfo>());
        FAIL() << "the start failure must leave the constructor";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("no transaction today", str(e.getMessage()));
    }
    EXPECT_EQ(0, provider.ends);
    // The record armed one timer and cancelled it when it went.
    EXPECT_EQ(1u, timers.armedSince());
}

TEST(ProviderTransaction, AFailingEndReachesReleaseAndIsOnlyLoggedByTheDestructor)
{
    ServerLogCapture log;
    RecordingProvider provider;
    {
        ProviderTransaction scope(provider, "", "CIM_Disk", "Format", "", "", -1,
                                  WXNSmrPtr<WexaTransactionInfo>());
        provider.endFailures = 1;
        EXPECT_THROW(scope.release(), WexaBaseException);
        EXPECT_EQ(1, provider.ends);
    }
    EXPECT_EQ(2, provider.ends) << "the transaction stayed open, so the destructor ends it";
    EXPECT_TRUE(log.lines.empty()) << "the second end succeeded";

    // During the unwinding of another exception, a throwing end must not
    // end the process.
    try {
        ProviderTransaction scope(provider, "", "CIM_Disk", "Format", "", "", -1,
                                  WXNSmrPtr<WexaTransactionInfo>());
        provider.endFailures = 1;
        throw std::runtime_error("the call failed");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("the call failed", e.what());
    }
    EXPECT_EQ(3, provider.ends);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("ProviderTransaction", log.lines[0].source);
    EXPECT_EQ(1, log.lines[0].severity);
    EXPECT_NE(std::string::npos, log.lines[0].text.find("CIM_Disk:Format"));
    EXPECT_NE(std::string::npos, log.lines[0].text.find("cannot end"));
}

}  // namespace
