#include "TorvaneDigest.h"

#include <cstring>
#include <new>

#include <openssl/evp.h>

#include "TorvaneError.h"
#include "TorvaneInstance.h"

namespace {

const char* const TYPE = "TlsBridge";

struct DigestAlgorithm {
    const char* name;  // OpenSSL's fetch name; null: no algorithm
    bool fips140;
    WXNuint32 length;
};

// Indexed by QUMO_SSL_DIGEST_ALGORITHM.
const DigestAlgorithm DIGESTS[] = {
    {nullptr, false, 64},   // SSL_DIG_ALG_NULL
    {"MD2", false, 16},     // SSL_DIG_ALG_MD2
    {"MD5", false, 16},     // SSL_DIG_ALG_MD5
    {"SHA1", true, 20},     // SSL_DIG_ALG_SHA1
    {"SHA224", true, 28},   // SSL_DIG_ALG_SHA224
    {"SHA256", true, 32},   // SSL_DIG_ALG_SHA256
    {"SHA384", true, 48},   // SSL_DIG_ALG_SHA384
    {"SHA512", true, 64},   // SSL_DIG_ALG_SHA512
};
const int DIGEST_ROWS = sizeof(DIGESTS) / sizeof(DIGESTS[0]);

const DigestAlgorithm& row(QUMO_SSL_DIGEST_ALGORITHM alg, const char* who)
{
    if (static_cast<int>(alg) < 0 || static_cast<int>(alg) >= DIGEST_ROWS)
        torvane::raise(TYPE, who, "Trying to access value out of bound");
    return DIGESTS[alg];
}

}  // namespace

TorvaneDigest::TorvaneDigest(QUMO_SSL_DIGEST_ALGORITHM alg)
    : torvaneAlgorithm(getTorvaneAlgorithm(alg)), lib_ctx(nullptr), crypt_ctx(nullptr),
      crypt_obj(nullptr)
{
    initialize();
}

TorvaneDigest::TorvaneDigest() : TorvaneDigest(SSL_DIG_ALG_SHA1) {}

TorvaneDigest::~TorvaneDigest()
{
    if (crypt_ctx != nullptr)
        EVP_MD_CTX_free(crypt_ctx);
    if (crypt_obj != nullptr)
        EVP_MD_free(crypt_obj);
}

const char* TorvaneDigest::getTorvaneAlgorithm(QUMO_SSL_DIGEST_ALGORITHM alg) const
{
    return row(alg, "getTorvaneAlgorithm").name;
}

WXNboolean TorvaneDigest::isFIPS140Compliant(QUMO_SSL_DIGEST_ALGORITHM alg) const
{
    return row(alg, "isFIPS140Compliant").fips140;
}

void TorvaneDigest::initialize()
{
    lib_ctx = TorvaneInstance::getInstance()->getTorvaneLibraryContext();
    if (lib_ctx == nullptr)
        torvane::raise(TYPE, "initialize", "Error loading TORVANE library context");
    crypt_ctx = EVP_MD_CTX_new();
    if (crypt_ctx == nullptr)
        torvane::raiseWithStatus(
            TYPE, "initialize",
            "Error creating a new cryptographic context for digest generation. Error code: ");
    // The null row names no algorithm: refused here, like one the library
    // lacks (MD2 in OpenSSL 3).
    if (torvaneAlgorithm != nullptr)
        crypt_obj = EVP_MD_fetch(lib_ctx, torvaneAlgorithm, nullptr);
    if (crypt_obj == nullptr) {
        EVP_MD_CTX_free(crypt_ctx);
        crypt_ctx = nullptr;
        torvane::raiseWithStatus(
            TYPE, "initialize",
            "Error creating a new cryptographic object for digest generation. Error code: ");
    }
}

unsigned char* TorvaneDigest::generate(const unsigned char* buffer, unsigned int inLength,
                                       unsigned int& outLength)
{
    const WXNuint32 length = getLength();
    unsigned char* digest = new (std::nothrow) unsigned char[length + 1];
    if (digest == nullptr)
        torvane::raise(TYPE, "generate",
                       WXNString("Error allocating digest buffer - ") + std::bad_alloc().what());
    std::memset(digest, 0, length + 1);
    const char* failure = nullptr;
    if (EVP_DigestInit_ex2(crypt_ctx, crypt_obj, nullptr) != 1)
        failure = "Error initializing digest. Error code: ";
    else if (EVP_DigestUpdate(crypt_ctx, buffer, inLength) != 1)
        failure = "Error updating digest. Error code: ";
    else if (EVP_DigestFinal_ex(crypt_ctx, digest, &outLength) != 1)
        failure = "Error finalizing digest. Error code: ";
    if (failure != nullptr) {
        delete[] digest;
        torvane::raiseWithStatus(TYPE, "generate", failure);
    }
    return digest;
}

WXNSecureBuffer TorvaneDigest::generate(const WXNSecureBuffer& buffer)
{
    unsigned int outLength = 0;
    unsigned char* digest = generate(buffer.buffer(), buffer.size(), outLength);
    WXNSecureBuffer result(digest, outLength);
    OPENSSL_cleanse(digest, outLength);
    delete[] digest;
    return result;
}

WXNuint32 TorvaneDigest::getLength() const
{
    for (const DigestAlgorithm& d : DIGESTS)
        if (d.name != nullptr && torvaneAlgorithm != nullptr &&
            std::strcmp(d.name, torvaneAlgorithm) == 0)
            return d.length;
    return 64;
}
