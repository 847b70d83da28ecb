// The key and certificate tool when the TLS adapter cannot make its
// certificate or PKCS#12 objects (a stand-in adapter without those entry
// points is loaded first): every operation fails with a logged error, and
// the first-start generation answers false instead of throwing. (The
// stand-in's random source repeats itself, so the generation already fails
// at its temporary files.)
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KeyToolTestSupport.h"
#include "WXNSSLKeyTool.h"

using namespace keytooltest;

namespace {

bool loadStandIn()
{
    const char* build = std::getenv("QUMO_BUILD_DIR");
    if (build == nullptr)
        return false;
    const std::string path = std::string(build) + "/lib/standin/libTlsBridge.so";
    return dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr;
}

}  // namespace

TEST(WXNSSLKeyToolWithoutAdapter, EveryOperationFailsWithALoggedError)
{
    ASSERT_TRUE(loadStandIn()) << dlerror();
    Installation inst;
    takeLog();
    EXPECT_EQ("WXNSSLKeyTool::doesCertificateExist|Certificate object is NULL|16528",
              failure([] { tool().doesCertificateExist(bytes("data")); }));
    std::vector<std::string> lines = takeLog();
    ASSERT_EQ(2u, lines.size());
    EXPECT_TRUE(startsWith(lines[0], "Error creating certificate object (")) << lines[0];
    EXPECT_EQ("Certificate object is NULL", lines[1]);

    // Without a PKCS#12 object the bare text is wrapped; the adapter's
    // random source still gives the new pass phrase.
    WXNSecureBuffer data, cert, key;
    WXNString phrase;
    const std::string read =
        failure([&] { tool().readFromPKCS12(bytes("p12"), "secret", cert, key); });
    EXPECT_TRUE(startsWith(read, "WXNSSLKeyTool::readFromPKCS12|Error reading certificate and "
                                 "keys ("))
        << read;
    const std::string written = failure([&] { tool().writeToPKCS12(data, phrase, cert, key); });
    EXPECT_TRUE(startsWith(written, "WXNSSLKeyTool::writeToPKCS12|Error writing certificate and "
                                    "keys ("))
        << written;
    EXPECT_EQ(24u, phrase.length());
    EXPECT_TRUE(data.isEmpty());

    // The first-start generation answers false, with its reason logged.
    takeLog();
    EXPECT_FALSE(WXNSSLKeyTool::generateCertificate());
    lines = takeLog();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(startsWith(lines.back(), "Exception while generating keys-pair/CSR/certificate "))
        << lines.back();
    EXPECT_TRUE(inst.files().empty());
}
