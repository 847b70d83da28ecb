// tavra::writer::ErrorStreamWriterJsonImpl: the error answer as the JSON document, two-space layout, no final line feed.
// The message, the peer address and the user name are escaped.
#ifndef TAVRA_WRITER_ERRORSTREAMWRITERJSONIMPL_H
#define TAVRA_WRITER_ERRORSTREAMWRITERJSONIMPL_H

#include <string>

#include "ErrorStreamWriter.h"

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

class ErrorStreamWriterJsonImpl : public ErrorStreamWriter {
public:
    ErrorStreamWriterJsonImpl(WXNGenericHTTPOStream& out, const qumo::pa::common::HTTPAdapterInputData& httpData);

    void writeError(std::int32_t cimStatusCode, const WXNString& message) override;
    void writeError(std::int32_t cimStatusCode, HTTPStatus status, const WXNString& message) override;

private:
    ErrorStreamWriterJsonImpl(const ErrorStreamWriterJsonImpl&) = delete;
    ErrorStreamWriterJsonImpl& operator=(const ErrorStreamWriterJsonImpl&) = delete;

    void writeErrorInternal(std::int32_t errorCode, HTTPStatus status, const WXNString& message);
    std::string writeType(HTTPStatus status) const;
    std::string writeRequestInfo() const;
    std::string writeMessage(const WXNString& message) const;
    // The two-character escapes, every other control character as \u00XX,
    // all else unchanged; empty for null.
    static std::string jsonEncode(const char* text);

    WXNGenericHTTPOStream& out;
    const qumo::pa::common::HTTPAdapterInputData& _httpData;
};

}  // namespace writer
}  // namespace tavra

#endif
