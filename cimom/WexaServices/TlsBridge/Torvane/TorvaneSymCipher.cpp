#include "TorvaneSymCipher.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include <openssl/evp.h>

#include "TorvaneEntropy.h"
#include "TorvaneError.h"
#include "TorvaneInstance.h"

namespace {

const char* const TYPE = "TlsBridge";

struct CipherAlgorithm {
    const char* name;  // OpenSSL's fetch name; null: none in OpenSSL
    bool fips140;
};

// Indexed by QUMO_SSL_SYM_CIPHER_ALGORITHM. DES with a 40-bit key has no
// OpenSSL cipher; RC5 is not in Debian's build, so its fetch fails.
const CipherAlgorithm CIPHERS[] = {
    {nullptr, false},           // SSL_SYM_ALG_NULL
    {"AES-128-CBC", true},      // SSL_SYM_ALG_AES_128_CBC
    {"AES-128-ECB", true},      // SSL_SYM_ALG_AES_128_ECB
    {"AES-128-CFB", true},      // SSL_SYM_ALG_AES_128_CFB
    {"AES-128-OFB", true},      // SSL_SYM_ALG_AES_128_OFB
    {"AES-192-CBC", true},      // SSL_SYM_ALG_AES_192_CBC
    {"AES-192-ECB", true},      // SSL_SYM_ALG_AES_192_ECB
    {"AES-192-CFB", true},      // SSL_SYM_ALG_AES_192_CFB
    {"AES-192-OFB", true},      // SSL_SYM_ALG_AES_192_OFB
    {"AES-256-CBC", true},      // SSL_SYM_ALG_AES_256_CBC
    {"AES-256-ECB", true},      // SSL_SYM_ALG_AES_256_ECB
    {"AES-256-CFB", true},      // SSL_SYM_ALG_AES_256_CFB
    {"AES-256-OFB", true},      // SSL_SYM_ALG_AES_256_OFB
    {nullptr, false},           // SSL_SYM_ALG_DES_40_CBC
    {nullptr, false},           // SSL_SYM_ALG_DES_40_CFB
    {"DES-CBC", false},         // SSL_SYM_ALG_DES_CBC
    {"DES-CFB", false},         // SSL_SYM_ALG_DES_CFB64
    {"DES-ECB", false},         // SSL_SYM_ALG_DES_ECB
    {"DES-OFB", false},         // SSL_SYM_ALG_DES_OFB
    {"DES-EDE-ECB", true},      // SSL_SYM_ALG_DES_EDE
    {"DES-EDE-CBC", true},      // SSL_SYM_ALG_DES_EDE_CBC
    {"DES-EDE-CFB", true},      // SSL_SYM_ALG_DES_EDE_CFB64
    {"DES-EDE-OFB", true},      // SSL_SYM_ALG_DES_EDE_OFB64
    {"DES-EDE3-ECB", true},     // SSL_SYM_ALG_DES_EDE3
    {"DES-EDE3-CBC", true},     // SSL_SYM_ALG_DES_EDE3_CBC
    {"DES-EDE3-CFB", true},     // SSL_SYM_ALG_DES_EDE3_CFB64
    {"DES-EDE3-OFB", true},     // SSL_SYM_ALG_DES_EDE3_OFB64
    {"RC2-CBC", false},         // SSL_SYM_ALG_RC2_CBC
    {"RC2-ECB", false},         // SSL_SYM_ALG_RC2_ECB
    {"RC2-CFB", false},         // SSL_SYM_ALG_RC2_CFB
    {"RC2-OFB", false},         // SSL_SYM_ALG_RC2_OFB
    {"RC2-40-CBC", false},      // SSL_SYM_ALG_RC2_40_CBC
    {"RC4", false},             // SSL_SYM_ALG_RC4
    {"RC4-40", false},          // SSL_SYM_ALG_RC4_40
    {"RC5-CBC", false},         // SSL_SYM_ALG_RC5_CBC
    {"RC5-ECB", false},         // SSL_SYM_ALG_RC5_ECB
    {"RC5-CFB", false},         // SSL_SYM_ALG_RC5_CFB
    {"RC5-OFB", false},         // SSL_SYM_ALG_RC5_OFB
};
const int CIPHER_ROWS = sizeof(CIPHERS) / sizeof(CIPHERS[0]);
static_assert(CIPHER_ROWS == SSL_SYM_ALG_LAST, "one row per cipher value");

const CipherAlgorithm& row(QUMO_SSL_SYM_CIPHER_ALGORITHM alg, const char* who)
{
    if (static_cast<int>(alg) < 0 || static_cast<int>(alg) >= CIPHER_ROWS)
        torvane::raise(TYPE, who, "Trying to access value out of bound");
    return CIPHERS[alg];
}

// A failure that no toolkit step reported: the status reads -1.
[[noreturn]] void refuse(const char* who, const char* message)
{
    torvane::raise(TYPE, who, WXNString(message) + "-1");
}

}  // namespace

TorvaneSymCipher::TorvaneSymCipher(QUMO_SSL_SYM_CIPHER_ALGORITHM alg)
    : algorithm(getAlgorithm(alg)), keySize(0), ivSize(0), blockSize(0), lib_ctx(nullptr),
      cipher(nullptr), encrypt_obj(nullptr), decrypt_obj(nullptr)
{
    try {
        initialize();
    } catch (...) {
        release();
        throw;
    }
}

TorvaneSymCipher::TorvaneSymCipher() : TorvaneSymCipher(SSL_SYM_ALG_AES_256_CBC) {}

TorvaneSymCipher::~TorvaneSymCipher()
{
    release();
}

void TorvaneSymCipher::release()
{
    if (encrypt_obj != nullptr)
        EVP_CIPHER_CTX_free(encrypt_obj);
    if (decrypt_obj != nullptr)
        EVP_CIPHER_CTX_free(decrypt_obj);
    if (cipher != nullptr)
        EVP_CIPHER_free(cipher);
    encrypt_obj = decrypt_obj = nullptr;
    cipher = nullptr;
}

const char* TorvaneSymCipher::getAlgorithm(QUMO_SSL_SYM_CIPHER_ALGORITHM alg) const
{
    return row(alg, "getAlgorithm").name;
}

WXNboolean TorvaneSymCipher::isFIPS140Compliant(QUMO_SSL_SYM_CIPHER_ALGORITHM alg) const
{
    return row(alg, "isFIPS140Compliant").fips140;
}

void TorvaneSymCipher::initialize()
{
    lib_ctx = TorvaneInstance::getInstance()->getTorvaneLibraryContext();
    if (lib_ctx == nullptr)
        torvane::raise(TYPE, "initialize", "Error loading TORVANE library context");
    if (algorithm != nullptr)
        cipher = EVP_CIPHER_fetch(lib_ctx, algorithm, nullptr);
    encrypt_obj = cipher != nullptr ? EVP_CIPHER_CTX_new() : nullptr;
    if (encrypt_obj == nullptr ||
        EVP_EncryptInit_ex2(encrypt_obj, cipher, nullptr, nullptr, nullptr) != 1)
        torvane::raiseWithStatus(TYPE, "initialize", "Error creating encrypt object. Error code: ");
    decrypt_obj = EVP_CIPHER_CTX_new();
    if (decrypt_obj == nullptr ||
        EVP_DecryptInit_ex2(decrypt_obj, cipher, nullptr, nullptr, nullptr) != 1)
        torvane::raiseWithStatus(TYPE, "initialize", "Error creating decrypt object. Error code: ");
    keySize = getKeySizeFromTorvane();
    ivSize = getIVSizeFromTorvane();
    blockSize = getBlockSizeFromTorvane();
}

WXNuint32 TorvaneSymCipher::getKeySizeFromTorvane()
{
    const int size = EVP_CIPHER_CTX_get_key_length(encrypt_obj);
    if (size < 0)
        torvane::raiseWithStatus(TYPE, "getKeySizeFromTorvane",
                                 "Error retrieving key size info. Error code: ");
    return static_cast<WXNuint32>(size);
}

WXNuint32 TorvaneSymCipher::getIVSizeFromTorvane()
{
    const int size = EVP_CIPHER_CTX_get_iv_length(encrypt_obj);
    if (size < 0)
        torvane::raiseWithStatus(TYPE, "getIVSizeFromTorvane",
                                 "Error retrieving iv size info. Error code: ");
    return static_cast<WXNuint32>(size);
}

WXNuint32 TorvaneSymCipher::getBlockSizeFromTorvane()
{
    const int size = EVP_CIPHER_CTX_get_block_size(encrypt_obj);
    if (size <= 0)
        torvane::raiseWithStatus(TYPE, "getBlockSizeFromTorvane",
                                 "Error retrieving block size info. Error code: ");
    return static_cast<WXNuint32>(size);
}

WXNuint32 TorvaneSymCipher::getKeySize()
{
    return keySize;
}

WXNuint32 TorvaneSymCipher::getIVSize()
{
    return ivSize;
}

WXNuint32 TorvaneSymCipher::getBlockSize()
{
    return blockSize;
}

WXNuint32 TorvaneSymCipher::getPaddingOption()
{
    // The toolkit keeps the setting as a flag of the context; reading it
    // cannot fail.
    return EVP_CIPHER_CTX_test_flags(encrypt_obj, EVP_CIPH_NO_PADDING) ? 0 : 1;
}

void TorvaneSymCipher::setPaddingOption(const WXNuint32& padding)
{
    if (EVP_CIPHER_CTX_set_padding(encrypt_obj, static_cast<int>(padding)) != 1)
        torvane::raiseWithStatus(TYPE, "setPaddingOption",
                                 "Error setting padding info for encrypt object. Error code: ");
    if (EVP_CIPHER_CTX_set_padding(decrypt_obj, static_cast<int>(padding)) != 1)
        torvane::raiseWithStatus(TYPE, "setPaddingOption",
                                 "Error setting padding info for decrypt object. Error code: ");
}

WXNSecureBuffer TorvaneSymCipher::generateCipherKey()
{
    return TorvaneEntropy().entropy(keySize);
}

WXNBuffer TorvaneSymCipher::generateIV()
{
    const WXNSecureBuffer random = TorvaneEntropy().entropy(ivSize);
    return WXNBuffer(random.buffer(), random.size());
}

void TorvaneSymCipher::createCipher()
{
    const WXNBuffer iv = generateIV();
    initializeCipher(generateCipherKey(), iv);
}

void TorvaneSymCipher::setCipher(const WXNSecureBuffer& key, const WXNBuffer& iv)
{
    initializeCipher(key, iv);
}

void TorvaneSymCipher::initializeCipher(const WXNSecureBuffer& key, const WXNBuffer& iv)
{
    const bool variable = (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_VARIABLE_LENGTH) != 0;
    // The toolkit reads exactly the cipher's key length from the key: a
    // shorter key would be read past its end.
    if (key.isEmpty() || (!variable && key.size() != keySize))
        refuse("initializeCipher", "Error creating pkey during criptographic operation. Error code: ");
    key_obj = key;
    // An empty IV means zeros; one of another length is refused for the
    // same reason as the key.
    if (!iv.isEmpty() && ivSize != 0 && iv.size() != ivSize)
        refuse("initializeCipher", "Error initializing the encrypt object. Error code: ");
    iv_obj = ivSize != 0 ? iv : WXNBuffer();
    const unsigned char* ivBytes = iv_obj.isEmpty() ? nullptr : iv_obj.buffer();
    if ((variable && EVP_CIPHER_CTX_set_key_length(encrypt_obj, key.size()) != 1) ||
        EVP_EncryptInit_ex2(encrypt_obj, nullptr, key.buffer(), ivBytes, nullptr) != 1)
        torvane::raiseWithStatus(TYPE, "initializeCipher",
                                 "Error initializing the encrypt object. Error code: ");
    if ((variable && EVP_CIPHER_CTX_set_key_length(decrypt_obj, key.size()) != 1) ||
        EVP_DecryptInit_ex2(decrypt_obj, nullptr, key.buffer(), ivBytes, nullptr) != 1)
        torvane::raiseWithStatus(TYPE, "initializeCipher",
                                 "Error initializing the decrypt object. Error code: ");
}

unsigned char* TorvaneSymCipher::createBuffer(unsigned int inLength, unsigned int& allocated) const
{
    // Padding of block-aligned input, and data an update held back, need
    // up to one block beyond the input.
    allocated = inLength + (blockSize > 1 ? blockSize : 0);
    unsigned char* area = static_cast<unsigned char*>(std::calloc(allocated > 0 ? allocated : 1, 1));
    if (area == nullptr)
        throw std::bad_alloc();
    return area;
}

TorvaneSymCipher::Direction TorvaneSymCipher::encryptDirection() const
{
    return {encrypt_obj, true, "encrypt", "encryptUpdate", "encryptFinal",
            "Error encrypting data. Error code: ", "Error encrypting final data. Error code: "};
}

TorvaneSymCipher::Direction TorvaneSymCipher::decryptDirection() const
{
    return {decrypt_obj, false, "decrypt", "decryptUpdate", "decryptFinal",
            "Error decrypting data. Error code: ", "Error decrypting final data. Error code: "};
}

unsigned char* TorvaneSymCipher::run(const Direction& d, const unsigned char* in,
                                     unsigned int inLength, unsigned int& outLength,
                                     unsigned int* allocatedLength, bool final)
{
    const char* who = final ? d.oneShot : d.update;
    if (inLength > static_cast<unsigned int>(INT_MAX) - 64)
        refuse(who, d.failed);
    unsigned int allocated = 0;
    unsigned char* out = createBuffer(inLength, allocated);
    int produced = 0;
    int last = 0;
    bool ok = true;
    if (final) {
        // Every one-shot call starts from the key and IV that were set, so
        // equal inputs give equal outputs.
        ok = !key_obj.isEmpty() &&
             EVP_CipherInit_ex2(d.obj, nullptr, key_obj.buffer(),
                                iv_obj.isEmpty() ? nullptr : iv_obj.buffer(), d.encrypt ? 1 : 0,
                                nullptr) == 1;
    }
    ok = ok && EVP_CipherUpdate(d.obj, out, &produced, in, static_cast<int>(inLength)) == 1;
    if (ok && final)
        ok = EVP_CipherFinal_ex(d.obj, out + produced, &last) == 1;
    if (!ok) {
        OPENSSL_cleanse(out, allocated);
        std::free(out);
        torvane::raiseWithStatus(TYPE, who, d.failed);
    }
    outLength = static_cast<unsigned int>(produced + last);
    if (allocatedLength != nullptr)
        *allocatedLength = allocated;
    return out;
}

void TorvaneSymCipher::runFinal(const Direction& d, unsigned char* out, unsigned int& length)
{
    // The toolkit writes up to one block without knowing the area's size.
    if (out == nullptr || (blockSize > 1 && length < blockSize))
        refuse(d.final, d.finalFailed);
    int last = 0;
    if (EVP_CipherFinal_ex(d.obj, out, &last) != 1)
        torvane::raiseWithStatus(TYPE, d.final, d.finalFailed);
    length = static_cast<unsigned int>(last);
}

WXNSecureBuffer TorvaneSymCipher::runBuffer(const Direction& d, const WXNSecureBuffer& in,
                                            bool final)
{
    unsigned int outLength = 0;
    unsigned int allocated = 0;
    unsigned char* out = run(d, in.buffer(), in.size(), outLength, &allocated, final);
    WXNSecureBuffer result(out, outLength);
    OPENSSL_cleanse(out, allocated);
    std::free(out);
    return result;
}

WXNSecureBuffer TorvaneSymCipher::runFinalBuffer(const Direction& d)
{
    unsigned int allocated = 0;
    unsigned char* out = createBuffer(0, allocated);
    unsigned int length = allocated;
    try {
        runFinal(d, out, length);
    } catch (...) {
        std::free(out);
        throw;
    }
    WXNSecureBuffer result(out, length);
    OPENSSL_cleanse(out, allocated);
    std::free(out);
    return result;
}

unsigned char* TorvaneSymCipher::encrypt(const unsigned char* in, unsigned int inLength,
                                         unsigned int& outLength)
{
    return run(encryptDirection(), in, inLength, outLength, nullptr, true);
}

unsigned char* TorvaneSymCipher::encryptUpdate(const unsigned char* in, unsigned int inLength,
                                               unsigned int& outLength,
                                               unsigned int& allocatedLength)
{
    return run(encryptDirection(), in, inLength, outLength, &allocatedLength, false);
}

void TorvaneSymCipher::encryptFinal(unsigned char* out, unsigned int& length)
{
    runFinal(encryptDirection(), out, length);
}

WXNSecureBuffer TorvaneSymCipher::encrypt(const WXNSecureBuffer& in)
{
    return runBuffer(encryptDirection(), in, true);
}

WXNSecureBuffer TorvaneSymCipher::encryptUpdate(const WXNSecureBuffer& in)
{
    return runBuffer(encryptDirection(), in, false);
}

WXNSecureBuffer TorvaneSymCipher::encryptFinal()
{
    return runFinalBuffer(encryptDirection());
}

unsigned char* TorvaneSymCipher::decrypt(const unsigned char* in, unsigned int inLength,
                                         unsigned int& outLength)
{
    return run(decryptDirection(), in, inLength, outLength, nullptr, true);
}

unsigned char* TorvaneSymCipher::decryptUpdate(const unsigned char* in, unsigned int inLength,
                                               unsigned int& outLength,
                                               unsigned int& allocatedLength)
{
    return run(decryptDirection(), in, inLength, outLength, &allocatedLength, false);
}

void TorvaneSymCipher::decryptFinal(unsigned char* out, unsigned int& length)
{
    runFinal(decryptDirection(), out, length);
}

WXNSecureBuffer TorvaneSymCipher::decrypt(const WXNSecureBuffer& in)
{
    return runBuffer(decryptDirection(), in, true);
}

WXNSecureBuffer TorvaneSymCipher::decryptUpdate(const WXNSecureBuffer& in)
{
    return runBuffer(decryptDirection(), in, false);
}

WXNSecureBuffer TorvaneSymCipher::decryptFinal()
{
    return runFinalBuffer(decryptDirection());
}
