#include <gtest/gtest.h>

#include "IWexaInstance.h"
#include "LogRecorder.h"
#include "IWexaProvider.h"
#include "IWexaReference.h"
#include "WexaBaseException.h"
#include "WexaProviderAuthorization.h"
#include "WexaProviderTransaction.h"
#include "dv_si_version.h"

namespace {

class Transaction : public IWexaTransaction {};

// Records what the transaction wrapper asks of it.
class RecordingProvider : public IWexaProvider {
public:
    int starts = 0;
    int ends = 0;
    bool failEnd = false;
    bool failStart = false;
    bool returnNull = false;
    WXNSmrPtr<WexaTransactionInfo> seenInfo;
    WXNTransaction given;
    WXNTransaction ended;

    ~RecordingProvider() override {}

    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override
    {
        ++starts;
        if (failStart)
            throw WexaBaseException("T", "test", "test", "start failed", 1);
        seenInfo = info;
        if (!returnNull)
            given = WXNTransaction(new Transaction);
        return given;
    }
    void endTransaction(WXNTransaction transaction) override
    {
        ++ends;
        ended = transaction;
        if (failEnd)
            throw WexaBaseException("T", "test", "test", "end failed", 2);
    }
    WXNValue deregisterObserver(WXNInstanceName, WXNSmrPtr<IWexaSubscriber>, IWexaIndication::IndicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter>, WXNTransaction) override
    {
        return WXNValue();
    }
};

std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : (const char*)s);
}

class Instance : public IWexaInstance {};
class Reference : public IWexaReference {};

}  // namespace

TEST(WexaProviderTransactionTest, OpensWithRecordAndEndsOnce)
{
    struct Case {
        const char* what;
        int releases;
        bool returnNull;
    } cases[] = {
        {"destroyed unreleased", 0, false},
        {"released once", 1, false},
        {"released twice", 2, false},
        {"null transaction from provider", 1, true},
    };
    for (const Case& c : cases) {
        RecordingProvider provider;
        provider.returnNull = c.returnNull;
        {
            WexaProviderTransaction t(provider, "dig", "CIM_X", "doIt", "user", "pw");
            EXPECT_EQ(provider.starts, 1) << c.what;
            EXPECT_EQ(provider.ends, 0) << c.what;
            ASSERT_FALSE(provider.seenInfo.IsNull()) << c.what;
            EXPECT_EQ(str(provider.seenInfo->getObjectClass()), "CIM_X") << c.what;
            EXPECT_EQ(str(provider.seenInfo->getMethodName()), "doIt") << c.what;
            WXNSmrPtr<WexaProviderAuthorization> auth = provider.seenInfo->getProviderAuthorization();
            ASSERT_FALSE(auth.IsNull()) << c.what;
            EXPECT_EQ(str(auth->getDigest()), "dig") << c.what;
            EXPECT_EQ(str(auth->getUsername()), "user") << c.what;
            EXPECT_EQ(str(auth->getPassword()), "pw") << c.what;
            for (int i = 0; i < c.releases; ++i)
                t.release();
            EXPECT_EQ(provider.ends, c.releases > 0 ? 1 : 0) << c.what;
            EXPECT_EQ(t.getTransaction().Get(), provider.given.Get()) << c.what;
            EXPECT_EQ(t.getTransaction().IsNull(), c.returnNull) << c.what;
        }
        EXPECT_EQ(provider.ends, 1) << c.what;
        EXPECT_EQ(provider.ended.Get(), provider.given.Get()) << c.what;
    }
}

TEST(WexaProviderTransactionTest, FailuresOfStartAndEnd)
{
    {
        RecordingProvider provider;
        provider.failStart = true;
        EXPECT_THROW(WexaProviderTransaction(provider, "", "C", "m", "u", "p"), WexaBaseException);
        EXPECT_EQ(provider.ends, 0);
    }
    {
        LogRecorder log;
        RecordingProvider provider;
        provider.failEnd = true;
        {
            WexaProviderTransaction t(provider, "", "C", "m", "u", "p");
            EXPECT_THROW(t.release(), WexaBaseException);
            EXPECT_EQ(provider.ends, 1);
            // Still open: the destructor tries again and must not throw.
        }
        EXPECT_EQ(provider.ends, 2);
        EXPECT_EQ(log.count("end failed"), 1u);
    }
}

TEST(WexaProviderTransactionTest, InterfaceDefaults)
{
    Transaction t;
    EXPECT_TRUE(t.getAuditInfo().IsNull());
    EXPECT_TRUE(t.getAllAuditInfo().IsNull());
    EXPECT_TRUE(t.getTransactionInfo().IsNull());
    EXPECT_TRUE(t.getDigest().isNull());
    EXPECT_FALSE(t.getOutputHandled());
    t.setOutputHandled(true);
    EXPECT_TRUE(t.getOutputHandled());
    t.setOutputHandled(false);
    EXPECT_FALSE(t.getOutputHandled());

    Instance instance;
    EXPECT_TRUE(instance.getClassname().isNull());
    EXPECT_EQ(instance.getNumberOfProperties(), 0u);
    for (size_t index : {size_t(0), size_t(1), size_t(-1)})
        EXPECT_TRUE(instance.getPropertyAt(index).IsNull()) << index;
    for (const char* name : {"", "Name", "x"})
        EXPECT_TRUE(instance.getPropertyByName(name).IsNull()) << name;

    Reference reference;
    EXPECT_EQ(str(reference.getName()), "N/A");
    EXPECT_EQ(str(reference.getFirstKey()), "N/A");
    EXPECT_EQ(str(reference.getAssociatedObjectType()), "N/A");
    EXPECT_TRUE(reference.getSecondKeys().isEmpty());
}

TEST(WexaProviderTransactionTest, DllVersionIsPlatformVersion)
{
    WXNString version("unchanged");
    ASSERT_TRUE(WexaProviderGetDllVersion(version));
    char* expected = dv_si_format_version(dv_platform_version, 0, nullptr, 0);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(str(version), expected);
    EXPECT_FALSE(version.isNull());
    free(expected);
}
