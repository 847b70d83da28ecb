// The plug-in as the TLS layer sees it: only its entry points exported, at
// VERS_1.0, and the entry points working through the loaded library.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "TlsBridgeEntryPoints.h"
#include "TlsTestSupport.h"

using tlstest::failure;

namespace {

std::string pluginPath()
{
    const char* build = std::getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") + "/lib/libTlsBridge.so";
}

void* plugin()
{
    static void* handle = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <class F>
F entry(const char* name)
{
    return reinterpret_cast<F>(dlsym(plugin(), name));
}

}  // namespace

TEST(TlsBridgeExports, OnlyTheEntryPointsAtVers10)
{
    int status = -1;
    const std::string table = tlstest::run("nm -D --defined-only " + pluginPath(), &status);
    ASSERT_EQ(0, status) << table;
    std::set<std::string> names;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(line.rfind(' ') + 1);
        if (name != "VERS_1.0")  // the version's own definition
            names.insert(name);
    }
    const std::set<std::string> expected = {
        "CreateDigest@@VERS_1.0", "CreateEntropy@@VERS_1.0", "CreateSSL@@VERS_1.0",
        "CreateSymCipher@@VERS_1.0", "Initialize@@VERS_1.0", "IsFIPSMode@@VERS_1.0"};
    EXPECT_EQ(expected, names) << table;
}

TEST(TlsBridgeExports, EntryPointsThroughTheLoadedPlugin)
{
    tlstest::useNormalToolkit();
    ASSERT_NE(nullptr, plugin()) << dlerror();
    InitializePtr initialize = entry<InitializePtr>("Initialize");
    IsFIPSModePtr isFIPSMode = entry<IsFIPSModePtr>("IsFIPSMode");
    ISSLDigestPtr createDigest = entry<ISSLDigestPtr>("CreateDigest");
    ISSLEntropyPtr createEntropy = entry<ISSLEntropyPtr>("CreateEntropy");
    ISSLSymCipherPtr createSymCipher = entry<ISSLSymCipherPtr>("CreateSymCipher");
    ISSLSSLPtr createSSL = entry<ISSLSSLPtr>("CreateSSL");
    ASSERT_TRUE(initialize && isFIPSMode && createDigest && createEntropy && createSymCipher &&
                createSSL);

    initialize(false);
    EXPECT_FALSE(isFIPSMode());
    // The choice is made once: a later Initialize changes nothing.
    initialize(true);
    EXPECT_FALSE(isFIPSMode());

    std::unique_ptr<ISSLDigest> digest(createDigest(SSL_DIG_ALG_SHA256));
    const WXNSecureBuffer abc = digest->generate(WXNSecureBuffer("abc", 3));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              tlstest::hex(abc.buffer(), abc.size()));
    EXPECT_EQ("TlsBridge|getTorvaneAlgorithm|Trying to access value out of bound",
              failure([&] { createDigest(SSL_DIG_ALG_LAST); }));
    EXPECT_EQ("TlsBridge|getAlgorithm|Trying to access value out of bound",
              failure([&] { createEntropy(SSL_RAND_ALG_LAST); }));
    EXPECT_EQ(16u, std::unique_ptr<ISSLEntropy>(createEntropy(SSL_RAND_ALG_RANDOM))->entropy(16).size());
    std::unique_ptr<ISSLSymCipher> cipher(createSymCipher(SSL_SYM_ALG_AES_128_OFB));
    cipher->createCipher();
    EXPECT_EQ(7u, cipher->encrypt(WXNSecureBuffer("plugged", 7)).size());
    std::unique_ptr<ISSLSSL> ssl(createSSL());
    EXPECT_EQ("TorvaneSSL|getVerifyResult|SSL object is NULL", failure([&] { ssl->getVerifyResult(); }));
}
