// CI_CryptoCtx_U: the crypto facade contexts made from one key: for a block
// cipher (AES, DES) an encrypting and a decrypting context, for a digest or
// HMAC-SHA1 a hash context.
//
// The object owns its contexts and destroys them (the facade wipes them);
// copies get contexts of their own. The SHA-2 kinds are refused.
// Thread-safety: one context is used by one thread at a time.
#ifndef CI_CRYPTOCTX_U_H
#define CI_CRYPTOCTX_U_H

#include "dv_si_crypto.h"

class CI_RedString_U;

class CI_CryptoCtx_U {
public:
    // CI_ExError with the facade's error, or 22 for a kind it does not make.
    CI_CryptoCtx_U(CI_RedString_U const& key, si_crypto_e type);
    CI_CryptoCtx_U(CI_CryptoCtx_U const& other);
    CI_CryptoCtx_U& operator=(CI_CryptoCtx_U const& other);
    ~CI_CryptoCtx_U();

    // Destroys the contexts; facade errors are ignored.
    void destroyContext();

    si_crypto_ctx* eContext() noexcept { return &_eContext; }
    si_crypto_ctx* dContext() noexcept { return &_dContext; }
    si_crypto_ctx* hContext() noexcept { return &_hContext; }
    si_crypto_e cryptoType() const noexcept { return _cryptoType; }

private:
    void copyFrom(CI_CryptoCtx_U const& other);

    si_crypto_ctx _eContext;
    si_crypto_ctx _dContext;
    si_crypto_ctx _hContext;
    si_crypto_e _cryptoType;
};

#endif
