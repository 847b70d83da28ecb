#include "WXNDigest.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "CryptoLog.h"
#include "IWexaObject.h"
#include "SSLManager.h"
#include "WXNBase64Coder.h"
#include "WexaBaseException.h"

namespace {

const char Source[] = "WXNDigest";
const char HexDigits[] = "0123456789abcdef";
// The text form always hexes this many digest bytes.
const WXNuint32 HexedBytes = 16;

void logError(const WXNString& text)
{
    qumo::crypto::logCryptoError(Source, text);
}

}  // namespace

WXNDigest::WXNDigest() : WXNDigest(SSL_DIG_ALG_SHA256) {}

WXNDigest::WXNDigest(QUMO_SSL_DIGEST_ALGORITHM alg) : algorithm(alg)
{
    try {
        digest = WXNSmrPtr<ISSLDigest>(SSLManager::createDigest(alg));
    } catch (const WexaBaseException& e) {
        logError("Error creating digest object (" + e.getMessage() + ")");
    } catch (...) {
        logError("Unknown error creating digest object");
    }
}

WXNDigest::~WXNDigest() {}

WXNuint32 WXNDigest::getDigestLength() const
{
    return digest->getLength();
}

void WXNDigest::createDigest(const WXNSecureBuffer& input)
{
    const WXNSecureBuffer copy = input;
    wxnHash = WXNSmrPtr<WXNSecureBuffer>(new WXNSecureBuffer());
    _digestText(copy, *wxnHash);
    asciiHash = WXNString();
    if (wxnHash->isEmpty())
        return;
    WXNBase64Coder coder;
    coder.Encode(wxnHash->buffer(), wxnHash->size());
    if (coder.EncodedMessage() != nullptr)
        asciiHash = WXNString(coder.EncodedMessage());
}

void WXNDigest::createDigest(const WXNString& input)
{
    createDigest(WXNSecureBuffer(input.data(), static_cast<uint32_t>(input.length())));
}

void WXNDigest::createDigest(IWexaObject& object)
{
    WXNString text;
    const size_t count = object.getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object.getPropertyAt(i, true);
        if (property.IsNull())
            continue;
        WXNSmrPtr<IWexaValue> value = property->getValue();
        if (!value.IsNull())
            text += value->toString();
    }
    createDigest(text);
}

void WXNDigest::_digestText(const WXNSecureBuffer& input, WXNSecureBuffer& output) const
{
    if (digest.IsNull()) {
        logError("Digest object is NULL");
        return;
    }
    const WXNuint32 length = digest->getLength();
    const WXNuint32 areaSize = 2 * length + 4;
    // Zeroed, so the filler after the hexadecimal text is never stale memory.
    std::unique_ptr<unsigned char[]> area(new (std::nothrow) unsigned char[areaSize]());
    if (!area) {
        logError("Error generating digest data (" + WXNString(std::bad_alloc().what()) + ")");
        return;
    }
    unsigned int mdLength = 0;
    std::unique_ptr<unsigned char[]> md;
    try {
        md.reset(digest->generate(input.buffer(), input.size(), mdLength));
    } catch (const WexaBaseException& e) {
        logError("Error generating digest data (" + e.getMessage() + ")");
        return;
    }
    if (!md || mdLength == 0) {
        logError("Error generating digest data (Digest data is NULL)");
        return;
    }
    const WXNuint32 hexed = mdLength < HexedBytes ? mdLength : HexedBytes;
    for (WXNuint32 i = 0; i < hexed; ++i) {
        area[2 * i] = HexDigits[md[i] >> 4];
        area[2 * i + 1] = HexDigits[md[i] & 0x0f];
    }
    try {
        output.set(area.get(), areaSize - 1);
    } catch (const std::exception&) {
        logError("Error generating digest data.");
    }
    std::memset(area.get(), 0, areaSize);
}
