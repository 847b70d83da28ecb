#include "ErrorStreamWriterXMLImpl.h"

#include "CIMUtil.h"
#include "WXNGenericHTTPOStream.h"

namespace tavra {
namespace writer {

namespace {

// The text XML-escaped; empty for an empty text.
void appendXmlEncoded(std::string& out, const WXNString& text) {
    if (text.isNull())
        return;
    WXNString work;
    const char* encoded = CIMUtil::xmlEncode(text.data(), work);
    if (encoded == text.data())
        out.append(text.data(), text.length());
    else
        out.append(work.data(), work.length());
}

}  // namespace

ErrorStreamWriterXMLImpl::ErrorStreamWriterXMLImpl(WXNGenericHTTPOStream& out_,
                                                   const qumo::pa::common::HTTPAdapterInputData& httpData)
    : out(out_), _httpData(httpData) {}

void ErrorStreamWriterXMLImpl::writeError(std::int32_t cimStatusCode, const WXNString& message) {
    writeErrorInternal(cimStatusCode, mapCimErrorToHttpCode(cimStatusCode), utf8Text(message));
}

void ErrorStreamWriterXMLImpl::writeError(std::int32_t cimStatusCode, HTTPStatus status, const WXNString& message) {
    writeErrorInternal(cimStatusCode, status, utf8Text(message));
}

std::string ErrorStreamWriterXMLImpl::writeType(HTTPStatus status) const {
    std::string part("<Type>");
    part.append(typeUri(status)).append("</Type>");
    return part;
}

std::string ErrorStreamWriterXMLImpl::writeRequestInfo() const {
    WXNString address;
    WXNString userName;
    requestor(_httpData, address, userName);
    std::string part("<Request></Request><RequestorAddress>");
    appendXmlEncoded(part, address);
    part.append("</RequestorAddress><RequestorIdentity>");
    appendXmlEncoded(part, userName);
    part.append("</RequestorIdentity>");
    return part;
}

void ErrorStreamWriterXMLImpl::writeErrorInternal(std::int32_t errorCode, HTTPStatus status,
                                                  const WXNString& message) {
    const std::string created = createdTime();
    std::string doc("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Error xmlns=\"");
    doc.append(ERROR_URI_BASE).append("\"><Severity>3</Severity>");
    doc.append(writeType(status));
    doc.append("<ErrorCode>");
    appendNumber(doc, errorCode);
    doc.append("</ErrorCode><HTTPStatusCode>");
    appendNumber(doc, static_cast<std::int32_t>(status));
    doc.append("</HTTPStatusCode><Message xml:lang=\"en\">");
    appendXmlEncoded(doc, message);
    doc.append("</Message><Created>").append(created).append("</Created>");
    doc.append(writeRequestInfo());
    doc.append("</Error>");
    send(_httpData, out, status, "application/xml", doc);
}

}  // namespace writer
}  // namespace tavra
