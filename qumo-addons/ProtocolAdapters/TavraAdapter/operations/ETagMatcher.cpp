#include "ETagMatcher.h"

#include "CimOverTavraHttpRequest.h"
#include "HTTPAdapterInputData.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "QumoSSLDigestAlgorithm.h"
#include "TavraHttpRequest.h"
#include "ValueText.h"
#include "WXNDigest.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace tavra {

namespace {

// Characters of the Base64 digest text that make a tag.
const size_t TagLength = 19;
const size_t DigestBytes = 16;

int hexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string headerValue(const CimOverTavraHttpRequest& request, const char* name)
{
    if (name == nullptr || *name == '\0')
        return std::string();
    const WXNString* value =
        request.getTavraHttpRequest().getHttpInputData().getWXNHTTPRequest().getHeaderField(name);
    if (value == nullptr || value->isNull())
        return std::string();
    return std::string(value->data(), value->length());
}

}  // namespace

ETagMatcher::ETagMatcher(const CimOverTavraHttpRequest& request, const char* headerName)
    : tavraCimRequest(&request), etag(headerValue(request, headerName))
{
    responseEtag = WXNString(etag.c_str());
}

ETagMatcher::~ETagMatcher() {}

WXNString ETagMatcher::calculateETag(IWexaObject& object) const
{
    // The text WXNDigest makes of an instance: its property values' texts
    // in order, made here without a string stream per value.
    std::string values;
    const size_t count = object.getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object.getPropertyAt(i, true);
        if (property.IsNull())
            continue;
        WXNSmrPtr<IWexaValue> value = property->getValue();
        if (!value.IsNull())
            visitors::ValueText::append(*value, values);
    }
    WXNDigest digest(SSL_DIG_ALG_MD5);
    digest.createDigest(values.empty() ? WXNString() : WXNString(values.c_str()));
    // The digest text holds the 16 digest bytes in hexadecimal; the tag is
    // the Base64 form of those bytes, whose last five characters (padding
    // and two bits of the last byte) are cut.
    const WXNSmrPtr<WXNSecureBuffer> text = digest.toWXNSecureBuffer();
    // A facade without a digest (MD5 refused) leaves the text empty: no tag.
    if (text.IsNull() || text->size() < 2 * DigestBytes)
        return WXNString();
    unsigned char bytes[DigestBytes];
    const unsigned char* hex = text->buffer();
    for (size_t i = 0; i < DigestBytes; ++i) {
        const int high = hexDigit(hex[2 * i]);
        const int low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return WXNString();
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    const WXNString encoded = WXNSecureBuffer(bytes, DigestBytes).encodeBase64();
    if (encoded.length() < TagLength)
        return WXNString();
    return encoded.substr(0, TagLength);
}

bool ETagMatcher::hasETag() const
{
    return !etag.empty();
}

bool ETagMatcher::isAcceptAny() const
{
    return etag == "*";
}

bool ETagMatcher::match(IWexaObject& object) const
{
    if (etag.empty())
        return false;
    const WXNString tag = calculateETag(object);
    // Without a tag nothing matches, "*" included: a precondition is never
    // taken as met on an instance that cannot be tagged.
    if (tag.isNull() || tag.length() == 0)
        return false;
    if (isAcceptAny())
        return true;
    return etag.size() == tag.length() && etag.compare(0, etag.size(), tag.data(), tag.length()) == 0;
}

void ETagMatcher::setResponseEtag(const WXNString& tag)
{
    responseEtag = tag;
}

void ETagMatcher::sendHttpNotModified() const
{
    sendBodiless("304", "Not Modified", responseEtag);
}

void ETagMatcher::sendHttpPreconditionFailed(const WXNString& newEtag) const
{
    sendBodiless("412", "Precondition Failed", newEtag);
}

void ETagMatcher::sendBodiless(const char* status, const char* reason, const WXNString& tag) const
{
    const qumo::pa::common::HTTPAdapterInputData& data =
        tavraCimRequest->getTavraHttpRequest().getHttpInputData();
    WXNHTTPResponse& response = data.getWXNHTTPResponse();
    response.setReasonPhrase(reason);
    response.setStatus(status);
    response.setContentLength(0);
    response.setHeaderField("ETag", tag.isNull() ? WXNString("") : tag);
    WXNGenericHTTPOStream& out = data.getWXNGenericHTTPOStream();
    response.writeResponseTo(out);
    out.markStartOfContent();
}

}  // namespace tavra
