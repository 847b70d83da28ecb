#include "WXNCipherTool.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "CryptoLog.h"
#include "WXNEntropy.h"

namespace {

const char Source[] = "WXNCipherTool";

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

// The error text, OpenSSL's reason and ")".
void logOpenSslError(const char* text)
{
    logError(WXNString(text) + qumo::crypto::takeOpenSslError("cipher operation failed") + ")");
}

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

WXNCipherTool::WXNCipherTool() : _cipher(EVP_aes_256_cbc()), _keySet(false)
{
    if (_cipher == nullptr)
        logOpenSslError("Error creating symmetric cipher object (");
}

WXNCipherTool::~WXNCipherTool() {}

void WXNCipherTool::setCipher(const WXNSecureBuffer& key, const WXNSecureBuffer& iv)
{
    _keySet = false;
    if (_cipher == nullptr) {
        logError("Symmetric cipher object is NULL");
        return;
    }
    if (key.size() != static_cast<uint32_t>(EVP_CIPHER_key_length(_cipher)) ||
        iv.size() != static_cast<uint32_t>(EVP_CIPHER_iv_length(_cipher))) {
        logError("Error setting cipher (key or iv of the wrong size)");
        return;
    }
    _key = key;
    _iv = iv;
    _keySet = true;
}

WXNSecureBuffer WXNCipherTool::generateCipherKey() const
{
    if (_cipher == nullptr) {
        logError("Symmetric cipher object is NULL");
        return WXNSecureBuffer();
    }
    return _random(EVP_CIPHER_key_length(_cipher), "Error generating cipher key (");
}

WXNSecureBuffer WXNCipherTool::generateIV() const
{
    if (_cipher == nullptr) {
        logError("Symmetric cipher object is NULL");
        return WXNSecureBuffer();
    }
    return _random(EVP_CIPHER_iv_length(_cipher), "Error generating iv (");
}

WXNSecureBuffer WXNCipherTool::encrypt(const WXNSecureBuffer& clearText) const
{
    return _run(true, clearText);
}

WXNSecureBuffer WXNCipherTool::decrypt(const WXNSecureBuffer& cipherText) const
{
    return _run(false, cipherText);
}

WXNSecureBuffer WXNCipherTool::_random(int count, const char* errorText) const
{
    WXNEntropy entropy;
    WXNSecureBuffer bytes = entropy.entropy(static_cast<WXNuint32>(count));
    if (bytes.size() != static_cast<uint32_t>(count)) {
        logError(WXNString(errorText) + "no random data)");
        return WXNSecureBuffer();
    }
    return bytes;
}

WXNSecureBuffer WXNCipherTool::_run(bool encrypting, const WXNSecureBuffer& input) const
{
    const char* errorText = encrypting ? "Error encrypting data (" : "Error decrypting data (";
    if (_cipher == nullptr) {
        logError("Symmetric cipher object is NULL");
        return WXNSecureBuffer();
    }
    if (!_keySet) {
        logError(WXNString(errorText) + "no key set)");
        return WXNSecureBuffer();
    }
    const int block = EVP_CIPHER_block_size(_cipher);
    if (input.size() > static_cast<uint32_t>(INT_MAX - 2 * block)) {
        logError(WXNString(errorText) + "input too large)");
        return WXNSecureBuffer();
    }
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), _cipher, nullptr, _key.buffer(),
                                      _iv.buffer(), encrypting ? 1 : 0) != 1) {
        logOpenSslError(errorText);
        return WXNSecureBuffer();
    }
    const int inLength = static_cast<int>(input.size());
    WXNSecureBuffer output(static_cast<uint32_t>(inLength + block));
    unsigned char* out = output.writePrivateBuffer(static_cast<uint32_t>(inLength + block));
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, input.buffer(), inLength) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &last) != 1) {
        logOpenSslError(errorText);
        return WXNSecureBuffer();
    }
    output.resize(static_cast<uint32_t>(written + last));
    return output;
}
