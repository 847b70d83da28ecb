// The provider-call scope: the record each constructor form hands the
// provider, the watchdog only for a positive time-out, exactly one end of
// the transaction however the scope closes, a null transaction passed on,
// a failing start that leaves the constructor, and a failing end that the
// destructor logs instead of throwing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CIMOMTransaction.h"
#include "SecurityTestLog.h"
#include "ShutdownScheduler.h"
#include "WXNLog.h"
#include "../../../ProviderUtilities/test/WxnForwardingProvider.h"
#include "../../../ProviderUtilities/test/WxnTransactionFakes.h"

namespace {

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

sectest::RecordingLog* g_log = nullptr;

class Logs : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_log = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, g_log, "cimomlog.txt");
    }
};
::testing::Environment* const g_logs = ::testing::AddGlobalTestEnvironment(new Logs());

class TestTransaction : public IWexaTransaction {
public:
    explicit TestTransaction(const WXNSmrPtr<WexaTransactionInfo>& info) : _info(info) {}
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return _info; }

private:
    WXNSmrPtr<WexaTransactionInfo> _info;
};

enum Failure { NONE, WEXA, STANDARD, FOREIGN };

// Records each start and end; can refuse either, and can hand back null.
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
        returned = new TestTransaction(info);
        return returned;
    }
    void endTransaction(WXNTransaction transaction) override
    {
        ended.push_back(transaction);
        switch (failEnd) {
        case WEXA:
            throw WexaBaseException("Provider", "endTransaction", "RecordingProvider",
                                    "end refused", 1);
        case STANDARD:
            throw std::runtime_error("end broke");
        case FOREIGN:
            throw 42;
        case NONE:
            break;
        }
    }
    WXNString getProviderName() override { return "RecordingProvider"; }

    int starts = 0;
    bool failStart = false;
    bool returnNull = false;
    Failure failEnd = NONE;
    WXNSmrPtr<WexaTransactionInfo> lastInfo;
    WXNTransaction returned;
    std::vector<WXNTransaction> ended;
};

WXNSmrPtr<IWexaOperation> operation()
{
    FakeOperation* op = new FakeOperation("CIM_Disk", "GetInstance");
    op->clientInfo = new FakeClientInfo("192.168.1.7", "192.168.1.1", "5989");
    return WXNSmrPtr<IWexaOperation>(op);
}

WXNSmrPtr<qumo::security::ISecurityToken> token()
{
    return WXNSmrPtr<qumo::security::ISecurityToken>(new FakeToken);
}

}  // namespace

TEST(CIMOMTransaction, EachFormHandsTheProviderItsRecord)
{
    RecordingProvider provider;

    WXNSmrPtr<IWexaOperation> op = operation();
    {
        CIMOMTransaction scope(provider, op, -1);
        EXPECT_EQ(&provider, &scope.getProvider());
        EXPECT_EQ(provider.returned.Get(), scope.getTransaction().Get());
        WexaTransactionInfo& r = *provider.lastInfo;
        EXPECT_EQ(op.Get(), r.getOperation().Get());
        EXPECT_EQ("CIM_Disk", str(r.getObjectClass()));
        EXPECT_EQ("GetInstance", str(r.getMethodName()));
        EXPECT_EQ("192.168.1.7", str(r.getIPAddress()));
        EXPECT_EQ("5989", str(r.getLocalPort()));
    }

    WXNSmrPtr<qumo::security::ISecurityToken> tok = token();
    {
        CIMOMTransaction scope(provider, tok, "Wexa_WebProvider", "/provider/page", -1);
        WexaTransactionInfo& r = *provider.lastInfo;
        EXPECT_TRUE(r.getOperation().IsNull());
        EXPECT_EQ(tok.Get(), r.getProviderAuthorization()->getSecurityToken().Get());
        EXPECT_EQ("Wexa_WebProvider", str(r.getObjectClass()));
        EXPECT_EQ("/provider/page", str(r.getMethodName()));
        for (const WXNString& empty : {r.getIPAddress(), r.getLocalIPAddress(), r.getLocalPort(),
                                       r.getClientQueryString(), r.getClientQueryLanguage()})
            EXPECT_EQ("", str(empty)) << "token form";
    }

    {
        CIMOMTransaction scope(provider, "D1GEST", "CIM_Indication", "deliver", "carol", "secret",
                               -1);
        WexaTransactionInfo& r = *provider.lastInfo;
        WXNSmrPtr<WexaProviderAuthorization> auth = r.getProviderAuthorization();
        EXPECT_TRUE(auth->getSecurityToken().IsNull());
        EXPECT_EQ("D1GEST", str(auth->getDigest()));
        EXPECT_EQ("carol", str(auth->getUsername()));
        EXPECT_EQ("secret", str(auth->getPassword()));
        EXPECT_EQ("CIM_Indication", str(r.getObjectClass()));
        EXPECT_EQ("deliver", str(r.getMethodName()));
        for (const WXNString& empty : {r.getIPAddress(), r.getLocalIPAddress(), r.getLocalPort(),
                                       r.getClientQueryString(), r.getClientQueryLanguage()})
            EXPECT_EQ("", str(empty)) << "credentials form";
    }
    EXPECT_EQ(3, provider.starts);
    EXPECT_EQ(3u, provider.ended.size());
    provider.lastInfo = WXNSmrPtr<WexaTransactionInfo>();
}

TEST(CIMOMTransaction, OnlyAPositiveTimeoutArmsTheWatchdog)
{
    RecordingProvider provider;
    WXNSmrPtr<IWexaOperation> op = operation();
    WXNSmrPtr<qumo::security::ISecurityToken> tok = token();
    TimerCounter timers;
    struct {
        int timeout;
        unsigned long armed;
    } cases[] = {{-1, 0}, {0, 0}, {-30, 0}, {600, 1}};
    for (const auto& c : cases) {
        { CIMOMTransaction scope(provider, op, c.timeout); }
        EXPECT_EQ(c.armed, timers.armedSince()) << "operation form, time-out " << c.timeout;
        { CIMOMTransaction scope(provider, tok, "CIM_Foo", "Bar", c.timeout); }
        EXPECT_EQ(c.armed, timers.armedSince()) << "token form, time-out " << c.timeout;
        { CIMOMTransaction scope(provider, "d", "CIM_Foo", "Bar", "u", "p", c.timeout); }
        EXPECT_EQ(c.armed, timers.armedSince()) << "credentials form, time-out " << c.timeout;
    }
    provider.lastInfo = WXNSmrPtr<WexaTransactionInfo>();
}

TEST(CIMOMTransaction, TheTransactionEndsExactlyOnce)
{
    struct {
        const char* how;
        int releases;
        bool returnNull;
    } cases[] = {
        {"scope end only", 0, false},
        {"release, then scope end", 1, false},
        {"release twice, then scope end", 2, false},
        {"null transaction, scope end", 0, true},
        {"null transaction, release", 1, true},
    };
    for (const auto& c : cases) {
        RecordingProvider provider;
        provider.returnNull = c.returnNull;
        {
            CIMOMTransaction scope(provider, "d", "CIM_Foo", "Bar", "u", "p", -1);
            EXPECT_EQ(provider.returned.Get(), scope.getTransaction().Get()) << c.how;
            for (int i = 0; i < c.releases; ++i)
                scope.release();
            EXPECT_EQ(c.releases > 0 ? 1u : 0u, provider.ended.size()) << c.how;
        }
        ASSERT_EQ(1u, provider.ended.size()) << c.how;
        EXPECT_EQ(provider.returned.Get(), provider.ended[0].Get()) << c.how;
        EXPECT_EQ(c.returnNull, provider.ended[0].IsNull()) << c.how;
        provider.lastInfo = WXNSmrPtr<WexaTransactionInfo>();
    }
}

TEST(CIMOMTransaction, AFailedStartLeavesTheConstructorAndEndsNothing)
{
    RecordingProvider provider;
    provider.failStart = true;
    WXNSmrPtr<IWexaOperation> op = operation();
    TimerCounter timers;
    try {
        CIMOMTransaction scope(provider, op, 600);
        FAIL() << "the provider's exception must leave the constructor";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("no transaction today", str(e.getMessage()));
    }
    EXPECT_EQ(1u, timers.armedSince()) << "the record was built before the start";
    EXPECT_EQ(1, provider.starts);
    EXPECT_TRUE(provider.ended.empty());
}

TEST(CIMOMTransaction, AFailingEndIsLoggedByTheDestructorAndNotRepeated)
{
    struct {
        Failure failure;
        const char* reason;
    } cases[] = {
        {WEXA, "end refused"},
        {STANDARD, "end broke"},
        {FOREIGN, "unknown exception"},
    };
    for (const auto& c : cases) {
        RecordingProvider provider;
        provider.failEnd = c.failure;
        g_log->take();
        EXPECT_NO_THROW({ CIMOMTransaction scope(provider, token(), "CIM_Foo", "Bar", -1); })
            << c.reason;
        EXPECT_EQ(1u, provider.ended.size()) << c.reason;
        std::vector<std::string> lines = g_log->take();
        ASSERT_EQ(1u, lines.size()) << c.reason;
        EXPECT_NE(std::string::npos, lines[0].find("CIMOMTransaction|")) << lines[0];
        EXPECT_NE(std::string::npos, lines[0].find("CIM_Foo:Bar could not be ended: " +
                                                   std::string(c.reason)))
            << lines[0];
        provider.lastInfo = WXNSmrPtr<WexaTransactionInfo>();
    }

    // An explicit release reports the failure to its caller; the scope's
    // end does not try again.
    RecordingProvider provider;
    provider.failEnd = WEXA;
    g_log->take();
    {
        CIMOMTransaction scope(provider, token(), "CIM_Foo", "Bar", -1);
        EXPECT_THROW(scope.release(), WexaBaseException);
    }
    EXPECT_EQ(1u, provider.ended.size());
    EXPECT_TRUE(g_log->take().empty());
    provider.lastInfo = WXNSmrPtr<WexaTransactionInfo>();
}
