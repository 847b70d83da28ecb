#include "WXNEntropy.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>

#include "CryptoLog.h"
#include "WXNLog.h"

namespace {

const char Source[] = "WXNEntropy";

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

WXNString openSslError()
{
    return qumo::crypto::takeOpenSslError("random generator failed");
}

}  // namespace

WXNEntropy::WXNEntropy() : _generatorAvailable(false)
{
    // A generator that cannot seed itself is as good as none.
    if (RAND_status() == 1) {
        _generatorAvailable = true;
    } else {
        logError("Error creating cryptographic object (" + openSslError() + ")");
    }
}

WXNEntropy::~WXNEntropy() {}

WXNSecureBuffer WXNEntropy::entropy(WXNuint32 count)
{
    WXNSecureBuffer result;
    if (!_generatorAvailable) {
        logError("Entropy object is NULL");
        return result;
    }
    if (count == 0)
        return result;
    try {
        WXNSecureBuffer bytes(count);
        unsigned char* p = bytes.writePrivateBuffer(count);
        WXNuint32 done = 0;
        while (done < count) {
            WXNuint32 chunk = count - done;
            if (chunk > INT_MAX)
                chunk = INT_MAX;
            if (RAND_priv_bytes(p + done, static_cast<int>(chunk)) != 1) {
                logError("Error generating random data (" + openSslError() + ")");
                return result;
            }
            done += chunk;
        }
        return bytes;
    } catch (const std::exception&) {
        logError("Unknown error generating random data");
    }
    return result;
}
