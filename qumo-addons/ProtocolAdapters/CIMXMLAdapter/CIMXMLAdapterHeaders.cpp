// The CIM-XML adapter's checks of the HTTP method and headers (DSP0200,
// with the RFC 2774 extension framework of M-POST) and its refusal reply.
#include <cctype>

#include "AdapterUtils.h"
#include "CIMXMLAdapter.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPExtHeaderGroup.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace cimxmlpa {

namespace {

const char* const AUX_SOURCE = "cimxmlpa::CIMXMLAdapter::_validateHTTPHeadersAux";
const char* const EXT_SOURCE = "cimxmlpa::CIMXMLAdapter::validateHTTPExtHeaders";
const char* const REJECT_SOURCE = "cimxmlpa::CIMXMLAdapter::rejectConnection";

// What a rule set found wrong; an empty detail means nothing.
struct Rejection {
    WXNString detail;
    WXNString cimError = "header-mismatch";
    WXNString status = "400";
    WXNString reason = "Bad Request";
};

bool isMPost(const WXNHTTPRequest& request)
{
    return request.getMethod().beginsWith("M-", 0);
}

// A header of the set: one extension group, or the plain headers.
const WXNString* headerOf(const WXNHTTPRequest& request, const WXNHTTPHeaderGroup* group,
                          const char* name)
{
    return group != nullptr ? group->getHeaderField(name) : request.getHeaderField(name);
}

bool hasValue(const WXNString* value)
{
    return value != nullptr && !value->isNull();
}

bool hasValueIgnoringCase(const WXNString* value, const char* expected)
{
    return value != nullptr && value->equalsIgnoreCase(expected);
}

bool containsIgnoringCase(const WXNString& value, const char* needle)
{
    return value.contains(needle, 0);
}

// The leading decimal integer; 0 when the text does not start with a digit.
long leadingInteger(const WXNString& text)
{
    long value = 0;
    for (size_t i = 0; i < text.length() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= 1)
            return value;  // only "below 1" matters; stop before any overflow
    }
    return value;
}

}  // namespace

const WXNString* CIMXMLAdapter::_getCIMRequestHeader(const WXNHTTPRequest& request,
                                                      const WXNString& name)
{
    if (isMPost(request)) {
        const WXNSmrPtr<WXNHTTPExtHeaderGroup> group = request.getExtHeaderGroup(
            CIM_MAPPING_URI, WXNHTTPExtHeaderGroup::MANDATORY, WXNHTTPExtHeaderGroup::END_TO_END,
            -1);
        if (!group.IsNull()) {
            // The group belongs to the request, which outlives the caller's use.
            const WXNString* value = group->getHeaderField(name);
            if (value != nullptr)
                return value;
        }
    }
    return request.getHeaderField(name);
}

void CIMXMLAdapter::validateHTTPHeaders(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                        WXNGenericHTTPOStream& ostr) const
{
    if (!isMPost(request)) {
        _validateHTTPHeadersAux(request, response, ostr);
        return;
    }
    const WXNSmrPtr<WXNHTTPOperation::ExtHeaderGroupList> groups = request.findExtHeaderGroups(
        nullptr, WXNHTTPExtHeaderGroup::MANDATORY, WXNHTTPExtHeaderGroup::UNDEFINED_SCOPE, nullptr);
    if (groups.IsNull() || groups->isEmpty())
        rejectConnection(request, response, ostr, "510", "Not Extended");
    WXNValSlistIterator<WXNSmrPtr<WXNHTTPExtHeaderGroup> > it(*groups);
    while (it())
        validateHTTPExtHeaders(request, response, ostr, it.key());
}

void CIMXMLAdapter::_validateHTTPHeadersAux(const WXNHTTPRequest& request,
                                            WXNHTTPResponse& response,
                                            WXNGenericHTTPOStream& ostr) const
{
    applyCIMHeaderRules(request, response, ostr, nullptr, AUX_SOURCE);
}

void CIMXMLAdapter::validateHTTPExtHeaders(const WXNHTTPRequest& request,
                                           WXNHTTPResponse& response, WXNGenericHTTPOStream& ostr,
                                           const WXNSmrPtr<WXNHTTPExtHeaderGroup>& group) const
{
    if (group.IsNull())
        return;
    applyCIMHeaderRules(request, response, ostr, group.operator->(), EXT_SOURCE);
}

void CIMXMLAdapter::applyCIMHeaderRules(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                        WXNGenericHTTPOStream& ostr,
                                        const WXNHTTPHeaderGroup* group, const char* source) const
{
    Rejection found;
    const bool operation = hasValueIgnoringCase(headerOf(request, group, "CIMOperation"), "MethodCall");
    const bool exportRequest =
        hasValueIgnoringCase(headerOf(request, group, "CIMExport"), "MethodRequest");
    if (operation && exportRequest) {
        found.detail = "Can not have CIMOperation AND CIMExport headers at the same time.";
    } else if (operation) {
        const bool method = hasValue(headerOf(request, group, "CIMMethod"));
        const bool object = hasValue(headerOf(request, group, "CIMObject"));
        const bool batch = hasValueIgnoringCase(headerOf(request, group, "CIMBatch"), "CIMBatch");
        if (method && batch)
            found.detail = "Can not have CIMMethod and CIMBatch headers at the same time.";
        else if (!batch && (!method || !object))
            found.detail = "CIMMethod and CIMObject or CIMBatch header need to be present for "
                           "CIMOperation";
    } else if (exportRequest) {
        const bool method = hasValue(headerOf(request, group, "CIMExportMethod"));
        const bool batch = hasValue(headerOf(request, group, "CIMExportBatch"));
        if (method && batch)
            found.detail = "Can not have CIMExportMethod AND CIMExportBatch headers with CIMExport";
        else if (!method && !batch)
            found.detail = "Need to have CIMExportMethod OR CIMExportBatch headers with CIMExport";
    } else {
        found.detail = group != nullptr ? "No valid extended header(s) are present in the request"
                                        : "No valid header(s) are present in the request";
    }
    const WXNString* protocolVersion = headerOf(request, group, "CIMProtocolVersion");
    if (protocolVersion != nullptr && leadingInteger(*protocolVersion) < 1) {
        found.detail = "QUMO does not support CIM protocol version less than 1.0";
        found.cimError = "unsupported-protocol-version";
        found.status = "501";
        found.reason = "Not Implemented";
    }
    if (found.detail.isNull())
        return;
    AdapterUtils::log(source, "Rejecting request due to:  " + found.detail,
                      WexaTraceLog::WEXA_ERROR);
    response.setReasonPhrase(found.reason);
    response.setStatus(found.status);
    response.setHeaderField("CIMError", found.cimError);
    response.setHeaderField("QumoErrorDetail", found.detail);
    rejectConnection(request, response, ostr);
}

void CIMXMLAdapter::validateCIMHTTPHeaders(WXNGenericHTTPIStream&, WXNGenericHTTPOStream& ostr,
                                           const WXNHTTPRequest& request,
                                           WXNHTTPResponse& response) const
{
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    const WXNHTTPRequest::HTTP_METHOD method = request.getMethodEnum();
    if (method != WXNHTTPRequest::HTTP_POST && method != WXNHTTPRequest::HTTP_MPOST) {
        response.setAllow("M-POST, POST");
        rejectConnection(request, response, ostr, "405", "Method Not Allowed");
    }
    const WXNString* accept = request.getAccept();
    if (accept != nullptr && !containsIgnoringCase(*accept, "*/*") &&
        !containsIgnoringCase(*accept, "text/*") && !containsIgnoringCase(*accept, "text/xml") &&
        !containsIgnoringCase(*accept, "application/*") &&
        !containsIgnoringCase(*accept, "application/xml"))
        rejectConnection(request, response, ostr, "406", "Not Acceptable");
    const WXNString* charset = request.getAcceptCharset();
    if (charset != nullptr && !containsIgnoringCase(*charset, "utf-8"))
        rejectConnection(request, response, ostr, "406", "Not Acceptable");
    const WXNString* encoding = request.getAcceptEncoding();
    if (encoding != nullptr &&
        (encoding->isNull() || containsIgnoringCase(*encoding, "identity; q=0")))
        rejectConnection(request, response, ostr, "406", "Not Acceptable");
    const WXNString* language = request.getAcceptLanguage();
    if (language != nullptr && !containsIgnoringCase(*language, "en-us") &&
        !containsIgnoringCase(*language, "*"))
        rejectConnection(request, response, ostr, "406", "Not Acceptable");
    if (request.getHeaderField("Accept-Ranges") != nullptr)
        rejectConnection(request, response, ostr, "406", "Not Acceptable");
    if (request.getHeaderField("If-Range") != nullptr)
        rejectConnection(request, response, ostr, "400", "Bad Request");
    const WXNString* contentType = request.getContentType();
    if (contentType == nullptr || (!containsIgnoringCase(*contentType, "text/xml") &&
                                   !containsIgnoringCase(*contentType, "application/xml")))
        rejectConnection(request, response, ostr, "400", "Bad Request");
    if (containsIgnoringCase(*contentType, "charset=") &&
        !containsIgnoringCase(*contentType, "charset=utf-8") &&
        !containsIgnoringCase(*contentType, "charset=\"utf-8\""))
        rejectConnection(request, response, ostr, "400", "Bad Request");
}

void CIMXMLAdapter::rejectConnection(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                     WXNGenericHTTPOStream& ostr)
{
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.setContentLength(0);
    if (request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_0 &&
        response.getStatus() == "405") {
        response.setStatus("403");
        response.setReasonPhrase("Forbidden");
    } else if (request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1) {
        response.setConnection("close");
    }
    response.writeResponseTo(ostr);
    ostr.flush();
    throw WXNHTTPException(REJECT_SOURCE, "Input stream may have data remaining",
                           WXN_HTTP_ERROR_TERMINATE_CONNECTION);
}

void CIMXMLAdapter::rejectConnection(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                     WXNGenericHTTPOStream& ostr, const WXNString& httpCode,
                                     const WXNString& httpMessage)
{
    response.setReasonPhrase(httpMessage);
    response.setStatus(httpCode);
    rejectConnection(request, response, ostr);
}

}  // namespace cimxmlpa
