#include "SSLManager.h"

#include <cstdlib>

#include "WXNLog.h"
#include "WexaBaseException.h"

namespace {

WexaBaseException failure(const char* who, const WXNString& message)
{
    return WexaBaseException("SSLManager", "QUMO", who, message, -1);
}

}  // namespace

std::atomic<SSLManager*> SSLManager::instance{nullptr};
std::mutex SSLManager::once;
TlsBridgeHandle SSLManager::handle = nullptr;

SSLManager::SSLManager()
{
    loadLibrary();
}

SSLManager::~SSLManager()
{
    try {
        unloadLibrary();
    } catch (const WexaBaseException& e) {
        WXNLog::log("QUMO", e.getMessage(), WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH,
                    0, WXNLog::CIMOMLOG);
    }
}

void SSLManager::loadLibrary()
{
    char* reason = nullptr;
    TlsBridgeHandle loaded = nullptr;
    if (dv_si_library_nload(LIBRARY_BASE, &reason, &loaded) == 0 && loaded != nullptr) {
        handle = loaded;
        return;
    }
    WXNString text(reason != nullptr ? reason : "Unknown");
    std::free(reason);
    throw failure("loadLibrary", WXNString("Could not load TlsBridge shared library. Reason: ") +
                                     "Failed to load " + LIBRARY_BASE + " : " + text);
}

void SSLManager::unloadLibrary()
{
    if (handle != nullptr && dv_si_library_unload(handle) != 0)
        throw failure("unloadLibrary", WXNString("Failed to unload lib/") + LIBRARY_BASE);
    handle = nullptr;
}

void SSLManager::createInstance()
{
    if (instance.load() != nullptr)
        return;
    // Stored only once the constructor has returned; a failed load leaves
    // the manager unloaded.
    SSLManager* made = new SSLManager();
    instance.store(made, std::memory_order_release);
}

SSLManager* SSLManager::getInstance()
{
    SSLManager* current = instance.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    // A mutex rather than a once flag: a failed load must let the exception
    // out and leave the next caller free to try again.
    std::lock_guard<std::mutex> guard(once);
    createInstance();
    return instance.load();
}

void* SSLManager::entry(const char* who, const char* name)
{
    getInstance();
    void* found = dv_si_lib_find_symbol(handle, nullptr, name);
    if (found == nullptr)
        throw failure(who, WXNString("Could not find SSL library function: ") + name);
    return found;
}

void SSLManager::initialize(bool fips140)
{
    reinterpret_cast<InitializePtr>(entry("initialize", "Initialize"))(fips140);
}

bool SSLManager::isFIPSMode()
{
    return reinterpret_cast<IsFIPSModePtr>(entry("isFIPSMode", "IsFIPSMode"))();
}

ISSLSSL* SSLManager::createSSL()
{
    return reinterpret_cast<ISSLSSLPtr>(entry("createSSL", "CreateSSL"))();
}

ISSLCert* SSLManager::createCert()
{
    return reinterpret_cast<ISSLCertPtr>(entry("createCert", "CreateCert"))();
}

ICert* SSLManager::createCertificate(const WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format)
{
    return reinterpret_cast<ICertificatePtr>(entry("createCertificate", "CreateCertificate"))(
        buffer, format);
}

ICert* SSLManager::createCertificate(const WXNString& filename, const QUMO_CERT_FORMAT& format)
{
    return reinterpret_cast<ICertificateFromFilePtr>(
        entry("createCertificate", "CreateCertificateFromFile"))(filename, format);
}

ICertificateStore* SSLManager::createCertificateStore()
{
    return reinterpret_cast<ICertificateStorePtr>(
        entry("createCertificateStore", "CreateCertificateStore"))();
}

ISSLPKCS12* SSLManager::createPKCS12()
{
    return reinterpret_cast<ISSLPKCS12Ptr>(entry("createPKCS12", "CreatePKCS12"))();
}

ISSLEntropy* SSLManager::createEntropy(QUMO_SSL_RANDOM_ALGORITHM alg)
{
    return reinterpret_cast<ISSLEntropyPtr>(entry("createEntropy", "CreateEntropy"))(alg);
}

ISSLDigest* SSLManager::createDigest(QUMO_SSL_DIGEST_ALGORITHM alg)
{
    return reinterpret_cast<ISSLDigestPtr>(entry("createDigest", "CreateDigest"))(alg);
}

ISSLSymCipher* SSLManager::createSymCipher(QUMO_SSL_SYM_CIPHER_ALGORITHM alg)
{
    return reinterpret_cast<ISSLSymCipherPtr>(entry("createSymCipher", "CreateSymCipher"))(alg);
}
