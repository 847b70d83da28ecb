// SSLManager: the one place that loads the TLS adapter plug-in (TlsBridge)
// and calls its exported C functions. The plug-in is loaded once per
// process, on first use, and never unloaded; every call looks its entry
// point up by name again. Every object a factory returns is new and owned
// by the caller, who deletes it through its interface.
//
// Failures throw WexaBaseException (type "SSLManager", where "QUMO", code
// -1); exceptions of the plug-in's factories pass through unchanged.
// Class-wide state only; callable from any thread (the load runs once).
#ifndef SSLMANAGER_H
#define SSLMANAGER_H

#include <atomic>
#include <mutex>

#include "TlsBridgeEntryPoints.h"
#include "dv_si_module.h"

typedef dv_lhandle_t TlsBridgeHandle;

class SSLManager {
public:
    // The base name of the TLS layer's library, which the first use loads.
    static constexpr const char* LIBRARY_BASE = "TlsBridge";
    // Hands the FIPS 140 flag to the plug-in, which keeps the first mode set.
    static void initialize(bool fips140);
    static bool isFIPSMode();
    static ISSLSSL* createSSL();
    static ISSLCert* createCert();
    static ICert* createCertificate(const WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format);
    static ICert* createCertificate(const WXNString& filename, const QUMO_CERT_FORMAT& format);
    static ICertificateStore* createCertificateStore();
    static ISSLPKCS12* createPKCS12();
    static ISSLEntropy* createEntropy(QUMO_SSL_RANDOM_ALGORITHM alg);
    static ISSLDigest* createDigest(QUMO_SSL_DIGEST_ALGORITHM alg);
    static ISSLSymCipher* createSymCipher(QUMO_SSL_SYM_CIPHER_ALGORITHM alg);

    virtual ~SSLManager();

private:
    // Loads the plug-in; throws when it cannot.
    SSLManager();
    SSLManager(const SSLManager&) = delete;
    SSLManager& operator=(const SSLManager&) = delete;

    // Loads on the first call; throws the load failure (a later call tries
    // again).
    static SSLManager* getInstance();
    static void createInstance();
    void loadLibrary();
    void unloadLibrary();
    // The entry point, or a throw naming it with who.
    static void* entry(const char* who, const char* name);

    static std::atomic<SSLManager*> instance;
    static std::mutex once;
    static TlsBridgeHandle handle;
};

#endif
