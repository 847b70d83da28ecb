#include "ErrorStreamWriterJsonImpl.h"

#include <cstring>

#include "WXNGenericHTTPOStream.h"

namespace tavra {
namespace writer {

namespace {

// A JSON string value in double quotes, or null for an empty text.
void appendStringOrNull(std::string& out, const std::string& encoded, bool isNull) {
    if (isNull) {
        out.append("null");
        return;
    }
    out.append(1, '"').append(encoded).append(1, '"');
}

}  // namespace

ErrorStreamWriterJsonImpl::ErrorStreamWriterJsonImpl(WXNGenericHTTPOStream& out_,
                                                     const qumo::pa::common::HTTPAdapterInputData& httpData)
    : out(out_), _httpData(httpData) {}

void ErrorStreamWriterJsonImpl::writeError(std::int32_t cimStatusCode, const WXNString& message) {
    writeErrorInternal(cimStatusCode, mapCimErrorToHttpCode(cimStatusCode), utf8Text(message));
}

void ErrorStreamWriterJsonImpl::writeError(std::int32_t cimStatusCode, HTTPStatus status, const WXNString& message) {
    writeErrorInternal(cimStatusCode, status, utf8Text(message));
}

std::string ErrorStreamWriterJsonImpl::jsonEncode(const char* text) {
    std::string out;
    if (!text || !*text)
        return out;
    static const char hex[] = "0123456789abcdef";
    const char* run = text;
    const char* p = text;
    for (; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p);
        run = p + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default: {
            // Any other control character would make the document invalid.
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            out.append(escaped, sizeof(escaped));
            break;
        }
        }
    }
    out.append(run, p);
    return out;
}

std::string ErrorStreamWriterJsonImpl::writeType(HTTPStatus status) const {
    std::string part("  \"Type\" : \"");
    part.append(typeUri(status)).append("\",\n");
    return part;
}

std::string ErrorStreamWriterJsonImpl::writeMessage(const WXNString& message) const {
    std::string part("  \"Messages\" : [\n    { \"en\" : \"");
    part.append(jsonEncode(message.data())).append("\" }\n  ],\n");
    return part;
}

std::string ErrorStreamWriterJsonImpl::writeRequestInfo() const {
    WXNString address;
    WXNString userName;
    requestor(_httpData, address, userName);
    std::string part("  \"Request\" : null,\n  \"RequestorAddress\" : ");
    appendStringOrNull(part, jsonEncode(address.data()), address.isNull());
    part.append(",\n  \"RequestorIdentity\" : ");
    appendStringOrNull(part, jsonEncode(userName.data()), userName.isNull());
    part.append("\n");
    return part;
}

void ErrorStreamWriterJsonImpl::writeErrorInternal(std::int32_t errorCode, HTTPStatus status,
                                                   const WXNString& message) {
    const std::string created = createdTime();
    std::string doc("{\n  \"Severity\" : 3,\n");
    doc.append(writeType(status));
    doc.append("  \"ErrorCode\" : ");
    appendNumber(doc, errorCode);
    doc.append(",\n  \"HTTPStatusCode\" : ");
    appendNumber(doc, static_cast<std::int32_t>(status));
    doc.append(",\n");
    doc.append(writeMessage(message));
    doc.append("  \"Created\" : \"").append(created).append("\",\n");
    doc.append(writeRequestInfo());
    doc.append("}");
    send(_httpData, out, status, "application/json", doc);
}

}  // namespace writer
}  // namespace tavra
