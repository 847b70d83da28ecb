#include "TorvaneEntropy.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "TorvaneError.h"
#include "TorvaneInstance.h"

namespace {

const char* const TYPE = "TlsBridge";

// Indexed by QUMO_SSL_RANDOM_ALGORITHM; null: no generator.
const char* const GENERATORS[] = {nullptr, "CTR-DRBG"};
const int GENERATOR_ROWS = sizeof(GENERATORS) / sizeof(GENERATORS[0]);

// The generator hands out at most this much per request.
const WXNuint32 CHUNK = 4096;
// Bits of security asked of every draw, as the generator is instantiated.
const unsigned int STRENGTH = 256;

}  // namespace

TorvaneEntropy::TorvaneEntropy(QUMO_SSL_RANDOM_ALGORITHM alg)
    : torvaneAlgorithm(getAlgorithm(alg)), lib_ctx(nullptr), crypt_ctx(nullptr),
      crypt_obj(nullptr)
{
    initialize();
}

TorvaneEntropy::TorvaneEntropy() : TorvaneEntropy(SSL_RAND_ALG_RANDOM) {}

TorvaneEntropy::~TorvaneEntropy()
{
    if (crypt_obj != nullptr)
        EVP_RAND_CTX_free(crypt_obj);
    if (crypt_ctx != nullptr)
        EVP_RAND_free(crypt_ctx);
}

const char* TorvaneEntropy::getAlgorithm(QUMO_SSL_RANDOM_ALGORITHM alg) const
{
    if (static_cast<int>(alg) < 0 || static_cast<int>(alg) >= GENERATOR_ROWS)
        torvane::raise(TYPE, "getAlgorithm", "Trying to access value out of bound");
    return GENERATORS[alg];
}

void TorvaneEntropy::initialize()
{
    lib_ctx = TorvaneInstance::getInstance()->getTorvaneLibraryContext();
    if (lib_ctx == nullptr)
        torvane::raise(TYPE, "initialize", "Error loading TORVANE library context");
    // The null row names no generator: refused like one that cannot be made.
    if (torvaneAlgorithm == nullptr)
        torvane::raiseWithStatus(TYPE, "initialize",
                                 "Error creating a new cryptographic object for random data "
                                 "generation. Error code: ");
    crypt_ctx = EVP_RAND_fetch(lib_ctx, torvaneAlgorithm, nullptr);
    if (crypt_ctx == nullptr)
        torvane::raiseWithStatus(
            TYPE, "initialize",
            "Error creating a new cryptographic context for random data generation. Error code: ");
    char cipher[] = "AES-256-CTR";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_DRBG_PARAM_CIPHER, cipher, 0),
        OSSL_PARAM_construct_end()};
    // Chained to the primary generator, which seeds it and whose reseeds
    // (after a fork, say) it follows.
    crypt_obj = EVP_RAND_CTX_new(crypt_ctx, RAND_get0_primary(lib_ctx));
    if (crypt_obj == nullptr ||
        EVP_RAND_instantiate(crypt_obj, STRENGTH, 0, nullptr, 0, params) != 1) {
        const unsigned long status = torvane::takeStatus();
        if (crypt_obj != nullptr)
            EVP_RAND_CTX_free(crypt_obj);
        crypt_obj = nullptr;
        EVP_RAND_free(crypt_ctx);
        crypt_ctx = nullptr;
        torvane::raise(TYPE, "initialize",
                       torvane::withStatus("Error creating a new cryptographic object for random "
                                           "data generation. Error code: ",
                                           status));
    }
}

WXNSecureBuffer TorvaneEntropy::entropy(WXNuint32 bytes) const
{
    WXNSecureBuffer result;
    unsigned char* out = result.writePrivateBuffer(bytes);
    for (WXNuint32 done = 0; done < bytes;) {
        const WXNuint32 n = bytes - done < CHUNK ? bytes - done : CHUNK;
        // Drawn through the library context's generator rather than the
        // object's own, so that a random method the process installs (a
        // test's failing one) is honoured as by every other caller.
        if (RAND_priv_bytes_ex(lib_ctx, out + done, n, STRENGTH) != 1)
            torvane::raiseWithStatus(TYPE, "entropy",
                                     "Error generating random data. Error code: ");
        done += n;
    }
    return result;
}
