#include "ErrorStreamWriter.h"

#include <charconv>
#include <ctime>

#include "AuthenticationHelper.h"
#include "Constants.h"
#include "HTTPAdapterInputData.h"
#include "Utf8Text.h"
#include "Utils.h"
#include "WXNCIMStatus.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace tavra {
namespace writer {

namespace {
inline constexpr auto kErrorBase = atom::detail::join(atom::detail::kSchemaBase, "/tavra/qumo/common/");
inline constexpr auto kBadRequest =
    atom::detail::join(atom::detail::kSchemaBase, "/tavra/qumo/common/error/resource_bad_request");
inline constexpr auto kNotFound =
    atom::detail::join(atom::detail::kSchemaBase, "/tavra/qumo/common/error/resource_not_found");
inline constexpr auto kNotAcceptable =
    atom::detail::join(atom::detail::kSchemaBase, "/tavra/qumo/common/error/resource_not_acceptable");
}  // namespace

const char* const ErrorStreamWriter::ERROR_URI_BASE = kErrorBase.data();
const char* const ErrorStreamWriter::ERROR_URI_BAD_REQUEST = kBadRequest.data();
const char* const ErrorStreamWriter::ERROR_URI_NOT_FOUND = kNotFound.data();
const char* const ErrorStreamWriter::ERROR_URI_NOT_ACCEPTABLE = kNotAcceptable.data();

ErrorStreamWriter::HTTPStatus ErrorStreamWriter::mapCimErrorToHttpCode(std::int32_t cimStatusCode) const {
    switch (cimStatusCode) {
    case CIM_ERR_INVALID_NAMESPACE:
    case CIM_ERR_INVALID_CLASS:
    case CIM_ERR_NOT_FOUND:
        return HTTP_404;
    default:
        return HTTP_400;
    }
}

void ErrorStreamWriter::send(const qumo::pa::common::HTTPAdapterInputData& httpData, WXNGenericHTTPOStream& out,
                             HTTPStatus status, const char* contentType, const std::string& document) {
    WXNHTTPResponse& response = httpData.getWXNHTTPResponse();
    response.setContentType(contentType);
    response.setConnection("close");
    if (status == HTTP_400) {
        response.setReasonPhrase("Bad Request");
        response.setStatus("400");
    } else if (status == HTTP_404) {
        response.setReasonPhrase("Not Found");
        response.setStatus("404");
    } else if (status == HTTP_406) {
        response.setReasonPhrase("Not Acceptable");
        response.setStatus("406");
    }
    // An answer to HEAD is its head alone: no framing, no document.
    if (httpData.getWXNHTTPRequest().getMethodEnum() == WXNHTTPRequest::HTTP_HEAD) {
        out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        response.writeResponseTo(out);
        return;
    }
    response.writeResponseTo(out);
    out.markStartOfContent();
    out.write(document.data(), static_cast<std::streamsize>(document.size()));
}

const char* ErrorStreamWriter::typeUri(HTTPStatus status) {
    if (status == HTTP_400)
        return ERROR_URI_BAD_REQUEST;
    if (status == HTTP_404)
        return ERROR_URI_NOT_FOUND;
    if (status == HTTP_406)
        return ERROR_URI_NOT_ACCEPTABLE;
    return "";
}

std::string ErrorStreamWriter::createdTime() { return qumo::ws::Utils::convertTimeToWeb(static_cast<long>(std::time(nullptr))); }

void ErrorStreamWriter::requestor(const qumo::pa::common::HTTPAdapterInputData& httpData, WXNString& address,
                                  WXNString& userName) {
    WXNString port;
    httpData.getWXNGenericHTTPOStream().getPeerAddressString(address, port);
    AuthenticationHelper::getUserNameRoles(httpData.getISecurityToken(), userName);
}

void ErrorStreamWriter::appendNumber(std::string& out, std::int32_t value) {
    char digits[16];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, r.ptr);
}

WXNString ErrorStreamWriter::utf8Text(const WXNString& message) {
    if (message.isNull())
        return message;
    const std::string valid = parsers::withValidUtf8(std::string(message.data(), message.length()));
    return WXNString(valid.data(), valid.size());
}

}  // namespace writer
}  // namespace tavra
