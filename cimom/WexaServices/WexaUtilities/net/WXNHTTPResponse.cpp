#include "WXNHTTPResponse.h"

#include <cstring>
#include <ostream>
#include <string>

#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPCodes.h"
#include "WXNHTTPException.h"
#include "WXNHTTPWWWAuthenticate.h"
#include "WXNNetException.h"

namespace {

// The status line's limit is fixed; the allowance is for the headers.
const size_t MAX_STATUS_LINE = 134217728;

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The position of the next separator at or after from, or the end.
size_t nextSeparator(const std::string& line, size_t from)
{
    while (from < line.size() && !isSeparator(line[from]))
        ++from;
    return from;
}

}  // namespace

WXNHTTPResponse::WXNHTTPResponse() : _istr(nullptr), _deleteStream(false) {}

WXNHTTPResponse::WXNHTTPResponse(const WXNString& protocol, const WXNString& status,
                                 const WXNString& reasonPhrase)
    : WXNHTTPOperation(protocol),
      _status(status),
      _reasonPhrase(reasonPhrase),
      _istr(nullptr),
      _deleteStream(false)
{
}

WXNHTTPResponse::WXNHTTPResponse(WXNGenericHTTPIStream* istr, bool deleteStream)
    : _istr(istr), _deleteStream(deleteStream)
{
    if (istr == nullptr)
        throw WXNNetException("WXNHTTPReponse constructor cannot take NULL stream pointer", 0);
    try {
        readResponseFrom(*istr);
    } catch (...) {
        if (_deleteStream)
            delete _istr;
        throw;
    }
}

WXNHTTPResponse::~WXNHTTPResponse()
{
    if (_deleteStream)
        delete _istr;
}

void WXNHTTPResponse::setWWWAuthenticate(const WXNHTTPWWWAuthenticate& challenge)
{
    setHeaderField(WXNHTTPCodes::WWWAuthenticate, challenge.getText(), true);
}

WXNSmrPtr<WXNHTTPWWWAuthenticate> WXNHTTPResponse::getWWWAuthenticate() const
{
    const WXNString* value = getHeaderField(WXNHTTPCodes::WWWAuthenticate);
    if (value == nullptr)
        return WXNSmrPtr<WXNHTTPWWWAuthenticate>();
    WXNSmrPtr<WXNHTTPWWWAuthenticate> challenge(new WXNHTTPWWWAuthenticate());
    challenge->initialize(*value);
    return challenge;
}

void WXNHTTPResponse::setCookies(const WXNHTTPCookie::CookieList& cookies)
{
    WXNHTTPCookie::CookieConverter::convert(cookies, _regHeaders);
}

void WXNHTTPResponse::setCookie(const WXNSmrPtr<WXNHTTPCookie>& cookie)
{
    WXNHTTPCookie::CookieList one;
    one.append(cookie);
    setCookies(one);
}

void WXNHTTPResponse::readResponseFrom(WXNGenericHTTPIStream& istr)
{
    static const char* const WHERE = "WXNHTTPResponse::readResponseFrom";
    _istr = &istr;
    std::string line;
    _readRawLine(istr, line, false, MAX_STATUS_LINE);
    if (line.empty())
        throw WXNHTTPException(WHERE, "End of data stream", WXN_HTTP_ERROR_END_OF_DATA_STREAM);

    // Protocol and status are the first two words; the reason is the rest
    // of the line after the separator that ends the status.
    const size_t protocolEnd = nextSeparator(line, 0);
    const size_t statusStart = protocolEnd < line.size() ? protocolEnd + 1 : line.size();
    const size_t statusEnd = nextSeparator(line, statusStart);
    const size_t reasonStart = statusEnd < line.size() ? statusEnd + 1 : line.size();
    if (protocolEnd == 0 || statusEnd == statusStart || reasonStart == line.size())
        throw WXNHTTPException(
            WHERE, WXNString("Invalid response line: ") + WXNString(line.data(), line.size()),
            WXN_HTTP_ERROR_INVALID_RESPONSE_LINE);
    setProtocol(WXNString(line.data(), protocolEnd));
    _status = WXNString(line.data() + statusStart, statusEnd - statusStart);
    _reasonPhrase = WXNString(line.data() + reasonStart, line.size() - reasonStart);
    readHeadersFrom(istr);
}

void WXNHTTPResponse::writeResponseTo(WXNGenericHTTPOStream& ostr) const
{
    ostr.write(_protocol.data(), static_cast<std::streamsize>(_protocol.length()));
    ostr.put(' ');
    ostr.write(_status.data(), static_cast<std::streamsize>(_status.length()));
    ostr.put(' ');
    ostr.write(_reasonPhrase.data(), static_cast<std::streamsize>(_reasonPhrase.length()));
    ostr.write("\r\n", 2);
    writeHeadersTo(ostr);
}
