#include "ErrorStreamWriterFactory.h"

#include "ErrorStreamWriterJsonImpl.h"
#include "ErrorStreamWriterXMLImpl.h"

namespace tavra {
namespace writer {

WXNSmrPtr<ErrorStreamWriter> ErrorStreamWriterFactory::newErrorStreamWriter(
    TavraHttpRequest::RESOURCE_REPRESENTATION representation, WXNGenericHTTPOStream& out,
    const qumo::pa::common::HTTPAdapterInputData& httpData) {
    switch (representation) {
    case TavraHttpRequest::ATOM:
        return WXNSmrPtr<ErrorStreamWriter>(new ErrorStreamWriterXMLImpl(out, httpData));
    case TavraHttpRequest::JSON:
        return WXNSmrPtr<ErrorStreamWriter>(new ErrorStreamWriterJsonImpl(out, httpData));
    default:
        return WXNSmrPtr<ErrorStreamWriter>();
    }
}

}  // namespace writer
}  // namespace tavra
