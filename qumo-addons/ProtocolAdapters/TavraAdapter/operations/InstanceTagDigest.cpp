#include "InstanceTagDigest.h"

#include <cstring>

#include "CryptoLog.h"
#include "ISSLDigest.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "QumoSSLDigestAlgorithm.h"
#include "SSLManager.h"
#include "ValueText.h"
#include "WexaBaseException.h"

namespace tavra {

namespace {

const char Source[] = "InstanceTagDigest";
// Characters of the Base64 digest text that make a tag.
const size_t TagLength = 19;
const unsigned int DigestBytes = 16;
const char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

InstanceTagDigest::InstanceTagDigest() : asked(false) {}

InstanceTagDigest::~InstanceTagDigest() {}

ISSLDigest* InstanceTagDigest::digestObject()
{
    if (asked)
        return digest.get();
    asked = true;
    try {
        digest.reset(SSLManager::createDigest(SSL_DIG_ALG_MD5));
    } catch (const WexaBaseException& e) {
        qumo::crypto::logCryptoError(Source, "Error creating digest object (" + e.getMessage() + ")");
    } catch (...) {
        qumo::crypto::logCryptoError(Source, "Unknown error creating digest object");
    }
    return digest.get();
}

WXNString InstanceTagDigest::tagOf(IWexaObject& object)
{
    input.clear();
    const size_t count = object.getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object.getPropertyAt(i, true);
        if (property.IsNull())
            continue;
        WXNSmrPtr<IWexaValue> value = property->getValue();
        if (!value.IsNull())
            visitors::ValueText::append(*value, input);
    }
    return tagOfText(input);
}

WXNString InstanceTagDigest::tagOfText(const std::string& text)
{
    ISSLDigest* md5 = digestObject();
    if (md5 == nullptr)
        return WXNString();
    const void* nul = std::memchr(text.data(), '\0', text.size());
    const size_t length =
        nul == nullptr ? text.size() : static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    unsigned int mdLength = 0;
    std::unique_ptr<unsigned char[]> md;
    try {
        md.reset(md5->generate(reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<unsigned int>(length), mdLength));
    } catch (const WexaBaseException& e) {
        qumo::crypto::logCryptoError(Source, "Error generating digest data (" + e.getMessage() + ")");
        return WXNString();
    }
    if (!md || mdLength < DigestBytes)
        return WXNString();
    // Base64 of the 16 bytes is 22 digits and padding; the first 19 digits
    // come from the first 15 bytes.
    char tag[20];
    size_t n = 0;
    for (unsigned int i = 0; i + 3 <= 15; i += 3) {
        const unsigned int group = md[i] << 16 | md[i + 1] << 8 | md[i + 2];
        tag[n++] = Base64Digits[group >> 18 & 0x3f];
        tag[n++] = Base64Digits[group >> 12 & 0x3f];
        tag[n++] = Base64Digits[group >> 6 & 0x3f];
        tag[n++] = Base64Digits[group & 0x3f];
    }
    return WXNString(tag, TagLength);
}

}  // namespace tavra
