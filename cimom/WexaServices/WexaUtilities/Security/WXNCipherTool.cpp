#include "WXNCipherTool.h"

#include <exception>

#include "CryptoLog.h"
#include "InstallationKey.h"
#include "SSLManager.h"
#include "WexaBaseException.h"

namespace {

const char Source[] = "WXNCipherTool";

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

// Runs one cipher call: the empty result when there is no cipher or the
// call fails, each failure logged with the operation's texts.
template <class Result, class Call>
Result guarded(const WXNSmrPtr<ISSLSymCipher>& cipher, const char* errorText,
               const char* unknownText, Call call)
{
    if (cipher.IsNull()) {
        logError("Symmetric cipher object is NULL");
        return Result();
    }
    try {
        return call(*cipher);
    } catch (const WexaBaseException& e) {
        logError(WXNString(errorText) + e.getMessage() + ")");
    } catch (...) {
        logError(unknownText);
    }
    return Result();
}

WXNSecureBuffer secureCopy(const WXNBuffer& bytes)
{
    return WXNSecureBuffer(bytes.buffer(), bytes.size());
}

}  // namespace

WXNCipherTool::WXNCipherTool() : WXNCipherTool(SSL_SYM_ALG_AES_256_CBC) {}

WXNCipherTool::WXNCipherTool(const QUMO_SSL_SYM_CIPHER_ALGORITHM& algorithm)
{
    try {
        symcipher = WXNSmrPtr<ISSLSymCipher>(SSLManager::createSymCipher(algorithm));
    } catch (const WexaBaseException& e) {
        logError("Error creating symmetric cipher object (" + e.getMessage() + ")");
    } catch (...) {
        logError("Unknown error creating symmetric cipher object");
    }
}

WXNCipherTool::~WXNCipherTool() {}

void WXNCipherTool::setCipher(const WXNSecureBuffer& key, const WXNBuffer& iv)
{
    if (symcipher.IsNull()) {
        logError("Symmetric cipher object is NULL");
        return;
    }
    try {
        symcipher->setCipher(key, iv);
    } catch (const WexaBaseException& e) {
        logError(e.getMessage());
    } catch (...) {
        logError("Unknown error setting cipher key and iv");
    }
}

void WXNCipherTool::setCipher(const WXNSecureBuffer& key, const WXNSecureBuffer& iv)
{
    setCipher(key, WXNBuffer(iv.buffer(), iv.size()));
}

WXNSecureBuffer WXNCipherTool::generateCipherKey() const
{
    return guarded<WXNSecureBuffer>(symcipher, "Error generating cipher key (",
                                    "Unknown error generating cipher key",
                                    [](ISSLSymCipher& c) { return c.generateCipherKey(); });
}

WXNSecureBuffer WXNCipherTool::generateIV() const
{
    return guarded<WXNSecureBuffer>(symcipher, "Error generating iv (",
                                    "Unknown error generating iv",
                                    [](ISSLSymCipher& c) { return secureCopy(c.generateIV()); });
}

WXNSecureBuffer WXNCipherTool::encrypt(const WXNSecureBuffer& clearText) const
{
    return guarded<WXNSecureBuffer>(symcipher, "Error encrypting data (",
                                    "Unknown error encrypting data",
                                    [&](ISSLSymCipher& c) { return c.encrypt(clearText); });
}

WXNSecureBuffer WXNCipherTool::decrypt(const WXNSecureBuffer& cipherText) const
{
    return guarded<WXNSecureBuffer>(symcipher, "Error decrypting data (",
                                    "Unknown error decrypting data",
                                    [&](ISSLSymCipher& c) { return c.decrypt(cipherText); });
}

WXNuint32 WXNCipherTool::getKeySize() const
{
    return guarded<WXNuint32>(symcipher, "Error retrieving key size (",
                              "Unknown error retrieving key size",
                              [](ISSLSymCipher& c) { return c.getKeySize(); });
}

WXNuint32 WXNCipherTool::getIVSize() const
{
    return guarded<WXNuint32>(symcipher, "Error retrieving iv size (",
                              "Unknown error retrieving iv size",
                              [](ISSLSymCipher& c) { return c.getIVSize(); });
}

WXNuint32 WXNCipherTool::getBlockSize() const
{
    return guarded<WXNuint32>(symcipher, "Error retrieving block size (",
                              "Unknown error retrieving block size",
                              [](ISSLSymCipher& c) { return c.getBlockSize(); });
}

WXNSecureBuffer WXNCipherTool::legacyCipherKey() const
{
    qumo::crypto::InstallationKey key;
    return key.isValid() ? key.cipherKey() : WXNSecureBuffer();
}
