/*
 * Crypto facade: single-block AES and DES, AES in CBC mode over whole
 * blocks, the digests MD5, SHA-1 and SHA-2, and HMAC-SHA1 and HMAC-SHA-256,
 * behind one small context type.
 *
 * The single-block calls work on exactly one block (ECB on one block). The
 * CBC calls chain whole AES blocks from a vector the caller keeps; padding
 * stays with the callers. A
 * cipher context serves one direction, chosen at dv_si_crypto_init; a digest
 * or HMAC context produces one value and is then destroyed.
 *
 * Ownership: the caller owns the si_crypto_ctx record; dv_si_crypto_init and
 * si_crypto_copy attach a state to it, which dv_si_crypto_destroy wipes and
 * frees. They do not release a state already attached: destroy it first.
 *
 * Thread-safety: contexts share nothing; one context must not be used by two
 * threads at once.
 */
#ifndef DV_SI_CRYPTO_H
#define DV_SI_CRYPTO_H

#include <stddef.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN


typedef enum si_crypto_e {
    SI_CRYPTO_AES = 0,       /* 16-byte block; key of 16, 24 or 32 bytes (or 128, 192, 256) */
    SI_CRYPTO_DES = 1,       /* 8-byte block; 8-byte key */
    SI_CRYPTO_MD5 = 2,       /* 16-byte digest */
    SI_CRYPTO_SHA1 = 3,      /* 20-byte digest */
    SI_CRYPTO_SHA224 = 4,    /* 28-byte digest */
    SI_CRYPTO_SHA256 = 5,    /* 32-byte digest */
    SI_CRYPTO_SHA384 = 6,    /* 48-byte digest */
    SI_CRYPTO_SHA512 = 7,    /* 64-byte digest */
    SI_CRYPTO_HMAC_SHA1 = 8,   /* up to 20 bytes of MAC */
    SI_CRYPTO_HMAC_SHA256 = 9  /* up to 32 bytes of MAC */
} si_crypto_e;

typedef void *si_crypto_t;

typedef struct si_crypto_ctx {
    si_crypto_e type;
    si_crypto_t crypto;   /* the algorithm's state, null when none */
    dv_bool_t direction;  /* ciphers: 1 encryption, 0 decryption; others 0 */
} si_crypto_ctx;

/* Registers the CRPT error table. */
dv_err_t dv_si_crypto_component_init(void);

/* Creates the state for type. Ciphers take direction 1 for encryption,
 * anything else for decryption; digests ignore key and length; the HMAC kinds
 * are keyed with length bytes of key. EINVAL for a null ctx, a type above 9, or
 * a null key where one is needed (or a DES key shorter than 8 bytes);
 * CRYPTO_AES_INIT_FAILED for a key length AES does not take (the state then
 * stays attached: destroy it); ENOMEM. */
dv_err_t dv_si_crypto_init(si_crypto_ctx *ctx, const si_uchar8_t *key, size_t length,
                           si_crypto_e type, dv_bool_t direction);
/* One block each. */
dv_err_t dv_si_crypto_encrypt(si_crypto_ctx *ctx, const si_uchar8_t *inBytes,
                              si_uchar8_t *outBytes);
dv_err_t dv_si_crypto_decrypt(si_crypto_ctx *ctx, const si_uchar8_t *inBytes,
                              si_uchar8_t *outBytes);
/* AES-CBC over length bytes, a whole number of 16-byte blocks (0 allowed),
 * without padding, with an AES context of the matching direction. chain is
 * the caller's 16-byte chaining vector: the initialisation vector on entry,
 * the last cipher block on return, so consecutive calls continue one chain.
 * inBytes and outBytes may be the same buffer, not overlapping otherwise.
 * EINVAL for null arguments, a length that is not whole blocks, or a context
 * that is not AES; CRYPTO_INVALID_DIRECTION for the other direction;
 * CRYPTO_AES_ENCRYPT_FAILED or CRYPTO_AES_DECRYPT_FAILED. */
dv_err_t dv_si_crypto_cbc_encrypt(si_crypto_ctx *ctx, si_uchar8_t *chain,
                                  const si_uchar8_t *inBytes, si_uchar8_t *outBytes,
                                  size_t length);
dv_err_t dv_si_crypto_cbc_decrypt(si_crypto_ctx *ctx, si_uchar8_t *chain,
                                  const si_uchar8_t *inBytes, si_uchar8_t *outBytes,
                                  size_t length);
/* Feeds nb (below 2^32) bytes into a digest. */
dv_err_t dv_si_crypto_updatehash(si_crypto_ctx *ctx, const si_uchar8_t *inBytes, size_t nb);
/* Writes the digest, of the kind's length. */
dv_err_t dv_si_crypto_finalizehash(si_crypto_ctx *ctx, si_uchar8_t *digest);
/* MAC of data with an HMAC context; writes its first macLength bytes (at
 * most 20 for HMAC-SHA1, 32 for HMAC-SHA-256; a longer macLength writes the
 * whole MAC). */
dv_err_t dv_si_crypto_hmac(si_crypto_ctx *ctx, const si_uchar8_t *data, size_t dataLength,
                           size_t macLength, si_uchar8_t *mac);
/* Makes dCtx an independent copy of sCtx, state included. */
dv_err_t si_crypto_copy(si_crypto_ctx *dCtx, const si_crypto_ctx *sCtx);
/* Wipes and frees the state; crypto becomes null. */
dv_err_t dv_si_crypto_destroy(si_crypto_ctx *ctx);

DV_EXTERN_C_END

#endif /* DV_SI_CRYPTO_H */
