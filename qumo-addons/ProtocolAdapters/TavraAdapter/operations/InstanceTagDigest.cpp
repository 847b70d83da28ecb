#include "InstanceTagDigest.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <stdexcept>

#include "CryptoLog.h"
#include "DocumentStream.h"
#include "ISSLDigest.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "QumoSSLDigestAlgorithm.h"
#include "SSLManager.h"
#include "TavraWexaObject.h"
#include "ValueText.h"
#include "WexaBaseException.h"

namespace tavra {

namespace {

const char Source[] = "InstanceTagDigest";
// Characters of the Base64 digest text that make a tag.
const size_t TagLength = InstanceTagDigest::TAG_LENGTH;
const unsigned int DigestBytes = 16;
const char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 of the 16 bytes is 22 digits and padding; a tag is its first 19
// digits, which come from the first 15 bytes: tag gets their 20 digits.
void tagText(const unsigned char* md, char* tag)
{
    size_t n = 0;
    for (unsigned int i = 0; i + 3 <= 15; i += 3) {
        const unsigned int group = md[i] << 16 | md[i + 1] << 8 | md[i + 2];
        tag[n++] = Base64Digits[group >> 18 & 0x3f];
        tag[n++] = Base64Digits[group >> 12 & 0x3f];
        tag[n++] = Base64Digits[group >> 6 & 0x3f];
        tag[n++] = Base64Digits[group & 0x3f];
    }
}

}  // namespace

const char InstanceTagDigest::PLACEHOLDER[] = "-------------------";

InstanceTagDigest::InstanceTagDigest()
    : asked(false), deferredDocument(), deferredAt(), deferred(0), heldInput(0)
{
}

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

// The values in the order the document shows the properties, whether the
// instance is the provider's, a local read's or the copy a visitor renders:
// the tag an entry carries is the one a precondition compares.
void InstanceTagDigest::appendInput(IWexaObject& object, std::string& text)
{
    visitors::TavraWexaObject::asShown(object, [&text](IWexaObject& shown) {
        const size_t count = shown.getNumberOfProperties(true);
        for (size_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaProperty> property = shown.getPropertyAt(i, true);
            if (property.IsNull())
                continue;
            WXNSmrPtr<IWexaValue> value = property->getValue();
            if (!value.IsNull())
                visitors::ValueText::append(*value, text);
        }
    });
}

WXNString InstanceTagDigest::tagOf(IWexaObject& object)
{
    input.clear();
    appendInput(object, input);
    return tagOfText(input);
}

bool InstanceTagDigest::available() { return digestObject() != nullptr; }

void InstanceTagDigest::defer(IWexaObject& object, writer::DocumentStream& document, size_t from)
{
    appendInput(object, defer(document, from));
}

std::string& InstanceTagDigest::defer(writer::DocumentStream& document, size_t from)
{
    constexpr size_t PlaceholderLength = sizeof(PLACEHOLDER) - 1;
    static_assert(PlaceholderLength == TagLength, "a placeholder is as long as a tag");
    // The last slot's input is complete once the next one is asked for.
    if (deferred == Md5Lanes::LANES)
        flush();
    // The placeholder is among the last bytes written: those are looked at
    // first, the whole entry start only if it is not.
    const size_t end = document.size();
    char last[128];
    const size_t tail = std::min(end - from, sizeof last);
    document.read(end - tail, last, tail);
    size_t at = std::string_view(last, tail).rfind(PLACEHOLDER);
    if (at != std::string_view::npos) {
        at += end - tail;
    } else {
        at = document.read(from, end - from).rfind(PLACEHOLDER);
        if (at == std::string::npos)
            throw std::logic_error("InstanceTagDigest::defer: no place for the tag");
        at += from;
    }
    return deferAt(document, at);
}

std::string& InstanceTagDigest::deferAt(writer::DocumentStream& document, size_t at)
{
    if (deferred != 0)
        heldInput += deferredInput[deferred - 1].size();
    if (deferred == Md5Lanes::LANES || heldInput >= MOST_HELD_INPUT)
        flush();
    std::string& text = deferredInput[deferred];
    text.clear();
    deferredDocument[deferred] = &document;
    deferredAt[deferred] = at;
    ++deferred;
    return text;
}

void InstanceTagDigest::flush()
{
    if (deferred == 0)
        return;
    const std::string* inputs[Md5Lanes::LANES];
    for (size_t i = 0; i < deferred; ++i) {
        std::string& text = deferredInput[i];
        // As C text: a NUL ends the input.
        const void* nul = std::memchr(text.data(), '\0', text.size());
        if (nul != nullptr)
            text.resize(static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
        Md5Lanes::pad(text);
        inputs[i] = &text;
    }
    unsigned char digests[Md5Lanes::LANES][Md5Lanes::DIGEST_BYTES];
    Md5Lanes::digest(inputs, deferred, digests);
    for (size_t i = 0; i < deferred; ++i) {
        char tag[20];
        tagText(digests[i], tag);
        deferredDocument[i]->overwrite(deferredAt[i], tag, TagLength);
    }
    deferred = 0;
    heldInput = 0;
}

size_t InstanceTagDigest::pendingFrom(const writer::DocumentStream& document) const
{
    size_t from = document.size();
    for (size_t i = 0; i < deferred; ++i) {
        if (deferredDocument[i] == &document)
            from = std::min(from, deferredAt[i]);
    }
    return from;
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
    char tag[20];
    tagText(md.get(), tag);
    return WXNString(tag, TagLength);
}

}  // namespace tavra
