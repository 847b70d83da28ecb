// tavra::writer::ErrorStreamWriterXMLImpl: the error answer as the XML document, one line.
// The message, the peer address and the user name are escaped.
#ifndef TAVRA_WRITER_ERRORSTREAMWRITERXMLIMPL_H
#define TAVRA_WRITER_ERRORSTREAMWRITERXMLIMPL_H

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

class ErrorStreamWriterXMLImpl : public ErrorStreamWriter {
public:
    ErrorStreamWriterXMLImpl(WXNGenericHTTPOStream& out, const qumo::pa::common::HTTPAdapterInputData& httpData);

    void writeError(std::int32_t cimStatusCode, const WXNString& message) override;
    void writeError(std::int32_t cimStatusCode, HTTPStatus status, const WXNString& message) override;

private:
    ErrorStreamWriterXMLImpl(const ErrorStreamWriterXMLImpl&) = delete;
    ErrorStreamWriterXMLImpl& operator=(const ErrorStreamWriterXMLImpl&) = delete;

    void writeErrorInternal(std::int32_t errorCode, HTTPStatus status, const WXNString& message);
    std::string writeType(HTTPStatus status) const;
    std::string writeRequestInfo() const;

    WXNGenericHTTPOStream& out;
    const qumo::pa::common::HTTPAdapterInputData& _httpData;
};

}  // namespace writer
}  // namespace tavra

#endif
