// Settings the server object reads while it is built: the provider
// transaction time-out with its older key.
#include "CimomTestSupport.h"

namespace {

TEST(CIMOMConfiguration, TransactionTimeoutFallsBackToTheOlderKey)
{
    QumoConfigManager& settings = *QumoConfigManager::getInstance();
    EXPECT_EQ(600, CIMOM::configuredTransactionTimeout()) << "neither key";

    ASSERT_TRUE(settings.setUint32("QUMO", "TransactionTimeout", 900));
    EXPECT_EQ(900, CIMOM::configuredTransactionTimeout()) << "the older key alone";
    int32_t stored = 0;
    EXPECT_TRUE(settings.getSint32("QUMO", "CimTransactionTimeout", stored));
    EXPECT_EQ(900, stored) << "kept under the current key";

    ASSERT_TRUE(settings.setSint32("QUMO", "CimTransactionTimeout", 30));
    EXPECT_EQ(30, CIMOM::configuredTransactionTimeout()) << "the current key wins";
}

}  // namespace
