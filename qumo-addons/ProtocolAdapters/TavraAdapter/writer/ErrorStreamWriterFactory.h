// tavra::writer::ErrorStreamWriterFactory: makes the error writer for a
// failed request's representation. The writer belongs to the caller.
#ifndef TAVRA_WRITER_ERRORSTREAMWRITERFACTORY_H
#define TAVRA_WRITER_ERRORSTREAMWRITERFACTORY_H

#include "ErrorStreamWriter.h"
#include "TavraHttpRequest.h"
#include "WXNSmrPtr.h"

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

class ErrorStreamWriterFactory {
public:
    // The XML writer for ATOM, the JSON writer for JSON, null otherwise
    // (there is no CSV error document).
    static WXNSmrPtr<ErrorStreamWriter> newErrorStreamWriter(TavraHttpRequest::RESOURCE_REPRESENTATION representation,
                                                             WXNGenericHTTPOStream& out,
                                                             const qumo::pa::common::HTTPAdapterInputData& httpData);

private:
    ErrorStreamWriterFactory() = delete;
};

}  // namespace writer
}  // namespace tavra

#endif
