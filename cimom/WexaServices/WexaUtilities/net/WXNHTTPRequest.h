// WXNHTTPRequest: one HTTP request: the request line (method, the URI as
// received and decoded, protocol), the headers, the cookies and the
// credentials. readRequestFrom reads the head from a connection's input
// stream; the body follows there for the caller (see
// WXNHTTPUtil::readPayload).
//
// Ownership: the request owns its stream only when built over it with
// deleteStream set. The cookie list is built on first use and owned by the
// request. Not copyable; used by one thread at a time.
#ifndef WXN_HTTP_REQUEST_H
#define WXN_HTTP_REQUEST_H

#include "WXNHTTPCookie.h"
#include "WXNHTTPException.h"
#include "WXNHTTPOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPAuthorization;

class WXNHTTPRequest : public WXNHTTPOperation {
public:
    enum HTTP_METHOD {
        UNSUPPORTED_HTTP_METHOD = 0,
        HTTP_GET = 1,
        HTTP_HEAD = 2,
        HTTP_PUT = 3,
        HTTP_DELETE = 4,
        HTTP_POST = 5,
        HTTP_MPOST = 6
    };
    // How the body of a received request is delimited.
    enum BODY_FRAMING {
        NO_BODY = 0,        // neither Transfer-Encoding nor Content-Length
        LENGTH_FRAMED = 1,  // one Content-Length value
        CHUNK_FRAMED = 2,   // Transfer-Encoding: chunked alone
        BAD_FRAMING = 3,    // conflicting, repeated or unreadable: answer 400
        UNKNOWN_CODING = 4  // a transfer coding other than chunked: answer 501
    };

    WXNHTTPRequest();
    // The URI is taken as both the raw and the decoded URI.
    WXNHTTPRequest(const WXNString& protocol, const WXNString& uri, const WXNString& method);
    // Reads the request at once (an empty first line throws code 1). A null
    // stream throws WXNNetException.
    WXNHTTPRequest(WXNGenericHTTPIStream* istr, bool deleteStream);
    ~WXNHTTPRequest() override;

    const WXNString& getUri() const { return _uri; }
    const WXNString& getRawUri() const { return _rawUri; }
    void setUri(const WXNString& uri) { _uri = uri; }
    void setRawUri(const WXNString& uri) { _rawUri = uri; }
    const WXNString& getMethod() const { return _method; }
    HTTP_METHOD getMethodEnum() const { return _methodEnum; }
    // GET, HEAD, PUT, POST, M-POST and DELETE in any case are known.
    void setMethod(const WXNString& method);
    // The stream the request was read from; the body follows there.
    WXNGenericHTTPIStream* getContentStream() const { return _istr; }

    const WXNString* getAccept() const;
    void setAccept(const WXNString& value, bool append = false);
    const WXNString* getAcceptCharset() const;
    void setAcceptCharset(const WXNString& value, bool append = false);
    const WXNString* getAcceptEncoding() const;
    void setAcceptEncoding(const WXNString& value, bool append = false);
    const WXNString* getAcceptLanguage() const;
    void setAcceptLanguage(const WXNString& value, bool append = false);
    const WXNString* getHost() const;
    void setHost(const WXNString& value);
    const WXNString* getIfModifiedSince() const;
    void setIfModifiedSince(const WXNString& value);
    const WXNString* getIfUnmodifiedSince() const;
    void setIfUnmodifiedSince(const WXNString& value);

    // Null without an Authorization field; else a new object read from the
    // first one.
    WXNSmrPtr<WXNHTTPAuthorization> getAuthorization() const;
    void setAuthorization(const WXNHTTPAuthorization& authorization);

    // The cookies of the Cookie fields, read on the first call.
    const WXNHTTPCookie::CookieList& getCookies() const;
    // The first cookie of that exact name, or null.
    WXNSmrPtr<WXNHTTPCookie> getCookie(const WXNString& name) const;

    // The peer's name as the connection's socket gives it; empty without
    // a stream or a socket.
    WXNString getPeerName() const;

    // Reads the request line and the headers. Returns
    // WXN_HTTP_ERROR_UNKNOWN (0) when a request was read, and
    // WXN_HTTP_ERROR_END_OF_DATA_STREAM (1) for an empty or missing first
    // line unless raiseOnEndOfData asks for the exception. Throws
    // WXNHTTPException: code 2 for a request line that is not three words
    // or whose URI does not decode, code 7 past the size allowance; and
    // WXNNetException for a repeated Cookie field.
    WXN_HTTP_ERROR readRequestFrom(WXNGenericHTTPIStream& istr, bool raiseOnEndOfData);
    // The framing of the body from the head alone (RFC 9112 section 6.3);
    // length is set for LENGTH_FRAMED. Transfer-Encoding beside a
    // Content-Length, or in an HTTP/1.0 request, is BAD_FRAMING, as are
    // Content-Length fields that are not one decimal number, and a head
    // with a malformed field line. Where either of the last two kinds ends
    // is unknown, so the connection cannot carry another request.
    BODY_FRAMING getBodyFraming(uint64_t& length) const;
    // An "Expect" field names "100-continue" (in any case, in a list).
    bool expectsContinue() const;
    // Method, URI (escaped so that decoding gives it back), protocol and the
    // headers.
    void writeRequestTo(WXNGenericHTTPOStream& ostr) const;

private:
    WXNString _uri;
    WXNString _rawUri;
    WXNString _method;
    HTTP_METHOD _methodEnum;
    WXNGenericHTTPIStream* _istr;
    bool _deleteStream;
    mutable WXNSmrPtr<WXNHTTPCookie::CookieList> _cookies;
};

#endif
