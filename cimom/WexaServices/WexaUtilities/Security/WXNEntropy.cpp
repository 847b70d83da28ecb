#include "WXNEntropy.h"

#include "CryptoLog.h"
#include "SSLManager.h"
#include "WexaBaseException.h"

namespace {

const char Source[] = "WXNEntropy";

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

}  // namespace

WXNEntropy::WXNEntropy() : WXNEntropy(SSL_RAND_ALG_RANDOM) {}

WXNEntropy::WXNEntropy(const QUMO_SSL_RANDOM_ALGORITHM& algorithm)
{
    try {
        rand = WXNSmrPtr<ISSLEntropy>(SSLManager::createEntropy(algorithm));
    } catch (const WexaBaseException& e) {
        logError("Error creating cryptographic object (" + e.getMessage() + ")");
    } catch (...) {
        logError("Unknown error creating cryptographic object");
    }
}

WXNEntropy::~WXNEntropy() {}

WXNSecureBuffer WXNEntropy::entropy(WXNuint32 count)
{
    if (rand.IsNull()) {
        logError("Entropy object is NULL");
        return WXNSecureBuffer();
    }
    if (count == 0)
        return WXNSecureBuffer();
    try {
        WXNSecureBuffer bytes = rand->entropy(count);
        // Fewer bytes than asked would pass for random data that is not.
        if (bytes.size() == count)
            return bytes;
        logError("Error generating random data (short read)");
    } catch (const WexaBaseException& e) {
        logError("Error generating random data (" + e.getMessage() + ")");
    } catch (...) {
        logError("Unknown error generating random data");
    }
    return WXNSecureBuffer();
}
