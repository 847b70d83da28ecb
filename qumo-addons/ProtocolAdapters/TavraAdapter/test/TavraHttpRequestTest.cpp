// The REST request: the URI grammar under "/qumo/tavra/", the query
// parameters, the choice of representation and every request error, read
// from raw HTTP text as the server receives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AtomSaxHandler.h"
#include "SpineTestSupport.h"

namespace {

using spinetest::RawRequest;
using spinetest::failureOf;
using spinetest::httpText;
using spinetest::text;

// What the parse of one request gave, as text, or the failure it raised.
struct Parsed {
    std::string failure;
    int op = -1;
    int representation = -1;
    std::string baseUri, id, rawId, className, relationship, action, withoutQuery, parameters;
    bool hierarchy = false, prcreate = false;
    int perPage = 0;
    std::string fields, filter;
};

Parsed parse(const std::string& raw)
{
    RawRequest r(raw);
    Parsed p;
    p.failure = failureOf([&] {
        TavraHttpRequest request(r.request, r.data());
        p.op = request.getTavraOperation();
        p.representation = request.getResourceRepresentation();
        p.baseUri = text(request.getBaseUri());
        p.id = text(request.getTavraId());
        p.rawId = text(request.getRawTavraId());
        p.className = text(request.getTavraClassName());
        p.relationship = text(request.getRelationshipName());
        p.action = text(request.getActionName());
        p.withoutQuery = text(request.getUriWithoutQuery());
        p.parameters = text(request.getParametersUri());
        p.hierarchy = request.getHierarchy();
        p.prcreate = request.getPRCreate();
        p.perPage = request.getPerPage();
        p.fields = request.getFieldsString();
        p.filter = request.getFilter();
    });
    return p;
}

const std::string ACCEPT_ATOM = "Accept: application/atom+xml\r\n";
const std::string BASE = "/qumo/tavra/interop";
const std::string CS = BASE + "/instances/CIM_ComputerSystem/Name::a";

TEST(TavraHttpRequestTest, UriGrammar)
{
    struct Case {
        std::string method, target;
        TavraHttpRequest::TAVRA_OPERATION op;
        std::string baseUri, id, className, relationship, action;
        bool hierarchy, prcreate;
    };
    const std::string types = BASE + "/types/CIM_ComputerSystem";
    const std::vector<Case> cases = {
        {"GET", BASE + "/instances", TavraHttpRequest::INSTANCES, BASE, "", "", "", "", false,
         false},
        {"GET", CS, TavraHttpRequest::INSTANCES_ID, BASE, "CIM_ComputerSystem/Name::a", "", "", "",
         false, false},
        {"GET", BASE + "/instances//CIM_ComputerSystem//Name::a/", TavraHttpRequest::INSTANCES_ID,
         BASE, "CIM_ComputerSystem/Name::a", "", "", "", false, false},
        {"GET", CS + "/relationships/CIM_HostedDependency",
         TavraHttpRequest::INSTANCES_ID_RELATIONSHIPS, BASE, "CIM_ComputerSystem/Name::a", "",
         "CIM_HostedDependency", "", false, false},
        {"GET", CS + "/relationships/A//B", TavraHttpRequest::INSTANCES_ID_RELATIONSHIPS, BASE,
         "CIM_ComputerSystem/Name::a", "", "A/B", "", false, false},
        {"POST", CS + "/action/RequestStateChange?alt=atom", TavraHttpRequest::INSTANCES_ID_ACTION,
         BASE, "CIM_ComputerSystem/Name::a", "", "", "RequestStateChange", false, false},
        // The last segment after "action" names it; it is not decoded.
        {"POST", CS + "/action/A/Re%20set", TavraHttpRequest::INSTANCES_ID_ACTION, BASE,
         "CIM_ComputerSystem/Name::a", "", "", "Re%20set", false, false},
        {"POST", BASE + "/action/Go", TavraHttpRequest::NO_OP, "", "", "", "", "", false, false},
        {"POST", CS + "/action/", TavraHttpRequest::NO_OP, BASE, "CIM_ComputerSystem/Name::a", "",
         "", "", false, false},
        {"GET", BASE + "/types", TavraHttpRequest::TYPES, BASE, "", "", "", "", false, false},
        {"GET", types, TavraHttpRequest::TYPES_NAME, BASE, "", "CIM_ComputerSystem", "", "", false,
         false},
        {"GET", types + "/hierarchy", TavraHttpRequest::TYPES_NAME, BASE, "",
         "CIM_ComputerSystem", "", "", true, false},
        {"GET", types + "/instances", TavraHttpRequest::TYPES_NAME_INSTANCES, BASE, "",
         "CIM_ComputerSystem", "", "", false, false},
        {"GET", types + "/PR_Create", TavraHttpRequest::TYPES_NAME, BASE, "", "CIM_ComputerSystem",
         "", "", false, true},
        // Only "PR_Create": no class, still a type name request.
        {"GET", BASE + "/types/PR_Create", TavraHttpRequest::TYPES, BASE, "", "", "", "", false,
         true},
        // The last class candidate wins; markers compare before decoding.
        {"GET", BASE + "/types/A/B%5Fc/hierarch%79", TavraHttpRequest::TYPES_NAME, BASE, "",
         "hierarchy", "", "", false, false},
        // Path pieces are decoded: "%2F" and "+".
        {"GET", "/qumo/tavra/root%2Ftest/instances/Sys/Name::a+b%26c",
         TavraHttpRequest::INSTANCES_ID,
         "/qumo/tavra/root/test", "Sys/Name::a b&c", "", "", "", false, false},
        {"GET", "/qumo/tavra/instances", TavraHttpRequest::INSTANCES, "/qumo/tavra", "", "", "", "",
         false, false},
        // The service document is any URI holding its path, in any case;
        // nothing else is read, not even a bad parameter.
        {"GET", "/x/QUMO/tavra/servicedocument/types?per_page=x",
         TavraHttpRequest::SERVICE_DOCUMENT,
         "", "", "", "", "", false, false},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(httpText(c.method, c.target, ACCEPT_ATOM));
        SCOPED_TRACE(c.method + " " + c.target);
        EXPECT_EQ("", p.failure);
        EXPECT_EQ(c.op, p.op);
        EXPECT_EQ(c.baseUri, p.baseUri);
        EXPECT_EQ(c.id, p.id);
        EXPECT_EQ(c.className, p.className);
        EXPECT_EQ(c.relationship, p.relationship);
        EXPECT_EQ(c.action, p.action);
        EXPECT_EQ(c.hierarchy, p.hierarchy);
        EXPECT_EQ(c.prcreate, p.prcreate);
    }
}

// The id is kept as the URI spells it, beside its decoded form: the
// mapping reads its structure from the raw one.
TEST(TavraHttpRequestTest, TheIdIsKeptAsTheUriSpellsIt)
{
    const struct {
        std::string method, target, id, rawId;
    } cases[] = {
        {"GET", BASE + "/instances/Sys/Name::a%2Cb+c%3A%3Ad", "Sys/Name::a,b c::d", "Sys/Name::a%2Cb+c%3A%3Ad"},
        {"GET", BASE + "/instances//Sys//Name::%28x%29/relationships/L?alt=atom", "Sys/Name::(x)",
         "Sys/Name::%28x%29"},
        {"POST", BASE + "/instances/Sys/Name::a%2F/action/Go", "Sys/Name::a/", "Sys/Name::a%2F"},
        {"GET", BASE + "/instances", "", ""},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(httpText(c.method, c.target, ACCEPT_ATOM));
        EXPECT_EQ("", p.failure) << c.target;
        EXPECT_EQ(c.id, p.id) << c.target;
        EXPECT_EQ(c.rawId, p.rawId) << c.target;
    }
}

TEST(TavraHttpRequestTest, QueryIsSplitOffAndDecoded)
{
    const Parsed p =
        parse(httpText("GET", CS + "/relationships/R?fields=N%61me&expand=*", ACCEPT_ATOM));
    EXPECT_EQ("", p.failure);
    EXPECT_EQ(CS + "/relationships/R", p.withoutQuery);
    EXPECT_EQ("fields=Name&expand=*", p.parameters);
    EXPECT_EQ("R", p.relationship);
    EXPECT_EQ("fields=Name", p.fields);
}

TEST(TavraHttpRequestTest, RequestErrors)
{
    // Bodies are parsed; the adapter readies the XML library the same way.
    tavra::parsers::AtomSaxHandler::initialize();
    const std::string parseUri = "TavraHttpRequest::parseUri|";
    const std::string perPage = parseUri + "Invalid 'per_page' parameter";
    const std::string filter =
        parseUri + "The 'filter' parameter is not allowed for this kind of operation";
    const std::string format = parseUri +
                               "Invalid content format. Please check if the 'alt' parameter "
                               "and/or 'Accept' header is correct";
    const std::string typeInstances = BASE + "/types/Sys/instances";
    struct Case {
        std::string method, target, headers, body, failure;
    };
    const std::vector<Case> cases = {
        {"GET", BASE + "/classes/Sys", ACCEPT_ATOM, "", parseUri + "Invalid URI"},
        {"GET", "/", ACCEPT_ATOM, "", parseUri + "Invalid URI"},
        // The URI is checked before the parameters.
        {"GET", BASE + "/Sys?per_page=0", ACCEPT_ATOM, "", parseUri + "Invalid URI"},
        {"GET", CS + "?per_page=0", ACCEPT_ATOM, "", perPage},
        {"GET", CS + "?per_page=-5", ACCEPT_ATOM, "", perPage},
        {"GET", CS + "?per_page=10a", ACCEPT_ATOM, "", perPage},
        {"GET", CS + "?per_page=+7", ACCEPT_ATOM, "", perPage},
        {"GET", CS + "?per_page=2147483648", ACCEPT_ATOM, "", perPage},
        {"GET", CS + "?per_page=99999999999999999999999", ACCEPT_ATOM, "", perPage},
        // per_page is read before alt.
        {"GET", CS + "?alt=xml&per_page=x", ACCEPT_ATOM, "", perPage},
        {"GET", CS + "?filter=Name%3D1", ACCEPT_ATOM, "", filter},
        {"POST", typeInstances + "?filter=x", ACCEPT_ATOM, "", filter},
        {"GET", BASE + "/types/Sys?filter=x", ACCEPT_ATOM, "", filter},
        {"GET", CS + "?alt=xml", "", "", format},
        // What Accept does not take is not acceptable (406), not malformed.
        {"GET", CS + "?alt=json", ACCEPT_ATOM, "",
         parseUri + "The 'alt' parameter asks for application/json, which the Accept header "
                    "(application/atom+xml) does not take"},
        {"GET", CS + "?alt=atom", "Accept: application/json\r\n", "",
         parseUri + "The 'alt' parameter asks for application/atom+xml, which the Accept header "
                    "(application/json) does not take"},
        {"GET", CS, "Accept: text/html\r\n", "",
         parseUri + "The Accept header (text/html) takes none of the media types this resource is written in: "
                    "application/atom+xml and application/json"},
        {"GET", CS, "Accept: application/json;q=0, text/*\r\n", "",
         parseUri + "The Accept header (application/json;q=0, text/*) takes none of the media types this "
                    "resource is written in: application/atom+xml and application/json"},
        {"GET", "/qumo/tavra/ServiceDocument", "Accept: text/csv\r\n", "",
         parseUri + "The Accept header (text/csv) takes none of the media types this resource is written in: "
                    "application/atom+xml and application/json"},
        // Every body is parsed, whatever the method; Content-Type picks the parser.
        {"GET", CS, ACCEPT_ATOM, "<!DOCTYPE entry SYSTEM 'e.dtd'><entry/>", "AtomSaxHandler::startDTD|Invalid input XML."},
        {"PUT", CS, "Content-Type: application/json\r\n", "[1]",
         "JsonParser::translateJsonToXml|The JSON syntax is correct, but the request is invalid for TAVRA, "
         "please check the syntax (constructs such as nested arrays for instance are not allowed)."},
        // The query is decoded here (the server decodes only the path).
        {"GET", CS + "?fields=%zz", ACCEPT_ATOM, "",
         "http:WXNHTTPUtil::decodeURL|URL format error: fields=%zz"},
        {"GET", BASE + "/types?x=%3C", ACCEPT_ATOM, "",
         "http:WXNHTTPUtil::decodeURL|URL format error: x=%3C"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(httpText(c.method, c.target, c.headers, c.body));
        EXPECT_EQ(c.failure, p.failure) << c.method << " " << c.target;
    }
}

TEST(TavraHttpRequestTest, PageSizeAndFilter)
{
    struct Case {
        std::string query;
        int perPage;
    };
    for (const Case& c : std::vector<Case>{{"per_page=25", 25},
                                           {"PER_PAGE=0001", 1},
                                           {"per_page=2147483647", 2147483647},
                                           {"per_page=", 0},
                                           {"x=1&per_page", 0},
                                           {"", 0}}) {
        const Parsed p = parse(httpText("GET", CS + "?" + c.query, ACCEPT_ATOM));
        EXPECT_EQ("", p.failure) << c.query;
        EXPECT_EQ(c.perPage, p.perPage) << c.query;
    }
    const Parsed p =
        parse(httpText("GET", BASE + "/types/Sys/instances?filter=Name%20like%20'a%25'",
                       ACCEPT_ATOM));
    EXPECT_EQ("", p.failure);
    EXPECT_EQ("Name like 'a%'", p.filter);
}

TEST(TavraHttpRequestTest, RepresentationByAltAcceptAndContentType)
{
    struct Case {
        std::string alt, headers;
        TavraHttpRequest::RESOURCE_REPRESENTATION representation;
    };
    const std::vector<Case> cases = {
        {"", "", TavraHttpRequest::ATOM},
        {"JSON", "", TavraHttpRequest::JSON},
        {"Atom", "Accept: APPLICATION/ATOM+XML\r\n", TavraHttpRequest::ATOM},
        {"json", "Accept: text/html, application/json\r\n", TavraHttpRequest::JSON},
        // alt decides alone when Accept allows it.
        {"atom", "Accept: application/json;q=0.1, application/atom+xml\r\n",
         TavraHttpRequest::ATOM},
        {"", "Accept: application/json, application/atom+xml\r\n", TavraHttpRequest::JSON},
        {"", "Accept: application/atom+xml, application/json\r\n", TavraHttpRequest::ATOM},
        {"", "Accept: application/json\r\n", TavraHttpRequest::JSON},
        {"", "Content-Type: application/json\r\n", TavraHttpRequest::JSON},
        {"", "Content-Type: application/atom+xml\r\n", TavraHttpRequest::ATOM},
        // Accept, when present, is what counts.
        {"", "Accept: application/atom+xml\r\nContent-Type: application/json\r\n",
         TavraHttpRequest::ATOM},
        // Media types in any letter case; weights before the order of
        // mention; a type named before a wildcard; wildcards alone leave
        // the choice to the Content-Type.
        {"", "Accept: APPLICATION/JSON\r\n", TavraHttpRequest::JSON},
        {"", "Accept: application/json;q=0.4, application/atom+xml;q=0.5\r\n", TavraHttpRequest::ATOM},
        {"", "Accept: application/atom+xml;q=0.9, application/json\r\n", TavraHttpRequest::JSON},
        {"", "Accept: */*, application/json\r\n", TavraHttpRequest::JSON},
        {"", "Accept: application/*\r\n", TavraHttpRequest::ATOM},
        {"", "Accept: */*\r\nContent-Type: application/json\r\n", TavraHttpRequest::JSON},
        {"", "Accept: text/html, */*;q=0.8\r\n", TavraHttpRequest::ATOM},
        {"", "Accept: application/atom+xml;q=0, */*\r\n", TavraHttpRequest::JSON},
        // The most specific range gives the weight.
        {"", "Accept: application/*;q=0, application/json\r\n", TavraHttpRequest::JSON},
        // A weight that is no qvalue leaves its range out.
        {"", "Accept: application/json;q=2, application/atom+xml\r\n", TavraHttpRequest::ATOM},
        {"", "Accept: application/json ; q=0.001 , application/atom+xml;q=0.000\r\n", TavraHttpRequest::JSON},
        {"json", "Accept: */*\r\n", TavraHttpRequest::JSON},
        {"atom", "Accept: application/*;q=0.1\r\n", TavraHttpRequest::ATOM},
    };
    for (const Case& c : cases) {
        const std::string query = c.alt.empty() ? "" : "?alt=" + c.alt;
        const Parsed p = parse(httpText("GET", CS + query, c.headers));
        EXPECT_EQ("", p.failure) << c.alt << " " << c.headers;
        EXPECT_EQ(c.representation, p.representation) << c.alt << " " << c.headers;
    }
}

TEST(TavraHttpRequestTest, ParametersFieldsAndExpand)
{
    RawRequest r(httpText("GET",
                          CS + "/relationships/R?Fields=a,,b&X=1&x=2&EXPAND=Assoc,Other&enumctx=7&"
                               "dangling",
                          ACCEPT_ATOM));
    TavraHttpRequest request(r.request, r.data());
    WXNValSlist<WXNString> fields;
    fields.append("stale");
    request.getFields(fields);
    ASSERT_EQ(2u, fields.entries());
    EXPECT_EQ("a", text(fields.at(0)));
    EXPECT_EQ("b", text(fields.at(1)));
    EXPECT_EQ("fields=a,b", request.getFieldsString());

    WXNString value = "untouched";
    EXPECT_TRUE(request.getParameter("x", value));
    EXPECT_EQ("2", text(value));
    EXPECT_TRUE(request.getParameter("ENUMCTX", value));
    EXPECT_EQ("7", text(value));
    value = "untouched";
    EXPECT_FALSE(request.getParameter("dangling", value));
    EXPECT_EQ("untouched", text(value));

    EXPECT_TRUE(request.hasExpand("Assoc"));
    EXPECT_TRUE(request.hasExpand("Other"));
    EXPECT_FALSE(request.hasExpand("assoc"));
    EXPECT_FALSE(request.hasExpand("Ass"));

    RawRequest star(httpText("GET", CS + "?expand=*", ACCEPT_ATOM));
    EXPECT_TRUE(TavraHttpRequest(star.request, star.data()).hasExpand("Anything"));
    RawRequest none(httpText("GET", CS, ACCEPT_ATOM));
    const TavraHttpRequest plain(none.request, none.data());
    EXPECT_FALSE(plain.hasExpand("Anything"));
    EXPECT_EQ("", plain.getFieldsString());
}

TEST(TavraHttpRequestTest, HttpMethod)
{
    struct Case {
        std::string method;
        TavraHttpRequest::HTTP_METHOD expected;
    };
    for (const Case& c : std::vector<Case>{{"GET", TavraHttpRequest::HTTP_GET},
                                           {"head", TavraHttpRequest::HTTP_HEAD},
                                           {"PUT", TavraHttpRequest::HTTP_PUT},
                                           {"DELETE", TavraHttpRequest::HTTP_DELETE},
                                           {"POST", TavraHttpRequest::HTTP_POST},
                                           {"M-POST", TavraHttpRequest::HTTP_PATCH},
                                           {"Options", TavraHttpRequest::HTTP_OPTIONS},
                                           {"PATCH", TavraHttpRequest::UNSUPPORTED_HTTP_METHOD}}) {
        RawRequest r(httpText(c.method, CS, ACCEPT_ATOM));
        const TavraHttpRequest request(r.request, r.data());
        EXPECT_EQ(c.expected, request.getHttpMethod()) << c.method;
        EXPECT_EQ(c.expected == TavraHttpRequest::HTTP_OPTIONS, request.isHttpOptionsVerb());
        EXPECT_EQ(c.method, text(request.getHttpMethodString()));
    }
}

}  // namespace
