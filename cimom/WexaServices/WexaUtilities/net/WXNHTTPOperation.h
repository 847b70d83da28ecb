// WXNHTTPOperation: what HTTP requests and responses share: the header
// fields, looked up by name without regard to case. Belongs to the thread
// that handles the message.
#ifndef WXN_HTTP_OPERATION_H
#define WXN_HTTP_OPERATION_H

#include <istream>
#include <utility>
#include <vector>

#include "WXNString.h"

class WXNHTTPOperation {
public:
    WXNHTTPOperation() {}
    virtual ~WXNHTTPOperation() {}

    // The header's value, null when the header is absent. Valid until the
    // headers change.
    const WXNString* getHeaderField(const WXNString& name) const;
    // Replaces the value of a header that is present, else adds it.
    void setHeaderField(const WXNString& name, const WXNString& value);
    // The Content-Length number; -1 when absent or not a number.
    long getContentLength() const;
    // The Transfer-Encoding value; null when absent.
    const WXNString* getTransferEncoding() const;

    // Reads "Name: value" lines up to the empty line that ends the header.
    // Lines end in CRLF or LF; a line without a colon is skipped.
    void readHeadersFrom(std::istream& stream);

    // One line of the message without its CR LF or LF; false at end of
    // data with nothing read.
    static bool readLine(std::istream& stream, WXNString& line);

private:
    std::vector<std::pair<WXNString, WXNString> > _headers;
};

#endif
