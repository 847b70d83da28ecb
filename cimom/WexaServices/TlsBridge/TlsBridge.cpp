// The plug-in's C entry points: the FIPS choice, the toolkit start and the
// object factories. Every object returned is new and belongs to the caller.
//
// Only the entry points whose classes exist are exported (TlsBridge.map);
// the certificate tool, certificate, certificate store and PKCS#12
// factories come with those classes.
#include <type_traits>

#include "QumoSecurityHelper.h"
#include "TlsBridgeEntryPoints.h"
#include "Torvane/TorvaneDigest.h"
#include "Torvane/TorvaneEntropy.h"
#include "Torvane/TorvaneInstance.h"
#include "Torvane/TorvaneSSL.h"
#include "Torvane/TorvaneSymCipher.h"

#define TLSBRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Decided by the first entry point that runs, from the server's start-up
// thread before its listeners start.
bool isFIPSModeSet = false;

void setFIPSMode(bool fips140)
{
    if (isFIPSModeSet)
        return;
    TorvaneInstance::setFIPS140Mode(fips140);
    isFIPSModeSet = true;
}

void setFIPSMode()
{
    if (isFIPSModeSet)
        return;
    setFIPSMode(QumoSecurityHelper::getInstance()->isFIPSModeConfiguration());
}

}  // namespace

TLSBRIDGE_EXPORT void Initialize(bool fips140)
{
    setFIPSMode(fips140);
    TorvaneInstance::getInstance();
}

TLSBRIDGE_EXPORT bool IsFIPSMode()
{
    setFIPSMode();
    TorvaneInstance::getInstance();
    return TorvaneInstance::getFIPSMode();
}

TLSBRIDGE_EXPORT ISSLSSL* CreateSSL()
{
    setFIPSMode();
    return new TorvaneSSL();
}

TLSBRIDGE_EXPORT ISSLEntropy* CreateEntropy(QUMO_SSL_RANDOM_ALGORITHM alg)
{
    setFIPSMode();
    return new TorvaneEntropy(alg);
}

TLSBRIDGE_EXPORT ISSLDigest* CreateDigest(QUMO_SSL_DIGEST_ALGORITHM alg)
{
    setFIPSMode();
    return new TorvaneDigest(alg);
}

TLSBRIDGE_EXPORT ISSLSymCipher* CreateSymCipher(QUMO_SSL_SYM_CIPHER_ALGORITHM alg)
{
    setFIPSMode();
    return new TorvaneSymCipher(alg);
}

// The loader calls these through its own pointer types.
static_assert(std::is_same<decltype(&Initialize), InitializePtr>::value, "Initialize");
static_assert(std::is_same<decltype(&IsFIPSMode), IsFIPSModePtr>::value, "IsFIPSMode");
static_assert(std::is_same<decltype(&CreateSSL), ISSLSSLPtr>::value, "CreateSSL");
static_assert(std::is_same<decltype(&CreateEntropy), ISSLEntropyPtr>::value, "CreateEntropy");
static_assert(std::is_same<decltype(&CreateDigest), ISSLDigestPtr>::value, "CreateDigest");
static_assert(std::is_same<decltype(&CreateSymCipher), ISSLSymCipherPtr>::value,
              "CreateSymCipher");
