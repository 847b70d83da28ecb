// Everything enciphered under the installation key when the TLS adapter
// has no cipher to give (a stand-in adapter without "CreateSymCipher" is
// loaded first): the cipher says why and refuses every operation, the
// streams open nothing and leave existing files alone, a record holds
// nothing, and a pass phrase cannot be saved.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "Encrypt.h"
#include "Passphrase.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "WXNEncryptString.h"
#include "WXNFileSecureIStream.h"
#include "WXNFileSecureOStream.h"
#include "WXNLog.h"
#include "../../test/wxn_test_util.h"

namespace {

std::string logText(sectest::RecordingLog& log)
{
    std::string text;
    for (const std::string& line : log.take())
        text += line + "\n";
    return text;
}

}  // namespace

TEST(EncryptWithoutAdapter, NothingIsEncipheredAndNothingIsLost)
{
    const char* build = std::getenv("QUMO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    ASSERT_NE(dlopen((std::string(build) + "/lib/standin/libTlsBridge.so").c_str(),
                     RTLD_NOW | RTLD_GLOBAL),
              nullptr)
        << dlerror();
    wxntest::TempDir config;
    ::setenv("PELK_QUMO_DIR_CONFIG", config.path().c_str(), 1);
    QumoConfigManager::getInstance()->setString("Security", "CertificatesDirectory",
                                                config.path().c_str());
    sectest::RecordingLog* log = new sectest::RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    QumoSecurityHelper::getInstance();
    log->take();

    {
        qumo::crypto::Encrypt cipher(SSL_SYM_ALG_AES_128_OFB);
        EXPECT_FALSE(cipher.isReady());
        uint32_t n = 5;
        EXPECT_EQ(cipher.EncryptData(reinterpret_cast<const unsigned char*>("x"), 1, &n), nullptr);
        EXPECT_EQ(n, 0u);
    }
    const std::string lines = logText(*log);
    EXPECT_EQ(lines.find("Encrypt|1|Error creating symmetric cipher object ("), 0u) << lines;
    EXPECT_NE(lines.find(")\nEncrypt|1|Symmetric object is NULL\n"
                         "Encrypt|1|Encrypt object is invalid\n"
                         "Encrypt|1|Symmetric object is NULL\n"),
              std::string::npos)
        << lines;

    const std::string kept = config / "kept";
    wxntest::writeFile(kept, "earlier content");
    {
        WXNFileSecureOStream out(kept.c_str(), std::ios::out, 0);
        EXPECT_FALSE(out.is_open());
        EXPECT_FALSE(out.good());
        WXNFileSecureIStream in(kept.c_str(), std::ios::in, 0);
        EXPECT_FALSE(in.is_open());
        EXPECT_FALSE(in.good());
    }
    EXPECT_EQ(wxntest::readFile(kept), "earlier content");

    WXNEncryptString line("abc");
    EXPECT_EQ(line.buffer(), nullptr);
    EXPECT_EQ(line.length(), 0u);

    EXPECT_EQ(wxntest::utilityFailure([] { Passphrase::SetPassphrase("a pass phrase"); }),
              "Passphrase::SetPassphrase|Exception while saving passphrase data|27141");
    EXPECT_FALSE(wxntest::exists(config / "Passphrase.dll"));
}
