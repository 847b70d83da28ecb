#include "Encrypt.h"

#include <openssl/evp.h>

#include <climits>
#include <cstring>

#include "CryptoLog.h"
#include "WXNEntropy.h"

namespace qumo {
namespace crypto {

namespace {

const char Source[] = "Encrypt";
const uint32_t KeySize = 16;

void logError(const WXNString& text)
{
    logCryptoError(Source, text);
}

}  // namespace

Encrypt::Encrypt(const WXNSecureBuffer& key, const unsigned char* iv)
    : _encryptIV(), symcipher(nullptr), _status(false)
{
    if (key.size() != KeySize) {
        logError("Encrypt object is invalid");
        return;
    }
    if (iv != nullptr) {
        std::memcpy(_encryptIV, iv, IVSize);
    } else {
        WXNEntropy source;
        const WXNSecureBuffer fresh = source.entropy(IVSize);
        if (fresh.size() != IVSize) {
            logError("Encrypt object is invalid");
            return;
        }
        std::memcpy(_encryptIV, fresh.buffer(), IVSize);
    }
    symcipher = EVP_CIPHER_CTX_new();
    if (symcipher == nullptr) {
        logError("Error creating symmetric cipher object (" +
                 takeOpenSslError("out of memory") + ")");
        return;
    }
    // OFB enciphers and deciphers alike; one direction serves both.
    if (EVP_EncryptInit_ex(symcipher, EVP_aes_128_ofb(), nullptr, key.buffer(), _encryptIV) != 1) {
        logError("Error creating symmetric cipher object (" +
                 takeOpenSslError("AES-128-OFB unavailable") + ")");
        cleanup();
        return;
    }
    _status = true;
}

Encrypt::~Encrypt()
{
    cleanup();
}

void Encrypt::cleanup()
{
    if (symcipher != nullptr) {
        EVP_CIPHER_CTX_free(symcipher);
        symcipher = nullptr;
    }
    _status = false;
}

bool Encrypt::EncryptData(const unsigned char* in, uint32_t length, unsigned char* out)
{
    return _apply(in, length, out);
}

bool Encrypt::DecryptData(const unsigned char* in, uint32_t length, unsigned char* out)
{
    return _apply(in, length, out);
}

bool Encrypt::_apply(const unsigned char* in, uint32_t length, unsigned char* out)
{
    if (!_status) {
        logError("Encrypt object is invalid");
        return false;
    }
    while (length > 0) {
        const int chunk = length > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
        int produced = 0;
        if (EVP_EncryptUpdate(symcipher, out, &produced, in, chunk) != 1 || produced != chunk) {
            logError("Error in symmetric cipher (" + takeOpenSslError("cipher failed") + ")");
            // The key stream has lost its place: nothing after this is usable.
            cleanup();
            return false;
        }
        in += chunk;
        out += chunk;
        length -= static_cast<uint32_t>(chunk);
    }
    return true;
}

}  // namespace crypto
}  // namespace qumo
