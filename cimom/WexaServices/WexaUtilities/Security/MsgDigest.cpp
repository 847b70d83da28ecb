#include "MsgDigest.h"

#include <memory>
#include <string>

#include "CryptoLog.h"
#include "SSLManager.h"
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

ISSLDigest* newSha256()
{
    try {
        return SSLManager::createDigest(SSL_DIG_ALG_SHA256);
    } catch (const WexaBaseException& e) {
        logError("Error creating digest object (" + e.getMessage() + ")");
        throw;
    } catch (...) {
        logError("Unknown error creating digest object");
        throw;
    }
}

}  // namespace

MsgDigest::MsgDigest() {}

MsgDigest::MsgDigest(WXNString input) : _input(input)
{
    _createDigest();
}

MsgDigest::MsgDigest(WXNString first, WXNString second) : _input(first + ":" + second)
{
    _createDigest();
}

MsgDigest::MsgDigest(WXNString first, WXNString second, WXNString third)
    : _input(first + ":" + second + ":" + third)
{
    _createDigest();
}

void MsgDigest::setDigest(WXNString input)
{
    _input = input;
    _createDigest();
}

WXNSmrPtr<WXNString> MsgDigest::getDigest() const
{
    return WXNSmrPtr<WXNString>(new WXNString(_digest));
}

void MsgDigest::_createDigest()
{
    std::unique_ptr<ISSLDigest> digest(newSha256());
    if (_input.length() == 0) {
        _digest = WXNString();
        return;
    }
    if (!digest)
        throw WexaBaseException("TlsBridge", "QUMO", "_createDigest", "Digest data is NULL", -1);

    WXNSecureBuffer md;
    try {
        md = digest->generate(
            WXNSecureBuffer(reinterpret_cast<const unsigned char*>(_input.data()),
                            static_cast<uint32_t>(_input.length())));
    } catch (const WexaBaseException& e) {
        logError("Error generating digest data (" + e.getMessage() + ")");
        throw;
    } catch (...) {
        logError("Error generating digest data");
        throw;
    }
    if (md.isEmpty()) {
        WexaBaseException error("TlsBridge", "QUMO", "_createDigest", "Digest data is NULL", -1);
        logError("Error generating digest data (" + error.getMessage() + ")");
        throw error;
    }

    std::string text(2 * md.size(), '\0');
    for (uint32_t i = 0; i < md.size(); ++i) {
        text[2 * i] = HexDigits[md.buffer()[i] >> 4];
        text[2 * i + 1] = HexDigits[md.buffer()[i] & 0x0f];
    }
    _digest = WXNString(text.data(), text.size());
}

}  // namespace crypto
}  // namespace qumo
