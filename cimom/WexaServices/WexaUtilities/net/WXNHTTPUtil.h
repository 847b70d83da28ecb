// WXNHTTPUtil: static helpers of the HTTP layer: splitting a request or
// status line into its words, decoding and encoding URL text, and the form
// in which a log line may carry text from a request.
// Re-entrant; no state.
#ifndef WXN_HTTP_UTIL_H
#define WXN_HTTP_UTIL_H

#include <cstddef>
#include <iosfwd>
#include <string>

#include "WXNString.h"

class WXNHTTPRequest;

class WXNHTTPUtil {
public:
    // Cuts the line at every blank, tab and line feed (two in a row make an
    // empty piece). 1 when the first three pieces are not empty and the
    // fourth is; otherwise 0. The outputs hold the first three pieces.
    static int parseStartLine(const WXNString& line, WXNString& first, WXNString& second,
                              WXNString& third);

    // Decodes the path part (up to the first "?"): "+" becomes a blank and
    // "%" with two hexadecimal digits the byte of that value. The query
    // from the "?" on is copied unchanged. Refused, after decoding, with
    // WXNHTTPException (code 2, "URL format error: " and the input): a "%"
    // without two hexadecimal digits; "<" or ">"; a path starting with
    // ".."; "/.." or "\.." anywhere in the path; a zero byte anywhere.
    static WXNString decodeURL(const WXNString& url);
    // The decoding of decodeURL alone, for a piece taken out of a path that
    // decodeURL has passed (a name or value within it): "+" becomes a blank
    // and "%" with two hexadecimal digits that byte, a "?" included; a "%"
    // without two hexadecimal digits is refused as decodeURL refuses it.
    static WXNString decodeComponent(const WXNString& text);
    // Letters, digits and ".-_*" are copied; every other byte becomes "%"
    // and two upper-case hexadecimal digits.
    static WXNString encodeURL(const WXNString& text);

    // Text from a request (a path, a user name, a header value) as a log
    // line may carry it: every control character (below 0x20, and 0x7F)
    // and the backslash written as "\x" and two lower-case hexadecimal
    // digits, so that a request can neither start a log line of its own
    // nor pass its text off as the server's. Everything else is copied.
    static WXNString forLog(const WXNString& text);

    // Moves the request's body from in to out; defined with the request
    // model (WXNHTTPRequest).
    static void readPayload(const WXNHTTPRequest& request, std::istream& in, std::ostream& out);

private:
    WXNHTTPUtil() = delete;

    static bool _decodeInto(const char* in, size_t length, std::string& out);
    // The byte of two hexadecimal digits, either case.
    static char _hex2char(char high, char low);
    // The upper-case digit of the high four bits; low receives the other.
    static char _char2hex(char c, char& low);
};

#endif
