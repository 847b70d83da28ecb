// tavra::writer::ErrorStreamWriter: writes the answer to a failed REST
// request: status line and headers, then one error document (XML for Atom
// requests, JSON for JSON requests; none for HEAD). Made by ErrorStreamWriterFactory for
// one request, used for one writeError, released by the caller; keeps
// references to the request's stream and input, which must outlive it.
#ifndef TAVRA_WRITER_ERRORSTREAMWRITER_H
#define TAVRA_WRITER_ERRORSTREAMWRITER_H

#include <cstdint>
#include <string>

#include "WXNString.h"

class WXNGenericHTTPOStream;
namespace qumo {
namespace pa {
namespace common {
class HTTPAdapterInputData;
}
}  // namespace pa
}  // namespace qumo

namespace tavra {
namespace writer {

class ErrorStreamWriter {
public:
    enum HTTPStatus : std::int32_t { HTTP_400 = 400, HTTP_404 = 404, HTTP_406 = 406 };

    // Namespace of the XML error document and the error types.
    static const char* const ERROR_URI_BASE;
    static const char* const ERROR_URI_BAD_REQUEST;
    static const char* const ERROR_URI_NOT_FOUND;
    static const char* const ERROR_URI_NOT_ACCEPTABLE;

    virtual ~ErrorStreamWriter() {}

    // Every document's error code is a CIM status; the HTTP status is in
    // the status line and the document's HTTP status code. Here the CIM
    // status picks the HTTP status.
    virtual void writeError(std::int32_t cimStatusCode, const WXNString& message) = 0;
    // The same with an HTTP status of the caller's choice.
    virtual void writeError(std::int32_t cimStatusCode, HTTPStatus status, const WXNString& message) = 0;

    // 404 for CIM statuses 3, 5 and 6 (namespace, class, instance not
    // found); 400 for every other value.
    HTTPStatus mapCimErrorToHttpCode(std::int32_t cimStatusCode) const;

protected:
    // What both document forms share.
    // Content type, "Connection: close", the status for 400, 404 and 406; then
    // the head on out, ended with markStartOfContent, and the document; the
    // answer to a HEAD request is the head alone.
    static void send(const qumo::pa::common::HTTPAdapterInputData& httpData, WXNGenericHTTPOStream& out,
                     HTTPStatus status, const char* contentType, const std::string& document);
    // The error type URI of 400, 404 and 406, empty for any other value.
    static const char* typeUri(HTTPStatus status);
    // Now, in UTC ("%Y-%m-%dT%H:%M:%SZ"); empty when it cannot be converted.
    static std::string createdTime();
    // The peer's address (without port) and the caller's user name.
    static void requestor(const qumo::pa::common::HTTPAdapterInputData& httpData, WXNString& address,
                          WXNString& userName);
    // Appends value in decimal.
    static void appendNumber(std::string& out, std::int32_t value);
    // The message with the bytes that are not UTF-8 (a refused body's, as
    // the XML reader quotes them) replaced by U+FFFD.
    static WXNString utf8Text(const WXNString& message);
};

}  // namespace writer
}  // namespace tavra

#endif
