// Crypto facade over OpenSSL's EVP interfaces. DES lives in the legacy
// provider, which is loaded into a library context of our own so that the
// process's default context keeps its usual providers.
#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include "dv_si_crypto.h"
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"

namespace {

constexpr unsigned TYPE_COUNT = 10;
constexpr int AES_BLOCK = 16;
constexpr int DES_BLOCK = 8;

struct crypto_state {
    EVP_CIPHER_CTX *cipher;
    EVP_CIPHER_CTX *cbc;  // AES only: the same key in CBC mode
    size_t macLength;     // HMAC only: the full MAC's length
    EVP_MD_CTX *md;
    EVP_MAC_CTX *mac;
};

// Fetched once and kept for the life of the process.
struct algorithms {
    EVP_CIPHER *aes[3];  // 128, 192, 256
    EVP_CIPHER *aesCbc[3];
    EVP_MD *md[6];       // MD5 .. SHA-512, in type order
    EVP_MAC *hmac;
};
algorithms algs;
pthread_once_t algs_once = PTHREAD_ONCE_INIT;

OSSL_LIB_CTX *legacy_ctx;
EVP_CIPHER *des_ecb;
pthread_once_t des_once = PTHREAD_ONCE_INIT;

void fetch_algorithms()
{
    static const char *const aes_names[3] = {"AES-128-ECB", "AES-192-ECB", "AES-256-ECB"};
    static const char *const cbc_names[3] = {"AES-128-CBC", "AES-192-CBC", "AES-256-CBC"};
    static const char *const md_names[6] = {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};
    for (int i = 0; i < 3; ++i)
        algs.aes[i] = EVP_CIPHER_fetch(nullptr, aes_names[i], nullptr);
    for (int i = 0; i < 3; ++i)
        algs.aesCbc[i] = EVP_CIPHER_fetch(nullptr, cbc_names[i], nullptr);
    for (int i = 0; i < 6; ++i)
        algs.md[i] = EVP_MD_fetch(nullptr, md_names[i], nullptr);
    algs.hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    ERR_clear_error();
}

void fetch_des()
{
    legacy_ctx = OSSL_LIB_CTX_new();
    if (legacy_ctx != nullptr && OSSL_PROVIDER_load(legacy_ctx, "legacy") != nullptr)
        des_ecb = EVP_CIPHER_fetch(legacy_ctx, "DES-ECB", nullptr);
    ERR_clear_error();
}

bool valid_type(si_crypto_e type)
{
    return (unsigned)type < TYPE_COUNT;
}

bool is_cipher(si_crypto_e type)
{
    return type == SI_CRYPTO_AES || type == SI_CRYPTO_DES;
}

bool is_digest(si_crypto_e type)
{
    return type >= SI_CRYPTO_MD5 && type <= SI_CRYPTO_SHA512;
}

bool is_hmac(si_crypto_e type)
{
    return type == SI_CRYPTO_HMAC_SHA1 || type == SI_CRYPTO_HMAC_SHA256;
}

crypto_state *state_of(const si_crypto_ctx *ctx)
{
    return static_cast<crypto_state *>(ctx->crypto);
}

void free_state(crypto_state *st)
{
    // The EVP frees wipe the key schedules and digest states they own.
    EVP_CIPHER_CTX_free(st->cipher);
    EVP_CIPHER_CTX_free(st->cbc);
    EVP_MD_CTX_free(st->md);
    EVP_MAC_CTX_free(st->mac);
    OPENSSL_cleanse(st, sizeof *st);
    free(st);
}

// Leaves OpenSSL's per-thread error queue as we found it.
dv_err_t fail(dv_err_t err)
{
    ERR_clear_error();
    return err;
}

int aes_index(size_t length)
{
    switch (length) {
    case 16: case 128: return 0;
    case 24: case 192: return 1;
    case 32: case 256: return 2;
    default: return -1;
    }
}

size_t aes_key_bytes(size_t length)
{
    return length >= 128 ? length / 8 : length;
}

dv_err_t init_cipher(crypto_state *st, const si_uchar8_t *key, size_t length,
                     si_crypto_e type, int enc)
{
    st->cipher = EVP_CIPHER_CTX_new();
    if (st->cipher == nullptr)
        return fail(ENOMEM);
    if (type == SI_CRYPTO_AES) {
        const int i = aes_index(length);
        const EVP_CIPHER *c = i < 0 ? nullptr : algs.aes[i];
        if (c == nullptr || aes_key_bytes(length) != (size_t)EVP_CIPHER_get_key_length(c) ||
            EVP_CipherInit_ex2(st->cipher, c, key, nullptr, enc, nullptr) != 1 ||
            EVP_CIPHER_CTX_set_padding(st->cipher, 0) != 1)
            return fail(CRYPTO_AES_INIT_FAILED);
        // The CBC context gets its vector at each call.
        static const unsigned char zero_iv[AES_BLOCK] = {0};
        st->cbc = EVP_CIPHER_CTX_new();
        if (st->cbc == nullptr)
            return fail(ENOMEM);
        if (algs.aesCbc[i] == nullptr ||
            EVP_CipherInit_ex2(st->cbc, algs.aesCbc[i], key, zero_iv, enc, nullptr) != 1 ||
            EVP_CIPHER_CTX_set_padding(st->cbc, 0) != 1)
            return fail(CRYPTO_EINTERNAL);
        return 0;
    }
    (void)pthread_once(&des_once, fetch_des);
    if (des_ecb == nullptr)
        return fail(CRYPTO_EINTERNAL);
    if (EVP_CipherInit_ex2(st->cipher, des_ecb, key, nullptr, enc, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(st->cipher, 0) != 1)
        return fail(CRYPTO_EINTERNAL);
    return 0;
}

dv_err_t init_digest(crypto_state *st, si_crypto_e type)
{
    const EVP_MD *md = algs.md[type - SI_CRYPTO_MD5];
    if (md == nullptr)
        return fail(CRYPTO_EINTERNAL);
    st->md = EVP_MD_CTX_new();
    if (st->md == nullptr)
        return fail(ENOMEM);
    if (EVP_DigestInit_ex2(st->md, md, nullptr) != 1)
        return fail(CRYPTO_EINTERNAL);
    return 0;
}

dv_err_t init_hmac(crypto_state *st, const si_uchar8_t *key, size_t length, si_crypto_e type)
{
    static const unsigned char empty_key[1] = {0};
    if (algs.hmac == nullptr)
        return fail(CRYPTO_EINTERNAL);
    st->mac = EVP_MAC_CTX_new(algs.hmac);
    if (st->mac == nullptr)
        return fail(ENOMEM);
    char sha1[] = "SHA1", sha256[] = "SHA256";
    char *digest = type == SI_CRYPTO_HMAC_SHA1 ? sha1 : sha256;
    st->macLength = type == SI_CRYPTO_HMAC_SHA1 ? 20 : 32;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    if (EVP_MAC_init(st->mac, length > 0 ? key : empty_key, length, params) != 1)
        return fail(CRYPTO_EINTERNAL);
    return 0;
}

// Block operation of a cipher context in its own direction.
dv_err_t run_block(si_crypto_ctx *ctx, const si_uchar8_t *in, si_uchar8_t *out, bool encrypt)
{
    crypto_state *st = state_of(ctx);
    const bool aes = ctx->type == SI_CRYPTO_AES;
    const dv_err_t err = !aes ? CRYPTO_EINTERNAL
                      : encrypt ? CRYPTO_AES_ENCRYPT_FAILED : CRYPTO_AES_DECRYPT_FAILED;
    const int block = aes ? AES_BLOCK : DES_BLOCK;
    int outl = 0;
    if (st->cipher == nullptr || EVP_CIPHER_CTX_get0_cipher(st->cipher) == nullptr ||
        EVP_CipherUpdate(st->cipher, out, &outl, in, block) != 1 || outl != block)
        return fail(err);
    return 0;
}

// CBC over whole AES blocks, the vector in and out through chain.
dv_err_t run_cbc(si_crypto_ctx *ctx, si_uchar8_t *chain, const si_uchar8_t *in,
                 si_uchar8_t *out, size_t length, bool encrypt)
{
    if (ctx == nullptr || chain == nullptr || in == nullptr || out == nullptr ||
        !valid_type(ctx->type) || ctx->crypto == nullptr || length % AES_BLOCK != 0)
        return EINVAL;
    if ((ctx->direction == 1) != encrypt)
        return CRYPTO_INVALID_DIRECTION;
    crypto_state *st = state_of(ctx);
    if (ctx->type != SI_CRYPTO_AES || st->cbc == nullptr)
        return EINVAL;
    if (length == 0)
        return 0;
    const dv_err_t err = encrypt ? CRYPTO_AES_ENCRYPT_FAILED : CRYPTO_AES_DECRYPT_FAILED;
    // Decrypting in place overwrites the block that chains to the next call.
    si_uchar8_t next[AES_BLOCK];
    if (!encrypt)
        memcpy(next, in + length - AES_BLOCK, AES_BLOCK);
    if (EVP_CipherInit_ex2(st->cbc, nullptr, nullptr, chain, -1, nullptr) != 1)
        return fail(err);
    // EVP counts in int: feed long buffers in slices of whole blocks.
    constexpr size_t SLICE = (size_t)1 << 30;
    for (size_t done = 0; done < length;) {
        const size_t n = length - done < SLICE ? length - done : SLICE;
        int outl = 0;
        if (EVP_CipherUpdate(st->cbc, out + done, &outl, in + done, (int)n) != 1 ||
            (size_t)outl != n)
            return fail(err);
        done += n;
    }
    memcpy(chain, encrypt ? out + length - AES_BLOCK : next, AES_BLOCK);
    return 0;
}

// The error a hash or HMAC call gets from a context of another kind.
dv_err_t wrong_kind(const si_crypto_ctx *ctx, bool hash)
{
    if (is_cipher(ctx->type)) {
        if (ctx->direction == 1)
            return hash ? CRYPTO_ENCRYPT_IN_HASH : CRYPTO_ENCRYPT_IN_HMAC;
        return hash ? CRYPTO_DECRYPT_IN_HASH : CRYPTO_DECRYPT_IN_HMAC;
    }
    return hash ? CRYPTO_HMAC_IN_HASH : CRYPTO_HASH_IN_HMAC;
}

} // namespace

extern "C" {

dv_err_t dv_si_crypto_init(si_crypto_ctx *ctx, const si_uchar8_t *key, size_t length,
                           si_crypto_e type, dv_bool_t direction)
{
    if (ctx == nullptr || !valid_type(type))
        return EINVAL;
    if (is_cipher(type) && key == nullptr)
        return EINVAL;
    // A shorter buffer would be read past its end.
    if (type == SI_CRYPTO_DES && length < (size_t)DES_BLOCK)
        return EINVAL;
    if (is_hmac(type) && key == nullptr && length > 0)
        return EINVAL;
    (void)pthread_once(&algs_once, fetch_algorithms);

    auto *st = static_cast<crypto_state *>(calloc(1, sizeof(crypto_state)));
    if (st == nullptr)
        return ENOMEM;
    const int enc = is_cipher(type) && direction == 1 ? 1 : 0;
    dv_err_t err;
    if (is_cipher(type))
        err = init_cipher(st, key, length, type, enc);
    else if (is_digest(type))
        err = init_digest(st, type);
    else
        err = init_hmac(st, key, length, type);
    if (err != 0 && err != CRYPTO_AES_INIT_FAILED) {
        free_state(st);
        return err;
    }
    // A refused AES key keeps its state on the context, for destroy.
    ctx->type = type;
    ctx->direction = enc;
    ctx->crypto = st;
    return err;
}

dv_err_t dv_si_crypto_encrypt(si_crypto_ctx *ctx, const si_uchar8_t *inBytes,
                              si_uchar8_t *outBytes)
{
    if (ctx == nullptr || inBytes == nullptr || outBytes == nullptr || !valid_type(ctx->type) ||
        ctx->crypto == nullptr)
        return EINVAL;
    // The direction is tested before the kind.
    if (ctx->direction != 1 || !is_cipher(ctx->type))
        return CRYPTO_INVALID_DIRECTION;
    return run_block(ctx, inBytes, outBytes, true);
}

dv_err_t dv_si_crypto_decrypt(si_crypto_ctx *ctx, const si_uchar8_t *inBytes,
                              si_uchar8_t *outBytes)
{
    if (ctx == nullptr || inBytes == nullptr || outBytes == nullptr || !valid_type(ctx->type) ||
        ctx->crypto == nullptr)
        return EINVAL;
    if (ctx->direction == 1)
        return CRYPTO_INVALID_DIRECTION;
    if (is_digest(ctx->type))
        return CRYPTO_HASH_IN_DECRYPT;
    if (is_hmac(ctx->type))
        return CRYPTO_HMAC_IN_DECRYPT;
    return run_block(ctx, inBytes, outBytes, false);
}

dv_err_t dv_si_crypto_cbc_encrypt(si_crypto_ctx *ctx, si_uchar8_t *chain,
                                  const si_uchar8_t *inBytes, si_uchar8_t *outBytes,
                                  size_t length)
{
    return run_cbc(ctx, chain, inBytes, outBytes, length, true);
}

dv_err_t dv_si_crypto_cbc_decrypt(si_crypto_ctx *ctx, si_uchar8_t *chain,
                                  const si_uchar8_t *inBytes, si_uchar8_t *outBytes,
                                  size_t length)
{
    return run_cbc(ctx, chain, inBytes, outBytes, length, false);
}

dv_err_t dv_si_crypto_updatehash(si_crypto_ctx *ctx, const si_uchar8_t *inBytes, size_t nb)
{
    if (ctx == nullptr || inBytes == nullptr || !valid_type(ctx->type) || ctx->crypto == nullptr ||
        (uint64_t)nb > UINT32_MAX)
        return EINVAL;
    if (!is_digest(ctx->type))
        return wrong_kind(ctx, true);
    crypto_state *st = state_of(ctx);
    if (st->md == nullptr || EVP_DigestUpdate(st->md, inBytes, nb) != 1)
        return fail(CRYPTO_EINTERNAL);
    return 0;
}

dv_err_t dv_si_crypto_finalizehash(si_crypto_ctx *ctx, si_uchar8_t *digest)
{
    if (ctx == nullptr || digest == nullptr || !valid_type(ctx->type) || ctx->crypto == nullptr)
        return EINVAL;
    if (!is_digest(ctx->type))
        return wrong_kind(ctx, true);
    crypto_state *st = state_of(ctx);
    unsigned int len = 0;
    if (st->md == nullptr || EVP_DigestFinal_ex(st->md, digest, &len) != 1)
        return fail(CRYPTO_EINTERNAL);
    return 0;
}

dv_err_t dv_si_crypto_hmac(si_crypto_ctx *ctx, const si_uchar8_t *data, size_t dataLength,
                           size_t macLength, si_uchar8_t *mac)
{
    if (ctx == nullptr || data == nullptr || mac == nullptr || !valid_type(ctx->type) ||
        ctx->crypto == nullptr)
        return EINVAL;
    if (!is_hmac(ctx->type))
        return wrong_kind(ctx, false);
    crypto_state *st = state_of(ctx);
    unsigned char full[EVP_MAX_MD_SIZE];
    size_t len = 0;
    if (st->mac == nullptr || EVP_MAC_update(st->mac, data, dataLength) != 1 ||
        EVP_MAC_final(st->mac, full, &len, sizeof full) != 1 || len != st->macLength) {
        OPENSSL_cleanse(full, sizeof full);
        return fail(CRYPTO_EINTERNAL);
    }
    memcpy(mac, full, macLength < len ? macLength : len);
    OPENSSL_cleanse(full, sizeof full);
    return 0;
}

dv_err_t si_crypto_copy(si_crypto_ctx *dCtx, const si_crypto_ctx *sCtx)
{
    if (dCtx == nullptr || sCtx == nullptr || !valid_type(sCtx->type) || sCtx->crypto == nullptr)
        return EINVAL;
    const crypto_state *src = state_of(sCtx);
    auto *st = static_cast<crypto_state *>(calloc(1, sizeof(crypto_state)));
    if (st == nullptr)
        return ENOMEM;
    bool ok = true;
    if (src->cipher != nullptr) {
        st->cipher = EVP_CIPHER_CTX_new();
        // A context whose key was refused has nothing to copy but itself.
        ok = st->cipher != nullptr &&
             (EVP_CIPHER_CTX_get0_cipher(src->cipher) == nullptr ||
              EVP_CIPHER_CTX_copy(st->cipher, src->cipher) == 1);
    }
    if (ok && src->cbc != nullptr) {
        st->cbc = EVP_CIPHER_CTX_new();
        ok = st->cbc != nullptr && EVP_CIPHER_CTX_copy(st->cbc, src->cbc) == 1;
    }
    st->macLength = src->macLength;
    if (ok && src->md != nullptr) {
        st->md = EVP_MD_CTX_new();
        ok = st->md != nullptr && EVP_MD_CTX_copy_ex(st->md, src->md) == 1;
    }
    if (ok && src->mac != nullptr) {
        st->mac = EVP_MAC_CTX_dup(src->mac);
        ok = st->mac != nullptr;
    }
    if (!ok) {
        free_state(st);
        return fail(ENOMEM);
    }
    dCtx->type = sCtx->type;
    dCtx->direction = is_cipher(sCtx->type) ? sCtx->direction : 0;
    dCtx->crypto = st;
    return 0;
}

dv_err_t dv_si_crypto_destroy(si_crypto_ctx *ctx)
{
    if (ctx == nullptr || !valid_type(ctx->type))
        return EINVAL;
    if (ctx->crypto != nullptr)
        free_state(state_of(ctx));
    ctx->crypto = nullptr;
    return 0;
}

} // extern "C"
