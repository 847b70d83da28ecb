// TorvaneEntropy: random bytes from the private generator of the plug-in's
// library context (or from the random method the process installed), behind
// ISSLEntropy. Construction makes a generator of the asked algorithm in that
// context, so an algorithm the context cannot give is refused up front.
//
// One thread at a time; separate objects in parallel.
#ifndef TORVANE_ENTROPY_H
#define TORVANE_ENTROPY_H

#include "ISSLEntropy.h"
#include "QumoSSLRandomAlgorithm.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct evp_rand_st EVP_RAND;
typedef struct evp_rand_ctx_st EVP_RAND_CTX;

class TorvaneEntropy : public ISSLEntropy {
public:
    // Throws WexaBaseException (type "TlsBridge") for a value outside the
    // table, for the null row, or when the generator cannot be made.
    explicit TorvaneEntropy(QUMO_SSL_RANDOM_ALGORITHM alg);
    // The default generator.
    TorvaneEntropy();
    ~TorvaneEntropy() override;

    WXNSecureBuffer entropy(WXNuint32 bytes) const override;

    // The toolkit's generator name for alg (null for the null row).
    const char* getAlgorithm(QUMO_SSL_RANDOM_ALGORITHM alg) const;

private:
    void initialize();

    const char* torvaneAlgorithm;
    OSSL_LIB_CTX* lib_ctx;
    EVP_RAND* crypt_ctx;
    EVP_RAND_CTX* crypt_obj;
};

#endif
