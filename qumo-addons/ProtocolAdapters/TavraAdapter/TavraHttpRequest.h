// TavraHttpRequest: one REST request under "/qumo/tavra/", parsed. The
// constructor does the whole parse: the request URI becomes a resource kind
// (the operation code) with base URI, class name, id, relationship and
// action names; the query string becomes the parameter map, the field list,
// the page size and the filter; "alt" and the Accept and Content-Type
// headers choose the representation of the answer; a request body is read.
// Every failure leaves the constructor as tavra::TavraException (or as the
// decoder's and the body reader's own exceptions).
//
// Ownership: lives on the adapter's stack for one request; borrows the HTTP
// request and the adapter input record, which must outlive it. Not copyable.
// Thread-safety: used by the one worker thread that serves the request.
#ifndef TAVRA_HTTP_REQUEST_H
#define TAVRA_HTTP_REQUEST_H

#include <map>
#include <string>

#include "Feed.h"
#include "Parser.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNHTTPRequest;
namespace qumo {
namespace pa {
namespace common {
class HTTPAdapterInputData;
}
}  // namespace pa
}  // namespace qumo

class TavraHttpRequest {
public:
    // 0 to 5 are the server's method numbers; it numbers M-POST 6.
    enum HTTP_METHOD {
        UNSUPPORTED_HTTP_METHOD = 0,
        HTTP_GET = 1,
        HTTP_HEAD = 2,
        HTTP_PUT = 3,
        HTTP_DELETE = 4,
        HTTP_POST = 5,
        HTTP_PATCH = 6,
        HTTP_OPTIONS = 7
    };
    enum TAVRA_OPERATION {
        NO_OP = 0,
        CAPABILITIES = 1,
        INSTANCES = 2,
        INSTANCES_ID = 3,
        INSTANCES_ID_RELATIONSHIPS = 4,
        INSTANCES_ID_ACTION = 5,
        TYPES = 6,
        TYPES_NAME = 7,
        TYPES_NAME_INSTANCES = 8,
        TYPES_NAME_HIERARCHY = 9,
        TYPES_NAME_PRCREATE = 10,
        SERVICE_DOCUMENT = 11
    };
    enum RESOURCE_REPRESENTATION { ATOM = 0, JSON = 1, CSV = 2 };

    static const char* const URI_SEPARATOR;
    static const char* const URI_INSTANCES;
    static const char* const URI_TYPES;
    static const char* const REL_TOKEN;
    static const char* const INSTANCES_TOKEN;
    static const char* const HIERARCHY_TOKEN;
    static const char* const PRCREATE_TOKEN;
    static const char* const PARAM_FIELDS;
    static const char* const PARAM_PER_PAGE;
    static const char* const PARAM_ALT;
    static const char* const PARAM_FILTER;

    // Parameter names compare without regard to letter case.
    struct ParameterNameLess {
        bool operator()(const WXNString& a, const WXNString& b) const;
    };
    typedef std::map<WXNString, WXNString, ParameterNameLess> ParameterMap;

    TavraHttpRequest(const WXNHTTPRequest& request,
                     qumo::pa::common::HTTPAdapterInputData& httpData);

    TAVRA_OPERATION getTavraOperation() const { return tavraOp; }
    RESOURCE_REPRESENTATION getResourceRepresentation() const { return resourceRepresentation; }
    // Derived from the HTTP request on each call.
    HTTP_METHOD getHttpMethod() const;
    bool isHttpOptionsVerb() const;
    WXNString getHttpMethodString() const;
    WXNString getUri() const;

    WXNString getBaseUri() const { return baseUri; }
    WXNString getParametersUri() const { return parametersUri; }
    WXNString getUriWithoutQuery() const { return uriWithoutQuery; }
    WXNString getTavraId() const { return tavraId; }
    // The id as the URI spells it, still percent-encoded: a name or value
    // may hold an encoded separator, so its structure is read from this
    // text and each piece decoded on its own (CimOverTavraHttpRequest).
    WXNString getRawTavraId() const { return rawTavraId; }
    WXNString getRelationshipName() const { return relationshipName; }
    WXNString getActionName() const { return actionName; }
    WXNString getTavraClassName() const { return tavraClassName; }
    std::string getFilter() const { return paramFilter; }
    int getPerPage() const { return paramPerPage; }
    bool isPaginated() const { return paramPerPage > 0; }
    bool getHierarchy() const { return hierarchy; }
    bool getPRCreate() const { return prcreate; }

    // Replaces the caller's list with the items of "fields", in order.
    void getFields(WXNValSlist<WXNString>& fields) const;
    // "fields=" and the items joined by ","; empty without fields.
    std::string getFieldsString() const;
    // Looks the name up ignoring case; the value is left alone when absent.
    bool getParameter(const WXNString& name, WXNString& value) const;
    // "expand" holds the name exactly, or "*", among its ","-separated items.
    bool hasExpand(const std::string& relationName) const;

    const WXNHTTPRequest& getWXNHTTPRequest() const { return request; }
    const qumo::pa::common::HTTPAdapterInputData& getHttpInputData() const { return _httpData; }

    // The parsed body; null when the request had none.
    WXNSmrPtr<tavra::atom::Feed> getFeed() const { return m_feedPtr; }

    // The request body, read by the shared body reader (size limit and
    // server-state check included).
    WXNString getPayload(qumo::pa::common::HTTPAdapterInputData& httpData) const;

private:
    TavraHttpRequest(const TavraHttpRequest&) = delete;
    TavraHttpRequest& operator=(const TavraHttpRequest&) = delete;

    void initialize(qumo::pa::common::HTTPAdapterInputData& httpData);
    void parseUri(const WXNString& rawUri);
    void parseTypesOperation(const std::string& raw, size_t position);
    void parseActionOperation(const std::string& raw);
    void parseInstancesOperation(const std::string& raw);
    void parseParameters(const WXNString& parameterText);
    void parseRequest(qumo::pa::common::HTTPAdapterInputData& httpData);
    // From "alt" and the Accept header (ContentNegotiation); an "alt"
    // other than atom or json is a request error, a representation the
    // header does not take a 406 naming the ones written.
    void determineRespFormat(const WXNString& alt);
    // 406: the Accept header takes none of the types written here.
    [[noreturn]] void refuseUnacceptable() const;
    bool isServiceDocumentRequest(const WXNString& rawUri) const;

    void setTavraOperation(TAVRA_OPERATION op) { tavraOp = op; }
    void setResourceRepresentation(RESOURCE_REPRESENTATION r) { resourceRepresentation = r; }
    void setHierarchy(bool value) { hierarchy = value; }
    void setPRCreate(bool value) { prcreate = value; }
    // The id as the URI spells it; the decoded id is checked as every
    // decoded path is.
    void setTavraId(const std::string& raw);
    void setBaseUri(const WXNString& value) { baseUri = value; }
    void setParametersUri(const WXNString& value) { parametersUri = value; }
    void setUriWithoutQuery(const WXNString& value) { uriWithoutQuery = value; }
    void setRelationshipName(const WXNString& value) { relationshipName = value; }
    void setTavraClassName(const WXNString& value) { tavraClassName = value; }
    void setActionName(const WXNString& value) { actionName = value; }

    const WXNHTTPRequest& request;
    const qumo::pa::common::HTTPAdapterInputData& _httpData;
    TAVRA_OPERATION tavraOp;
    RESOURCE_REPRESENTATION resourceRepresentation;
    bool hierarchy;
    bool prcreate;
    WXNString tavraId;
    WXNString rawTavraId;
    WXNString baseUri;
    WXNString parametersUri;
    WXNString uriWithoutQuery;
    WXNString relationshipName;
    WXNString tavraClassName;
    WXNString actionName;
    ParameterMap parameterMap;
    WXNValSlist<WXNString> paramFields;
    int paramPerPage;
    std::string paramFilter;
    // The feed's objects use the parser's model factory: the parser is
    // declared first so that it outlives the feed.
    WXNSmrPtr<tavra::parsers::Parser> m_parser;
    WXNSmrPtr<tavra::atom::Feed> m_feedPtr;
};

#endif
