// The plug-in's C entry points: the FIPS choice, the toolkit start and the
// object factories. Every object returned is new and belongs to the caller.
//
// Exactly these eleven entry points are exported, at VERS_1.0
// (TlsBridge.map).
#include <type_traits>

#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityStrings.h"
#include "TlsBridgeEntryPoints.h"
#include "Torvane/TorvaneCert.h"
#include "Torvane/TorvaneDigest.h"
#include "Torvane/TorvaneEntropy.h"
#include "Torvane/TorvaneInstance.h"
#include "Torvane/TorvaneSSL.h"
#include "Torvane/TorvaneSymCipher.h"
#include "WXNLog.h"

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

// The security settings' FIPS choice. The settings helper reports what it
// reads in the server log, so it cannot be built in a process without logs
// (tools, tests); such a process reads the same setting from the store.
bool configuredFIPSMode()
{
    try {
        return QumoSecurityHelper::getInstance()->isFIPSModeConfiguration();
    } catch (const WXNLog::LogException&) {
        bool fips = false;
        QumoConfigManager::getInstance()->getBool(qumo::SecurityStrings::Security,
                                                  qumo::SecurityStrings::FIPSMode, fips);
        return fips;
    }
}

void setFIPSMode()
{
    if (isFIPSModeSet)
        return;
    setFIPSMode(configuredFIPSMode());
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

TLSBRIDGE_EXPORT ISSLCert* CreateCert()
{
    setFIPSMode();
    return new TorvaneCert();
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
static_assert(std::is_same<decltype(&CreateCert), ISSLCertPtr>::value, "CreateCert");
static_assert(std::is_same<decltype(&CreateEntropy), ISSLEntropyPtr>::value, "CreateEntropy");
static_assert(std::is_same<decltype(&CreateDigest), ISSLDigestPtr>::value, "CreateDigest");
static_assert(std::is_same<decltype(&CreateSymCipher), ISSLSymCipherPtr>::value,
              "CreateSymCipher");

// Single certificates and the trusted-certificate store.
#include "Torvane/TorvaneCertificate.h"
#include "Torvane/TorvaneCertificateStore.h"

TLSBRIDGE_EXPORT ICert* CreateCertificate(const WXNSecureBuffer& buffer,
                                          const QUMO_CERT_FORMAT& format)
{
    setFIPSMode();
    return new TorvaneCertificate(buffer, format);
}

TLSBRIDGE_EXPORT ICert* CreateCertificateFromFile(const WXNString& filename,
                                                  const QUMO_CERT_FORMAT& format)
{
    setFIPSMode();
    return new TorvaneCertificate(filename, format);
}

TLSBRIDGE_EXPORT ICertificateStore* CreateCertificateStore()
{
    setFIPSMode();
    return new TorvaneCertificateStore();
}

static_assert(std::is_same<decltype(&CreateCertificate), ICertificatePtr>::value,
              "CreateCertificate");
static_assert(std::is_same<decltype(&CreateCertificateFromFile), ICertificateFromFilePtr>::value,
              "CreateCertificateFromFile");
static_assert(std::is_same<decltype(&CreateCertificateStore), ICertificateStorePtr>::value,
              "CreateCertificateStore");

// PKCS#12 packing and unpacking.
#include "Torvane/TorvanePKCS12.h"

TLSBRIDGE_EXPORT ISSLPKCS12* CreatePKCS12()
{
    setFIPSMode();
    return new TorvanePKCS12();
}

static_assert(std::is_same<decltype(&CreatePKCS12), ISSLPKCS12Ptr>::value, "CreatePKCS12");
