// The crypto facades' error lines: in a process without a server log they
// are dropped and nothing is thrown (the facade still reports the failure
// in what it returns); once the log exists they reach it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "CryptoLog.h"
#include "Encrypt.h"
#include "SecurityTestLog.h"
#include "WXNLog.h"

TEST(CryptoLog, DroppedWithoutALogWrittenWithOne)
{
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
    EXPECT_NO_THROW(qumo::crypto::logCryptoError("Encrypt", "no log here"));
    // A facade that fails (no installation key) logs and does not throw.
    EXPECT_NO_THROW({
        qumo::crypto::Encrypt cipher(SSL_SYM_ALG_AES_128_OFB);
        EXPECT_FALSE(cipher.isReady());
        uint32_t n = 1;
        EXPECT_EQ(cipher.EncryptData(reinterpret_cast<const unsigned char*>("x"), 1, &n), nullptr);
        EXPECT_EQ(n, 0u);
        qumo::crypto::Encrypt defaulted;
        EXPECT_FALSE(defaulted.isReady());
    });

    sectest::RecordingLog* log = new sectest::RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    qumo::crypto::logCryptoError("Encrypt", "now logged");
    EXPECT_EQ(log->take(), std::vector<std::string>{"Encrypt|1|now logged"});
}
