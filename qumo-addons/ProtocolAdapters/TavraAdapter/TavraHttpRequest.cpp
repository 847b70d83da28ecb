#include "TavraHttpRequest.h"

#include <climits>
#include <vector>

#include "Constants.h"
#include "ContentNegotiation.h"
#include "HTTPAdapterInput.h"
#include "HTTPAdapterInputData.h"
#include "ParserFactoryImpl.h"
#include "TavraException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPUtil.h"

const char* const TavraHttpRequest::URI_SEPARATOR = "/";
const char* const TavraHttpRequest::URI_INSTANCES = "/instances";
const char* const TavraHttpRequest::URI_TYPES = "/types";
const char* const TavraHttpRequest::REL_TOKEN = "relationships";
const char* const TavraHttpRequest::INSTANCES_TOKEN = "instances";
const char* const TavraHttpRequest::HIERARCHY_TOKEN = "hierarchy";
const char* const TavraHttpRequest::PRCREATE_TOKEN = "PR_Create";
const char* const TavraHttpRequest::PARAM_FIELDS = "fields";
const char* const TavraHttpRequest::PARAM_PER_PAGE = "per_page";
const char* const TavraHttpRequest::PARAM_ALT = "alt";
const char* const TavraHttpRequest::PARAM_FILTER = "filter";

namespace {

const char* const PARSE_URI = "TavraHttpRequest::parseUri";
const char* const PARSE_REQUEST = "TavraHttpRequest::parseRequest";
const char* const ACTION_MARKER = "/action/";
const char* const ACTION_TOKEN = "action";

std::string narrow(const WXNString& text)
{
    return text.isNull() ? std::string() : std::string(text.data(), text.length());
}

WXNString wide(const std::string& text)
{
    return WXNString(text.data(), text.size());
}

// Decoding raises WXNHTTPException for a malformed escape, an escape that
// gives "<" or ">", and "/.." or a leading "..".
WXNString decode(const std::string& text)
{
    if (text.empty())
        return WXNString();
    return WXNHTTPUtil::decodeURL(wide(text));
}

// Pieces between any of the delimiters; empty pieces are skipped.
std::vector<std::string> split(const std::string& text, const char* delimiters)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of(delimiters, start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            pieces.push_back(text.substr(start, stop - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

// A non-empty run of digits within 1..INT_MAX.
bool readPageSize(const WXNString& text, int& pageSize)
{
    const std::string digits = narrow(text);
    if (digits.empty())
        return false;
    long long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return false;
    }
    if (value < 1)
        return false;
    pageSize = static_cast<int>(value);
    return true;
}

}  // namespace

bool TavraHttpRequest::ParameterNameLess::operator()(const WXNString& a, const WXNString& b) const
{
    return a.compareTo(b, 0) < 0;
}

TavraHttpRequest::TavraHttpRequest(const WXNHTTPRequest& request,
                                   qumo::pa::common::HTTPAdapterInputData& httpData)
    : request(request),
      _httpData(httpData),
      tavraOp(NO_OP),
      resourceRepresentation(ATOM),
      hierarchy(false),
      prcreate(false),
      paramPerPage(0)
{
    initialize(httpData);
}

void TavraHttpRequest::initialize(qumo::pa::common::HTTPAdapterInputData& httpData)
{
    parseUri(request.getRawUri());
    parseRequest(httpData);
}

TavraHttpRequest::HTTP_METHOD TavraHttpRequest::getHttpMethod() const
{
    const WXNHTTPRequest::HTTP_METHOD method = request.getMethodEnum();
    if (method != WXNHTTPRequest::UNSUPPORTED_HTTP_METHOD)
        return static_cast<HTTP_METHOD>(method);
    if (request.getMethod().equalsIgnoreCase("OPTIONS"))
        return HTTP_OPTIONS;
    return UNSUPPORTED_HTTP_METHOD;
}

bool TavraHttpRequest::isHttpOptionsVerb() const
{
    return getHttpMethod() == HTTP_OPTIONS;
}

WXNString TavraHttpRequest::getHttpMethodString() const
{
    return request.getMethod();
}

WXNString TavraHttpRequest::getUri() const
{
    return request.getUri();
}

bool TavraHttpRequest::isServiceDocumentRequest(const WXNString& rawUri) const
{
    return rawUri.contains(tavra::atom::Constants::QUMO_SERVICE_DOCUMENT_URI, 0);
}

void TavraHttpRequest::parseUri(const WXNString& rawUri)
{
    if (isServiceDocumentRequest(rawUri)) {
        // The service document is Atom whatever the request names, as
        // long as it names a type the protocol writes.
        RESOURCE_REPRESENTATION ignored;
        if (!tavra::ContentNegotiation::choose(request.getAccept(), request.getContentType(), ignored))
            refuseUnacceptable();
        setTavraOperation(SERVICE_DOCUMENT);
        return;
    }
    const std::string raw = narrow(rawUri);
    const size_t query = raw.find('?');
    WXNString parameterText;
    if (query != std::string::npos) {
        setUriWithoutQuery(decode(raw.substr(0, query)));
        parameterText = decode(raw.substr(query + 1));
        setParametersUri(parameterText);
    } else {
        setUriWithoutQuery(decode(raw));
    }

    const size_t types = raw.find(URI_TYPES);
    if (types != std::string::npos)
        parseTypesOperation(raw, types);
    else if (raw.find(ACTION_MARKER) != std::string::npos)
        parseActionOperation(raw);
    else if (raw.find(URI_INSTANCES) != std::string::npos)
        parseInstancesOperation(raw);
    else
        tavra::TavraException::throwException(PARSE_URI, "Invalid URI");

    parseParameters(parameterText);
}

void TavraHttpRequest::parseTypesOperation(const std::string& raw, size_t position)
{
    setBaseUri(decode(raw.substr(0, position)));
    std::string rest = raw.substr(position + std::char_traits<char>::length(URI_TYPES));
    const size_t query = rest.find('?');
    if (query != std::string::npos) {
        setParametersUri(decode(rest.substr(query + 1)));
        rest.erase(query);
    }
    bool hierarchyMark = false;
    bool instancesMark = false;
    std::string candidate;
    for (const std::string& segment : split(rest, URI_SEPARATOR)) {
        if (segment == HIERARCHY_TOKEN)
            hierarchyMark = true;
        else if (segment == INSTANCES_TOKEN)
            instancesMark = true;
        else if (segment == PRCREATE_TOKEN)
            setPRCreate(true);
        else
            candidate = segment;
    }
    setTavraClassName(decode(candidate));
    setHierarchy(hierarchyMark);
    if (instancesMark)
        setTavraOperation(TYPES_NAME_INSTANCES);
    else if (!candidate.empty())
        setTavraOperation(TYPES_NAME);
    else
        setTavraOperation(TYPES);
}

void TavraHttpRequest::parseActionOperation(const std::string& raw)
{
    const size_t position = raw.find(URI_INSTANCES);
    if (position == std::string::npos)
        return;
    setBaseUri(decode(raw.substr(0, position)));
    const std::string rest = raw.substr(position + std::char_traits<char>::length(URI_INSTANCES));
    bool actionMode = false;
    std::string id;
    std::string action;
    for (const std::string& segment : split(rest, URI_SEPARATOR)) {
        if (segment == ACTION_TOKEN) {
            actionMode = true;
        } else if (actionMode) {
            action = segment;
        } else {
            if (!id.empty())
                id += URI_SEPARATOR;
            id += segment;
        }
    }
    setTavraId(id);
    if (!action.empty()) {
        const size_t query = action.find('?');
        if (query != std::string::npos)
            action.erase(query);
        setActionName(wide(action));
        setTavraOperation(INSTANCES_ID_ACTION);
    }
}

void TavraHttpRequest::parseInstancesOperation(const std::string& raw)
{
    const size_t position = raw.find(URI_INSTANCES);
    setBaseUri(decode(raw.substr(0, position)));
    std::string rest = raw.substr(position + std::char_traits<char>::length(URI_INSTANCES));
    const size_t query = rest.find('?');
    if (query != std::string::npos) {
        setParametersUri(decode(rest.substr(query + 1)));
        rest.erase(query);
    }
    bool relationshipMode = false;
    std::string id;
    std::string relationship;
    for (const std::string& segment : split(rest, URI_SEPARATOR)) {
        if (segment == REL_TOKEN) {
            relationshipMode = true;
            continue;
        }
        std::string& target = relationshipMode ? relationship : id;
        if (!target.empty())
            target += URI_SEPARATOR;
        target += segment;
    }
    setTavraId(id);
    setRelationshipName(decode(relationship));
    if (!relationship.empty())
        setTavraOperation(INSTANCES_ID_RELATIONSHIPS);
    else if (id.empty())
        setTavraOperation(INSTANCES);
    else
        setTavraOperation(INSTANCES_ID);
}

void TavraHttpRequest::setTavraId(const std::string& raw)
{
    tavraId = decode(raw);
    rawTavraId = raw.empty() ? WXNString() : wide(raw);
}

void TavraHttpRequest::parseParameters(const WXNString& parameterText)
{
    bool namePending = false;
    WXNString name;
    for (const std::string& piece : split(narrow(parameterText), "=&")) {
        if (!namePending) {
            name = wide(piece);
            namePending = true;
        } else {
            parameterMap[name] = wide(piece);
            namePending = false;
        }
    }

    WXNString value;
    if (getParameter(PARAM_FIELDS, value)) {
        for (const std::string& field : split(narrow(value), ","))
            paramFields.append(wide(field));
    }
    if (getParameter(PARAM_PER_PAGE, value) && !readPageSize(value, paramPerPage))
        tavra::TavraException::throwException(PARSE_URI, "Invalid 'per_page' parameter");
    WXNString alt;
    getParameter(PARAM_ALT, alt);
    if (getParameter(PARAM_FILTER, value)) {
        if (getTavraOperation() != TYPES_NAME_INSTANCES ||
            (getHttpMethod() != HTTP_GET && getHttpMethod() != HTTP_HEAD))
            tavra::TavraException::throwException(
                PARSE_URI, "The 'filter' parameter is not allowed for this kind of operation");
        paramFilter = narrow(value);
    }
    determineRespFormat(alt);
}

void TavraHttpRequest::determineRespFormat(const WXNString& alt)
{
    const WXNString* accept = request.getAccept();
    const WXNString given = accept == nullptr ? WXNString() : *accept;
    RESOURCE_REPRESENTATION chosen;
    if (alt.isNull()) {
        if (!tavra::ContentNegotiation::choose(accept, request.getContentType(), chosen))
            refuseUnacceptable();
        setResourceRepresentation(chosen);
        return;
    }
    if (!alt.equalsIgnoreCase("atom") && !alt.equalsIgnoreCase("json"))
        tavra::TavraException::throwException(
            PARSE_URI,
            "Invalid content format. Please check if the 'alt' parameter and/or 'Accept' header "
            "is correct");
    chosen = alt.equalsIgnoreCase("atom") ? ATOM : JSON;
    const char* const type =
        chosen == ATOM ? tavra::ContentNegotiation::ATOM_MEDIA_TYPE : tavra::ContentNegotiation::JSON_MEDIA_TYPE;
    if (!tavra::ContentNegotiation::accepts(accept, type))
        tavra::TavraException::throwNotAcceptable(PARSE_URI, WXNString("The 'alt' parameter asks for ") + type +
                                                                 ", which the Accept header (" + given +
                                                                 ") does not take");
    setResourceRepresentation(chosen);
}

void TavraHttpRequest::refuseUnacceptable() const
{
    const WXNString* accept = request.getAccept();
    tavra::TavraException::throwNotAcceptable(
        PARSE_URI, "The Accept header (" + (accept == nullptr ? WXNString() : *accept) +
                       ") takes none of the media types this resource is written in: " +
                       tavra::ContentNegotiation::WRITTEN_TYPES);
}

void TavraHttpRequest::parseRequest(qumo::pa::common::HTTPAdapterInputData& httpData)
{
    const WXNString body = getPayload(httpData);
    if (body.isNull() || body.length() == 0)
        return;
    const RESOURCE_REPRESENTATION kind =
        tavra::ContentNegotiation::byContentType(request.getContentType());
    m_parser = tavra::parsers::ParserFactoryImpl::newParser(kind);
    try {
        m_parser->parse(std::string(body.data(), body.length()));
    } catch (const tavra::TavraException&) {
        throw;
    } catch (const std::runtime_error&) {
        // The XML library's own failures are a body it could not read.
        tavra::TavraException::throwException(PARSE_REQUEST, "Invalid input XML.");
    }
    if (m_parser->getErrorCount() > 0)
        tavra::TavraException::throwException(PARSE_REQUEST, "Invalid input XML.");
    m_feedPtr = m_parser->getFeed();
}

WXNString TavraHttpRequest::getPayload(qumo::pa::common::HTTPAdapterInputData& httpData) const
{
    return qumo::pa::common::HTTPAdapterInput(httpData).getHttpPayload();
}

void TavraHttpRequest::getFields(WXNValSlist<WXNString>& fields) const
{
    fields = paramFields;
}

std::string TavraHttpRequest::getFieldsString() const
{
    if (paramFields.entries() == 0)
        return std::string();
    std::string text = std::string(PARAM_FIELDS) + "=";
    bool first = true;
    for (WXNValSlistIterator<WXNString> it(paramFields); it();) {
        if (!first)
            text += ",";
        text += narrow(it.key());
        first = false;
    }
    return text;
}

bool TavraHttpRequest::getParameter(const WXNString& name, WXNString& value) const
{
    const ParameterMap::const_iterator found = parameterMap.find(name);
    if (found == parameterMap.end())
        return false;
    value = found->second;
    return true;
}

bool TavraHttpRequest::hasExpand(const std::string& relationName) const
{
    WXNString expand;
    if (!getParameter("expand", expand))
        return false;
    for (const std::string& item : split(narrow(expand), ",")) {
        if (item == relationName || item == "*")
            return true;
    }
    return false;
}
