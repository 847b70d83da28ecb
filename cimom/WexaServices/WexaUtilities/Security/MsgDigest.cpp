#include "MsgDigest.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

#include "CryptoLog.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace qumo {
namespace crypto {

namespace {

const char HexDigits[] = "0123456789ABCDEF";
const char Source[] = "MsgDigest";

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

WXNString openSslError()
{
    return qumo::crypto::takeOpenSslError("digest computation failed");
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

MsgDigest::MsgDigest(WXNString input) : _input(input)
{
    _createDigest();
}

WXNSmrPtr<WXNString> MsgDigest::getDigest() const
{
    return WXNSmrPtr<WXNString>(new WXNString(_digest));
}

void MsgDigest::_createDigest()
{
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (_input.length() == 0) {
        _digest = WXNString();
        return;
    }
    if (!ctx)
        throw WexaBaseException("TlsBridge", "QUMO", "_createDigest", "Digest data is NULL", -1);

    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLength = 0;
    if (EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), _input.data(), _input.length()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), md, &mdLength) != 1) {
        WexaBaseException error("TlsBridge", "QUMO", "_createDigest", openSslError(), -1);
        logError("Error generating digest data (" + error.getMessage() + ")");
        throw error;
    }

    WXNString text;
    char pair[3] = {0, 0, 0};
    for (unsigned int i = 0; i < mdLength; ++i) {
        pair[0] = HexDigits[md[i] >> 4];
        pair[1] = HexDigits[md[i] & 0x0f];
        text += pair;
    }
    _digest = text;
}

}  // namespace crypto
}  // namespace qumo
