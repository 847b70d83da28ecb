// WXNHTTPResponse: one HTTP response: the status line (protocol, status
// code text such as "200", reason phrase), the headers, the cookies to set
// and the authentication challenges. The server writes it with
// writeResponseTo before the body; a client reads one with
// readResponseFrom, after which the body follows on the stream.
//
// Ownership: the response owns its stream only when built over it with
// deleteStream set. Not copyable; used by one thread at a time.
#ifndef WXN_HTTP_RESPONSE_H
#define WXN_HTTP_RESPONSE_H

#include "WXNHTTPCookie.h"
#include "WXNHTTPOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPWWWAuthenticate;

class WXNHTTPResponse : public WXNHTTPOperation {
public:
    WXNHTTPResponse();
    WXNHTTPResponse(const WXNString& protocol, const WXNString& status,
                    const WXNString& reasonPhrase);
    // Reads the response's head at once. A null stream throws
    // WXNNetException.
    WXNHTTPResponse(WXNGenericHTTPIStream* istr, bool deleteStream);
    ~WXNHTTPResponse() override;

    const WXNString& getStatus() const { return _status; }
    void setStatus(const WXNString& status) { _status = status; }
    const WXNString& getReasonPhrase() const { return _reasonPhrase; }
    void setReasonPhrase(const WXNString& reason) { _reasonPhrase = reason; }
    WXNGenericHTTPIStream* getContentStream() const { return _istr; }

    // Adds one WWW-Authenticate field per challenge.
    void setWWWAuthenticate(const WXNHTTPWWWAuthenticate& challenge);
    // Null, or a new object read from the first WWW-Authenticate field.
    WXNSmrPtr<WXNHTTPWWWAuthenticate> getWWWAuthenticate() const;
    // One Set-Cookie field per cookie.
    void setCookies(const WXNHTTPCookie::CookieList& cookies);
    void setCookie(const WXNSmrPtr<WXNHTTPCookie>& cookie);

    // Reads the status line (at most 128 MiB) and the headers. Throws
    // WXNHTTPException: code 1 for an empty status line, code 3 when the
    // protocol, the status code or the reason phrase is missing, code 7
    // when the header lines pass 4096 characters in all.
    void readResponseFrom(WXNGenericHTTPIStream& istr);
    // Protocol, status, reason, the headers (and, on a NotEncoded stream,
    // the empty line).
    void writeResponseTo(WXNGenericHTTPOStream& ostr) const;

private:
    WXNString _status;
    WXNString _reasonPhrase;
    WXNGenericHTTPIStream* _istr;
    bool _deleteStream;
};

#endif
