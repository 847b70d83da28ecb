#include "Encrypt.h"

#include <cstdlib>
#include <cstring>

#include "CryptoLog.h"
#include "InstallationKey.h"
#include "QumoSecurityHelper.h"
#include "SSLManager.h"
#include "WXNSecureAllocator.h"
#include "WexaBaseException.h"

namespace qumo {
namespace crypto {

namespace {

const char Source[] = "Encrypt";
const uint32_t KeySize = 16;
const size_t TextLimit = 64;
const char Invalid[] = "Encrypt object is invalid";
const char NoCipher[] = "Symmetric object is NULL";
const char CreateFailed[] = "Error creating symmetric cipher object (";

void logError(const WXNString& text)
{
    logCryptoError(Source, text);
}

QUMO_SSL_SYM_CIPHER_ALGORITHM configuredAlgorithm()
{
    try {
        return QumoSecurityHelper::getInstance()->getEncryptionAlgorithm();
    } catch (const WexaBaseException& e) {
        logError(CreateFailed + e.getMessage() + ")");
    } catch (...) {
        logError("Unknown error creating cryptographic object");
    }
    return SSL_SYM_ALG_NULL;
}

}  // namespace

const Encrypt::Encrypt_Alg Encrypt::g_iEncrypt_Algorithms[2] = {Encrypt::AES, Encrypt::RC4};

Encrypt::Encrypt() : Encrypt(configuredAlgorithm()) {}

Encrypt::Encrypt(QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm)
    : _encryptKey(), _encryptIV(), _status(false), _encryptKeySize(0), _encryptIVSize(0),
      _encryptAlgorithm(SSL_SYM_ALG_NULL)
{
    initData(algorithm);
}

Encrypt::~Encrypt()
{
    cleanup();
    wxnSecureWipe(_encryptKey, sizeof _encryptKey);
    wxnSecureWipe(_encryptIV, sizeof _encryptIV);
}

void Encrypt::initData(QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm)
{
    _encryptAlgorithm = algorithm;
    _encryptKeySize = KeySize;
    _encryptIVSize = IVSize;
    const InstallationKey key;
    if (!key.isValid())
        return;  // logged by the key
    std::memcpy(_encryptKey, key.cipherKey().buffer(), KeySize);
    initAlgorithm(algorithm);
    // No two objects share a key stream: each draws its own IV.
    if (_status)
        SetIV(nullptr);
}

void Encrypt::initAlgorithm(QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm)
{
    if (algorithm != SSL_SYM_ALG_AES_128_OFB) {
        // Enciphered files and records rest on a stream mode of this key
        // and IV size; nothing else reads them back.
        logError(WXNString(CreateFailed) + "files are enciphered with AES-128-OFB only)");
    } else {
        try {
            symcipher.reset(SSLManager::createSymCipher(algorithm));
        } catch (const WexaBaseException& e) {
            logError(CreateFailed + e.getMessage() + ")");
        } catch (...) {
            logError("Unknown error creating cryptographic object");
        }
    }
    if (!symcipher) {
        logError(NoCipher);
        return;
    }
    keyCipher();
}

void Encrypt::keyCipher()
{
    symcipher->setCipher(WXNSecureBuffer(_encryptKey, _encryptKeySize),
                         WXNBuffer(_encryptIV, _encryptIVSize));
    _status = true;
}

bool Encrypt::drawIV()
{
    try {
        const WXNBuffer fresh = symcipher->generateIV();
        if (fresh.size() == IVSize) {
            std::memcpy(_encryptIV, fresh.buffer(), IVSize);
            return true;
        }
        logError(WXNString(CreateFailed) + "no random initialisation vector)");
    } catch (const WexaBaseException& e) {
        logError(CreateFailed + e.getMessage() + ")");
    } catch (...) {
        logError("Unknown error creating cryptographic object");
    }
    return false;
}

void Encrypt::SetIV(const unsigned char* iv)
{
    _status = false;
    if (!symcipher) {
        logError(NoCipher);
        return;
    }
    if (iv != nullptr)
        std::memcpy(_encryptIV, iv, IVSize);
    else if (!drawIV())
        return;
    try {
        keyCipher();
    } catch (const WexaBaseException& e) {
        logError(e.getMessage());
    } catch (...) {
        logError("Unknown error setting cipher key and iv");
    }
}

void Encrypt::cleanup()
{
    if (!symcipher) {
        logError(NoCipher);
        return;
    }
    symcipher.reset();
}

void Encrypt::SetCipher(const char* key, const char* iv)
{
    _status = false;
    cleanup();
    if (key == nullptr || iv == nullptr)
        return;
    const size_t keyLength = ::strnlen(key, TextLimit + 1);
    const size_t ivLength = ::strnlen(iv, TextLimit + 1);
    if (keyLength > TextLimit || ivLength > TextLimit)
        return;
    std::memcpy(_encryptKey, key, keyLength + 1);
    std::memcpy(_encryptIV, iv, ivLength + 1);
    initAlgorithm(_encryptAlgorithm);
}

char* Encrypt::EncryptData(const unsigned char* data, uint32_t length, uint32_t* outLength)
{
    return apply(true, data, length, outLength);
}

char* Encrypt::DecryptData(const unsigned char* data, uint32_t length, uint32_t* outLength)
{
    return apply(false, data, length, outLength);
}

char* Encrypt::apply(bool encrypt, const unsigned char* data, uint32_t length,
                     uint32_t* outLength)
{
    if (outLength == nullptr || length == UINT32_MAX || !_status ||
        (data == nullptr && length > 0)) {
        logError(Invalid);
        if (outLength != nullptr)
            *outLength = 0;
        return nullptr;
    }
    *outLength = 0;
    if (!symcipher) {
        logError(NoCipher);
        return nullptr;
    }
    if (length == 0)
        return static_cast<char*>(std::calloc(1, 1));
    try {
        unsigned int produced = 0;
        unsigned int allocated = 0;
        unsigned char* out = encrypt ? symcipher->encryptUpdate(data, length, produced, allocated)
                                     : symcipher->decryptUpdate(data, length, produced, allocated);
        if (produced == length) {
            *outLength = produced;
            return reinterpret_cast<char*>(out);
        }
        ReleaseData(reinterpret_cast<char*>(out), allocated);
        logError("Symmetric cipher gave " + WXNString::itoa(produced) + " bytes for " +
                 WXNString::itoa(length));
    } catch (const WexaBaseException& e) {
        logError(e.getMessage());
    } catch (...) {
        logError("Unknown error during cryptographic operation");
    }
    // The key stream has lost its place: nothing after this would decipher.
    _status = false;
    return nullptr;
}

void Encrypt::EncryptChar(char* c)
{
    if (!_status || c == nullptr) {
        logError(Invalid);
        return;
    }
    uint32_t n = 0;
    char* out = apply(true, reinterpret_cast<const unsigned char*>(c), 1, &n);
    if (out != nullptr && n == 1)
        *c = out[0];
    ReleaseData(out, n);
}

void Encrypt::DecryptChar(char* c)
{
    if (!_status || c == nullptr) {
        logError(Invalid);
        return;
    }
    uint32_t n = 0;
    char* out = apply(false, reinterpret_cast<const unsigned char*>(c), 1, &n);
    if (out != nullptr && n == 1)
        *c = out[0];
    ReleaseData(out, n);
}

void Encrypt::ReleaseData(char* data, uint32_t length)
{
    if (data == nullptr)
        return;
    wxnSecureWipe(data, length);
    std::free(data);
}

}  // namespace crypto
}  // namespace qumo
