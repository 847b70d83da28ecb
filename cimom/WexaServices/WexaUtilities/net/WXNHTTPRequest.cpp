#include "WXNHTTPRequest.h"

#include <strings.h>

#include <cstring>
#include <istream>
#include <ostream>

#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPAuthorization.h"
#include "WXNHTTPChunkedBody.h"
#include "WXNHTTPCodes.h"
#include "WXNHTTPUtil.h"
#include "WXNNetException.h"
#include "WXNSocket.h"

namespace {

struct MethodName {
    const char* text;
    WXNHTTPRequest::HTTP_METHOD method;
};

const MethodName METHODS[] = {
    {"GET", WXNHTTPRequest::HTTP_GET},      {"HEAD", WXNHTTPRequest::HTTP_HEAD},
    {"PUT", WXNHTTPRequest::HTTP_PUT},      {"POST", WXNHTTPRequest::HTTP_POST},
    {"M-POST", WXNHTTPRequest::HTTP_MPOST}, {"DELETE", WXNHTTPRequest::HTTP_DELETE},
};

// Bytes of a path that decodeURL gives back unchanged; everything else is
// written as "%" and two hexadecimal digits ("+" too, which decodes to a
// blank).
bool keptInPath(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("-._~!$&'()*,;=:@/", c) != nullptr && c != '\0';
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Calls each(begin, end) for every element of a comma-separated field
// value, blanks around it removed; stops at the first false.
template <class Each>
bool forEachElement(const WXNString& value, Each each)
{
    const char* p = value.isNull() ? "" : value.data();
    const char* end = p + value.length();
    for (;;) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', end - p));
        const char* stop = comma != nullptr ? comma : end;
        const char* b = p;
        const char* e = stop;
        while (b < e && isBlank(*b))
            ++b;
        while (e > b && isBlank(e[-1]))
            --e;
        if (!each(b, e))
            return false;
        if (comma == nullptr)
            return true;
        p = comma + 1;
    }
}

// Every element of every Content-Length field is the same decimal number.
bool readContentLength(const WXNString& value, bool& seen, uint64_t& length)
{
    return forEachElement(value, [&](const char* b, const char* e) {
        // At most 18 digits: no overflow, and far past any body size limit.
        if (b == e || e - b > 18)
            return false;
        uint64_t n = 0;
        for (const char* d = b; d < e; ++d) {
            if (*d < '0' || *d > '9')
                return false;
            n = n * 10 + static_cast<uint64_t>(*d - '0');
        }
        if (seen && n != length)
            return false;
        seen = true;
        length = n;
        return true;
    });
}

void writeEscapedUri(std::ostream& out, const WXNString& uri)
{
    static const char digits[] = "0123456789ABCDEF";
    const char* p = uri.isNull() ? "" : uri.data();
    const char* end = p + uri.length();
    const char* query = static_cast<const char*>(std::memchr(p, '?', uri.length()));
    const char* pathEnd = query != nullptr ? query : end;
    const char* run = p;
    for (; p < pathEnd; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (keptInPath(c))
            continue;
        out.write(run, p - run);
        const char escaped[3] = {'%', digits[c >> 4], digits[c & 0xf]};
        out.write(escaped, 3);
        run = p + 1;
    }
    out.write(run, end - run);
}

}  // namespace

WXNHTTPRequest::WXNHTTPRequest()
    : _methodEnum(UNSUPPORTED_HTTP_METHOD), _istr(nullptr), _deleteStream(false)
{
}

WXNHTTPRequest::WXNHTTPRequest(const WXNString& protocol, const WXNString& uri,
                               const WXNString& method)
    : WXNHTTPOperation(protocol),
      _uri(uri),
      _rawUri(uri),
      _methodEnum(UNSUPPORTED_HTTP_METHOD),
      _istr(nullptr),
      _deleteStream(false)
{
    setMethod(method);
}

WXNHTTPRequest::WXNHTTPRequest(WXNGenericHTTPIStream* istr, bool deleteStream)
    : _methodEnum(UNSUPPORTED_HTTP_METHOD), _istr(istr), _deleteStream(deleteStream)
{
    if (istr == nullptr)
        throw WXNNetException("WXNHTTPRequest constructor cannot take NULL stream pointer", 0);
    try {
        readRequestFrom(*istr, true);
    } catch (...) {
        if (_deleteStream)
            delete _istr;
        throw;
    }
}

WXNHTTPRequest::~WXNHTTPRequest()
{
    if (_deleteStream)
        delete _istr;
}

void WXNHTTPRequest::setMethod(const WXNString& method)
{
    _method = method;
    _methodEnum = UNSUPPORTED_HTTP_METHOD;
    if (method.isNull())
        return;
    for (const MethodName& known : METHODS)
        if (::strcasecmp(method.data(), known.text) == 0 &&
            method.length() == std::strlen(known.text)) {
            _methodEnum = known.method;
            return;
        }
}

const WXNString* WXNHTTPRequest::getAccept() const { return getHeaderField(WXNHTTPCodes::Accept); }

void WXNHTTPRequest::setAccept(const WXNString& value, bool append)
{
    setHeaderField(WXNHTTPCodes::Accept, value, append);
}

const WXNString* WXNHTTPRequest::getAcceptCharset() const
{
    return getHeaderField(WXNHTTPCodes::AcceptCharset);
}

void WXNHTTPRequest::setAcceptCharset(const WXNString& value, bool append)
{
    setHeaderField(WXNHTTPCodes::AcceptCharset, value, append);
}

const WXNString* WXNHTTPRequest::getAcceptEncoding() const
{
    return getHeaderField(WXNHTTPCodes::AcceptEncoding);
}

void WXNHTTPRequest::setAcceptEncoding(const WXNString& value, bool append)
{
    setHeaderField(WXNHTTPCodes::AcceptEncoding, value, append);
}

const WXNString* WXNHTTPRequest::getAcceptLanguage() const
{
    return getHeaderField(WXNHTTPCodes::AcceptLanguage);
}

void WXNHTTPRequest::setAcceptLanguage(const WXNString& value, bool append)
{
    setHeaderField(WXNHTTPCodes::AcceptLanguage, value, append);
}

const WXNString* WXNHTTPRequest::getHost() const { return getHeaderField(WXNHTTPCodes::Host); }

void WXNHTTPRequest::setHost(const WXNString& value) { setHeaderField(WXNHTTPCodes::Host, value); }

const WXNString* WXNHTTPRequest::getIfModifiedSince() const
{
    return getHeaderField(WXNHTTPCodes::IfModifiedSince);
}

void WXNHTTPRequest::setIfModifiedSince(const WXNString& value)
{
    setHeaderField(WXNHTTPCodes::IfModifiedSince, value);
}

const WXNString* WXNHTTPRequest::getIfUnmodifiedSince() const
{
    return getHeaderField(WXNHTTPCodes::IfUnmodifiedSince);
}

void WXNHTTPRequest::setIfUnmodifiedSince(const WXNString& value)
{
    setHeaderField(WXNHTTPCodes::IfUnmodifiedSince, value);
}

WXNSmrPtr<WXNHTTPAuthorization> WXNHTTPRequest::getAuthorization() const
{
    const WXNString* value = getHeaderField(WXNHTTPCodes::Authorization);
    if (value == nullptr)
        return WXNSmrPtr<WXNHTTPAuthorization>();
    WXNSmrPtr<WXNHTTPAuthorization> authorization(new WXNHTTPAuthorization());
    authorization->initialize(*value);
    return authorization;
}

void WXNHTTPRequest::setAuthorization(const WXNHTTPAuthorization& authorization)
{
    setHeaderField(WXNHTTPCodes::Authorization, authorization.getText());
}

const WXNHTTPCookie::CookieList& WXNHTTPRequest::getCookies() const
{
    if (_cookies.IsNull()) {
        _cookies = WXNSmrPtr<WXNHTTPCookie::CookieList>(new WXNHTTPCookie::CookieList);
        WXNHTTPCookie::CookieConverter::convert(_regHeaders, *_cookies);
    }
    return *_cookies;
}

WXNSmrPtr<WXNHTTPCookie> WXNHTTPRequest::getCookie(const WXNString& name) const
{
    for (WXNValSlistIterator<WXNSmrPtr<WXNHTTPCookie> > it(getCookies()); it();)
        if (it.key()->getName() == name)
            return it.key();
    return WXNSmrPtr<WXNHTTPCookie>();
}

WXNString WXNHTTPRequest::getPeerName() const
{
    if (_istr == nullptr)
        return WXNString();
    WXNSocket* socket = _istr->getSocket();
    return socket != nullptr ? socket->getPeerName(false) : WXNString();
}

WXN_HTTP_ERROR WXNHTTPRequest::readRequestFrom(WXNGenericHTTPIStream& istr, bool raiseOnEndOfData)
{
    static const char* const WHERE = "WXNHTTPRequest::readRequestFrom";
    _istr = &istr;
    const WXNString line = readLine(istr);
    if (line.isNull()) {
        if (raiseOnEndOfData)
            throw WXNHTTPException(WHERE, "End of data stream", WXN_HTTP_ERROR_END_OF_DATA_STREAM);
        return WXN_HTTP_ERROR_END_OF_DATA_STREAM;
    }
    WXNString method;
    WXNString uri;
    WXNString protocol;
    if (WXNHTTPUtil::parseStartLine(line, method, uri, protocol) == 0)
        throw WXNHTTPException(WHERE, "Invalid request line: " + line,
                               WXN_HTTP_ERROR_INVALID_REQUEST_LINE);
    setMethod(method);
    setProtocol(protocol);
    recalculateMaxRequestSize(method);
    setUri(WXNHTTPUtil::decodeURL(uri));
    setRawUri(uri);
    readHeadersFrom(istr);
    return WXN_HTTP_ERROR_UNKNOWN;
}

WXNHTTPRequest::BODY_FRAMING WXNHTTPRequest::getBodyFraming(uint64_t& length) const
{
    length = 0;
    if (_malformedField)
        return BAD_FRAMING;
    bool hasLength = false;
    uint64_t announced = 0;
    const int fields = _regHeaders.getNumberOfHeaders();
    for (int i = 0; i < fields; ++i) {
        const WXNString* name = _regHeaders.getHeaderFieldNameAt(static_cast<size_t>(i));
        if (name->length() == std::strlen(WXNHTTPCodes::ContentLength) &&
            ::strcasecmp(name->data(), WXNHTTPCodes::ContentLength) == 0 &&
            !readContentLength(*_regHeaders.getHeaderFieldAt(static_cast<size_t>(i)), hasLength,
                               announced))
            return BAD_FRAMING;
    }
    // Repeated Transfer-Encoding fields arrive joined into one list.
    const WXNString* coding = getTransferEncoding();
    if (coding == nullptr) {
        length = announced;
        return hasLength ? LENGTH_FRAMED : NO_BODY;
    }
    if (hasLength || getProtocolEnum() != HTTP_VERSION_1_1)
        return BAD_FRAMING;
    int codings = 0;
    const bool known = forEachElement(*coding, [&](const char* b, const char* e) {
        if (b == e)
            return true;
        ++codings;
        return e - b == 7 && ::strncasecmp(b, "chunked", 7) == 0;
    });
    if (!known)
        return UNKNOWN_CODING;
    // Chunked exactly once, or the end of the body is not known.
    return codings == 1 ? CHUNK_FRAMED : BAD_FRAMING;
}

bool WXNHTTPRequest::expectsContinue() const
{
    const WXNString* expect = getHeaderField("Expect");
    if (expect == nullptr)
        return false;
    return !forEachElement(*expect, [](const char* b, const char* e) {
        return !(e - b == 12 && ::strncasecmp(b, "100-continue", 12) == 0);
    });
}

void WXNHTTPRequest::writeRequestTo(WXNGenericHTTPOStream& ostr) const
{
    ostr.write(_method.data(), static_cast<std::streamsize>(_method.length()));
    ostr.put(' ');
    writeEscapedUri(ostr, _uri);
    ostr.put(' ');
    ostr.write(_protocol.data(), static_cast<std::streamsize>(_protocol.length()));
    ostr.write("\r\n", 2);
    writeHeadersTo(ostr);
}

// A chunked body is held to the same limit as one with a length, and read
// through its trailer so that a next request on the connection is found.
void WXNHTTPUtil::readPayload(const WXNHTTPRequest& request, std::istream& in, std::ostream& out)
{
    const int length = request.getContentLength();
    if (request.getTransferEncoding() != nullptr && length <= 0) {
        WXNHTTPChunkedBody::transfer(in, &out, WXNHTTPChunkedBody::MaxBodySize);
        return;
    }
    if (length <= 0)
        return;
    if (static_cast<uint64_t>(length) > WXNHTTPChunkedBody::MaxBodySize)
        throw WXNHTTPException("WXNHTTPUtil::readPayload", "Request Entity Too Large",
                               WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND);
    WXNHTTPChunkedBody::copy(in, &out, static_cast<uint64_t>(length));
}
