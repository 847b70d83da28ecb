// TorvaneDigest: one-shot message digests (MD5, SHA-1, SHA-2; MD2 where the
// toolkit has it) in the plug-in's library context, behind ISSLDigest.
//
// Each generate() starts afresh, so one object digests any number of inputs
// one after another. One thread at a time; separate objects in parallel.
#ifndef TORVANE_DIGEST_H
#define TORVANE_DIGEST_H

#include "ISSLDigest.h"
#include "QumoSSLDigestAlgorithm.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_md_st EVP_MD;

class TorvaneDigest : public ISSLDigest {
public:
    // Throws WexaBaseException (type "TlsBridge") for a value outside the
    // table or an algorithm the library context cannot provide.
    explicit TorvaneDigest(QUMO_SSL_DIGEST_ALGORITHM alg);
    // SHA-1.
    TorvaneDigest();
    ~TorvaneDigest() override;

    unsigned char* generate(const unsigned char* buffer, unsigned int inLength,
                            unsigned int& outLength) override;
    WXNSecureBuffer generate(const WXNSecureBuffer& buffer) override;
    WXNuint32 getLength() const override;

    // The toolkit's name of alg (null for the null row) / its FIPS 140 flag.
    const char* getTorvaneAlgorithm(QUMO_SSL_DIGEST_ALGORITHM alg) const;
    WXNboolean isFIPS140Compliant(QUMO_SSL_DIGEST_ALGORITHM alg) const;

private:
    void initialize();

    const char* torvaneAlgorithm;
    OSSL_LIB_CTX* lib_ctx;
    EVP_MD_CTX* crypt_ctx;
    EVP_MD* crypt_obj;
};

#endif
