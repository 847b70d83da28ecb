// CI_CryptoCtx_U: facade contexts made from one key.
#include "CI_CryptoCtx_U.h"

#include <cerrno>
#include <cstring>

#include "CI_Exception.h"
#include "CI_RedString_U.h"

namespace {

bool isCipher(si_crypto_e t)
{
    return t == SI_CRYPTO_AES || t == SI_CRYPTO_DES;
}

bool isHash(si_crypto_e t)
{
    return t == SI_CRYPTO_MD5 || t == SI_CRYPTO_SHA1 || t == SI_CRYPTO_HMAC_SHA1;
}

void check(dv_err_t err)
{
    if (err != 0)
        CI_ExError(err).throwThis();
}

void zero(si_crypto_ctx& c)
{
    std::memset(&c, 0, sizeof c);
}

void destroy(si_crypto_ctx& c)
{
    if (c.crypto != nullptr)
        (void)dv_si_crypto_destroy(&c);
    zero(c);
}

}  // namespace

CI_CryptoCtx_U::CI_CryptoCtx_U(CI_RedString_U const& key, si_crypto_e type) : _cryptoType(type)
{
    zero(_eContext);
    zero(_dContext);
    zero(_hContext);
    if (!isCipher(type) && !isHash(type))
        CI_ExError(EINVAL).throwThis();
    auto const* k = reinterpret_cast<si_uchar8_t const*>(key.data());
    try {
        if (isCipher(type)) {
            check(dv_si_crypto_init(&_eContext, k, key.length(), type, 1));
            check(dv_si_crypto_init(&_dContext, k, key.length(), type, 0));
        } else {
            check(dv_si_crypto_init(&_hContext, type == SI_CRYPTO_HMAC_SHA1 ? k : nullptr,
                                    type == SI_CRYPTO_HMAC_SHA1 ? key.length() : 0, type, 0));
        }
    } catch (...) {
        destroy(_eContext);
        destroy(_dContext);
        destroy(_hContext);
        throw;
    }
}

CI_CryptoCtx_U::CI_CryptoCtx_U(CI_CryptoCtx_U const& other) : _cryptoType(other._cryptoType)
{
    zero(_eContext);
    zero(_dContext);
    zero(_hContext);
    copyFrom(other);
}

CI_CryptoCtx_U& CI_CryptoCtx_U::operator=(CI_CryptoCtx_U const& other)
{
    if (this == &other)
        return *this;
    destroyContext();
    _cryptoType = other._cryptoType;
    copyFrom(other);
    return *this;
}

CI_CryptoCtx_U::~CI_CryptoCtx_U()
{
    destroy(_eContext);
    destroy(_dContext);
    destroy(_hContext);
}

void CI_CryptoCtx_U::copyFrom(CI_CryptoCtx_U const& other)
{
    if (isCipher(_cryptoType)) {
        check(si_crypto_copy(&_eContext, &other._eContext));
        try {
            check(si_crypto_copy(&_dContext, &other._dContext));
        } catch (...) {
            destroy(_eContext);
            throw;
        }
    } else if (isHash(_cryptoType)) {
        check(si_crypto_copy(&_hContext, &other._hContext));
    } else {
        CI_ExError(EINVAL).throwThis();
    }
}

void CI_CryptoCtx_U::destroyContext()
{
    if (isCipher(_cryptoType)) {
        destroy(_eContext);
        destroy(_dContext);
    } else if (isHash(_cryptoType)) {
        destroy(_hContext);
    } else {
        CI_ExError(EINVAL).throwThis();
    }
}
