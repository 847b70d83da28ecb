// The REST adapter plug-in: which requests it claims, how it describes
// itself, the representation of its error documents, its operation table,
// and one request run whole over in-memory streams: authentication, the
// error documents of request errors, the paths that end by rethrowing, and
// the server's count of requests in progress on every path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssociatorsOperation.h"
#include "CreateInstanceOperation.h"
#include "DeleteInstanceOperation.h"
#include "EnumerateClassesOperation.h"
#include "EnumerateInstancesOperation.h"
#include "ExecQueryOperation.h"
#include "GetHttpOptionVerbsOperation.h"
#include "GetInstanceOperation.h"
#include "GetServiceDocumentOperation.h"
#include "GetTypesOperation.h"
#include "InvokeMethodOperation.h"
#include "ModifyInstanceOperation.h"
#include "PulledAssociatorsOperation.h"
#include "PulledEnumerateInstancesOperation.h"
#include "SpineTestSupport.h"
#include "TavraAdapter.h"

namespace {

using spinetest::CountingContext;
using spinetest::RawRequest;
using spinetest::failureOf;
using spinetest::httpText;
using spinetest::text;

const std::string ACCEPT_ATOM = "Accept: application/atom+xml\r\n";
const std::string ACCEPT_JSON = "Accept: application/json\r\n";
const std::string NS = "/qumo/tavra/root/test";
const std::string INSTANCE = NS + "/instances/Sys/Name::a";

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void setAuthentication(bool on)
{
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled", on);
}

std::string headerLines(const std::string& contentType, const std::string& accept)
{
    std::string lines;
    if (!contentType.empty())
        lines += "Content-Type: " + contentType + "\r\n";
    if (!accept.empty())
        lines += "Accept: " + accept + "\r\n";
    return lines;
}

TEST(TavraAdapterTest, ClaimsAtomAndJsonAndItsOwnResources)
{
    struct Case {
        std::string path, contentType, accept;
        bool claimed;
    };
    const std::vector<Case> cases = {
        {"/anything", "", "", false},
        {"/anything", "application/xml", "text/html", false},
        {"/anything", "application/atom+xml", "", true},
        {"/anything", "text/ATOM+XML", "", true},
        {"/anything", "Application/JSON; charset=utf-8", "", true},
        {"/anything", "", "application/atom+xml", true},
        {"/anything", "", "text/html, APPLICATION/JSON", true},
        // Content-Type claims by "atom+xml" alone, Accept needs the full type.
        {"/anything", "", "text/atom+xml", false},
        {"/anything", "application/x-www-form-urlencoded", "*/*", false},
        // The protocol's resources are its own whatever they accept: it
        // answers what it cannot write with 406.
        {"/qumo/tavra/root/test/instances/Sys/Name::a", "", "text/csv", true},
        {"/qumo/tavra/root/test/types", "", "", true},
        {"/qumo/tavra/ServiceDocument", "", "text/html", true},
        {"/qumo/tavraish/instances", "", "text/csv", false},
        {"/files/qumo/tavra/x", "", "text/csv", false},
    };
    CountingContext context;
    TavraAdapter adapter(context);
    for (const Case& c : cases) {
        RawRequest r(httpText("GET", c.path, headerLines(c.contentType, c.accept)));
        EXPECT_EQ(c.claimed, adapter.canProcess(r.request))
            << c.path << " / " << c.contentType << " / " << c.accept;
    }
}

TEST(TavraAdapterTest, ErrorRepresentationBeforeTheRequestIsParsed)
{
    struct Case {
        std::string contentType, accept;
        TavraHttpRequest::RESOURCE_REPRESENTATION representation;
    };
    const std::vector<Case> cases = {
        {"", "", TavraHttpRequest::ATOM},
        {"application/json", "", TavraHttpRequest::JSON},
        {"APPLICATION/JSON", "", TavraHttpRequest::JSON},
        // An Accept header that takes neither leaves the Content-Type's.
        {"application/json", "text/html", TavraHttpRequest::JSON},
        {"", "text/csv", TavraHttpRequest::ATOM},
        {"", "application/json, application/atom+xml", TavraHttpRequest::JSON},
        {"", "application/atom+xml, application/json", TavraHttpRequest::ATOM},
        {"", "application/json", TavraHttpRequest::JSON},
        // Media types compare in any letter case.
        {"", "APPLICATION/JSON", TavraHttpRequest::JSON},
        {"", "application/atom+xml;q=0.5, application/json", TavraHttpRequest::JSON},
        {"application/json", "*/*", TavraHttpRequest::JSON},
        {"", "application/json;q=0, */*", TavraHttpRequest::ATOM},
    };
    for (const Case& c : cases) {
        RawRequest r(httpText("GET", "/x", headerLines(c.contentType, c.accept)));
        EXPECT_EQ(c.representation, TavraAdapter::getDefaultRespFormat(r.request))
            << c.contentType << " / " << c.accept;
    }
}

TEST(TavraAdapterTest, DescribesItself)
{
    CountingContext context;
    TavraAdapter adapter(context);
    EXPECT_EQ("TAVRA", text(adapter.getProtocol()));
    EXPECT_EQ("TavraAdapter", text(adapter.getAdapterName()));
    EXPECT_EQ("1.0", text(adapter.getVersion()));
    EXPECT_FALSE(adapter.getValidated());
    EXPECT_EQ(1, adapter.getStatus());
    EXPECT_EQ(0, adapter.getCommunicationMechanism());
    EXPECT_EQ("TAVRA", text(adapter.getCommunicationMechanismDescription()));
    EXPECT_FALSE(adapter.isManagementCommunicationMechanism());
    EXPECT_EQ(2, adapter.getAdvertisedType());
    EXPECT_TRUE(adapter.getURL().IsNull());
    EXPECT_FALSE(adapter.isSOAPAdapter());
    EXPECT_FALSE(adapter.canDeliverIndication(WXNSmrPtr<IWexaObject>()));
    EXPECT_FALSE(adapter.deliverIndication("root", WXNSmrPtr<IWexaObject>(),
                                           WXNSmrPtr<IWexaObject>(),
                                           IWexaProtocolAdapter::PropertyList()));

    const IWexaProtocolAdapter::NumberList profiles = adapter.getFunctionalProfilesSupported();
    const IWexaProtocolAdapter::TextList descriptions = adapter.getFunctionalProfileDescriptions();
    const std::vector<std::pair<int, std::string> > expected = {
        {2, "Basic Read"}, {3, "Basic Write"}, {5, "Instance Manipulation"},
        {6, "Association Traversal"}};
    ASSERT_EQ(expected.size(), profiles->entries());
    ASSERT_EQ(expected.size(), descriptions->entries());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, profiles->at(i));
        EXPECT_EQ(expected[i].second, text(descriptions->at(i)));
    }
    ASSERT_EQ(1u, adapter.getAuthenticationMechanismsSupported()->entries());
    EXPECT_EQ(3, adapter.getAuthenticationMechanismsSupported()->at(0));
    EXPECT_EQ("Basic", text(adapter.getAuthenticationMechanismDescriptions()->at(0)));
    // Each call hands out a list of its own.
    EXPECT_NE(profiles.Get(), adapter.getFunctionalProfilesSupported().Get());
}

class TavraAdapterRequestTest : public ::testing::Test {
protected:
    void SetUp() override { setAuthentication(false); }
    void TearDown() override { setAuthentication(false); }

    spinetest::Classes classes;
};

// The operation the table builds, by its class, or the request error.
TEST_F(TavraAdapterRequestTest, OperationTable)
{
    const std::string invalid = "TavraAdapter::getOperation|Invalid operation";
    struct Case {
        std::string method, target, built;
    };
    const std::vector<Case> cases = {
        {"GET", INSTANCE, "GetInstance"},
        {"GET", INSTANCE + "/relationships/Link", "Associators"},
        {"GET", NS + "/types/Sys", "GetTypes"},
        {"GET", NS + "/types/Sys/hierarchy", "GetTypes"},
        {"GET", NS + "/types", "EnumerateClasses"},
        {"GET", NS + "/instances",
         "TavraAdapter::getOperation|Operation /instances not supported"},
        {"GET", INSTANCE + "/relationships/Link?per_page=2", "PulledAssociators"},
        {"GET", NS + "/types/Sys/instances", "EnumerateInstances"},
        {"GET", NS + "/types/Sys/instances?per_page=2", "PulledEnumerateInstances"},
        {"GET", NS + "/types/Sys/instances?filter=Name%20eq%20%22a%22", "ExecQuery"},
        // A filter comes whole, paged or not.
        {"GET", NS + "/types/Sys/instances?filter=Name%20eq%20%22a%22&per_page=2", "ExecQuery"},
        {"PUT", INSTANCE, "ModifyInstance"},
        {"DELETE", INSTANCE, "DeleteInstance"},
        {"POST", NS + "/types/Sys/instances", "CreateInstance"},
        {"POST", INSTANCE + "/action/Reset", "InvokeMethod"},
        {"OPTIONS", INSTANCE, "GetHttpOptionVerbs"},
        {"OPTIONS", NS + "/types/Sys/instances", "GetHttpOptionVerbs"},
        {"OPTIONS", NS + "/types/Sys", invalid},
        {"OPTIONS", NS + "/types", invalid},
        {"GET", "/qumo/tavra/ServiceDocument", "GetServiceDocument"},
        {"POST", "/qumo/tavra/ServiceDocument", "GetServiceDocument"},
        // HEAD builds what GET builds; its answer loses the content.
        {"HEAD", INSTANCE, "GetInstance"},
        {"HEAD", NS + "/types/Sys/instances?per_page=2", "PulledEnumerateInstances"},
        {"HEAD", INSTANCE + "/action/Reset", invalid},
    };
    for (const Case& c : cases) {
        RawRequest r(httpText(c.method, c.target, ACCEPT_ATOM));
        std::string built;
        const std::string failure = failureOf([&] {
            const TavraHttpRequest request(r.request, r.data());
            const CimOverTavraHttpRequest cim(request);
            const tavra::TavraOperationPtr op = TavraAdapter::getOperation(
                &r.context, WXNSmrPtr<qumo::security::ISecurityToken>(), cim);
            WexaOperationBase* base = op.Get();
            if (dynamic_cast<tavra::GetInstanceOperation*>(base) != nullptr)
                built = "GetInstance";
            else if (dynamic_cast<tavra::AssociatorsOperation*>(base) != nullptr)
                built = "Associators";
            else if (dynamic_cast<GetTypesOperation*>(base) != nullptr)
                built = "GetTypes";
            else if (dynamic_cast<EnumerateClassesOperation*>(base) != nullptr)
                built = "EnumerateClasses";
            else if (dynamic_cast<tavra::CreateInstanceOperation*>(base) != nullptr)
                built = "CreateInstance";
            else if (dynamic_cast<tavra::ModifyInstanceOperation*>(base) != nullptr)
                built = "ModifyInstance";
            else if (dynamic_cast<tavra::DeleteInstanceOperation*>(base) != nullptr)
                built = "DeleteInstance";
            else if (dynamic_cast<tavra::InvokeMethodOperation*>(base) != nullptr)
                built = "InvokeMethod";
            else if (dynamic_cast<tavra::PulledAssociatorsOperation*>(base) != nullptr)
                built = "PulledAssociators";
            else if (dynamic_cast<tavra::PulledEnumerateInstancesOperation*>(base) != nullptr)
                built = "PulledEnumerateInstances";
            else if (dynamic_cast<tavra::EnumerateInstancesOperation*>(base) != nullptr)
                built = "EnumerateInstances";
            else if (dynamic_cast<tavra::ExecQueryOperation*>(base) != nullptr)
                built = "ExecQuery";
            else if (dynamic_cast<tavra::GetHttpOptionVerbsOperation*>(base) != nullptr)
                built = "GetHttpOptionVerbs";
            else if (dynamic_cast<tavra::GetServiceDocumentOperation*>(base) != nullptr)
                built = "GetServiceDocument";
            else
                built = "other";
        });
        EXPECT_EQ(c.built, failure.empty() ? built : failure) << c.method << " " << c.target;
    }
}

// What one request did on the wire and to the server's count.
struct Outcome {
    std::string written;
    std::string thrown;
    int registered = 0;
    int deregistered = 0;
    int maxInProgress = 0;
    bool persist = true;
    std::vector<std::string> calls;
    std::vector<std::string> log;
};

Outcome run(const std::string& raw, IWexaOperationHandlerContext::State state =
                                        IWexaOperationHandlerContext::STARTED)
{
    optest::recordServerLog()->take();
    RawRequest r(raw, true);
    r.context.state = state;
    // The handler finds nothing: the operation completes with "not found".
    optest::RecordingHandler& handler = r.context.handler;
    handler.onCall = [&handler] {
        handler.lastOperation->setErrorCode(6);
        handler.lastOperation->signalProcessCompletion();
    };
    TavraAdapter adapter(r.context);
    Outcome o;
    o.thrown = failureOf([&] {
        adapter.processInput(r.request, r.response, r.in, r.out,
                             IWexaProtocolAdapter::SecurityToken(), r.persistConnection,
                             r.imported);
    });
    r.out.flush();
    o.written = r.out.text();
    o.registered = r.context.registered;
    o.deregistered = r.context.deregistered;
    o.maxInProgress = r.context.maxInProgress;
    o.persist = r.persistConnection;
    o.calls = r.context.handler.calls;
    o.log = optest::recordServerLog()->take();
    return o;
}

// Request errors are answered with an error document, in the representation
// the request asked for once it was parsed, else the default one, whose
// error code is the failure's CIM status and whose HTTP status is the one
// that status maps to (406 where Accept takes nothing written here); the
// request is counted in and out once.
TEST_F(TavraAdapterRequestTest, RequestErrorsGetAnErrorDocument)
{
    // The message says what was wrong, not which code found it.
    const std::string contentFormat =
        "Invalid content format. Please check if the 'alt' "
        "parameter and/or 'Accept' header is correct";
    const std::string badRequest = "HTTP/1.1 400 Bad Request\r\n";
    struct Case {
        std::string raw, contentType, text, status;
        int code;
    };
    const std::vector<Case> cases = {
        {httpText("GET", NS + "/things", ACCEPT_ATOM), "application/xml", "Invalid URI", badRequest, 4},
        {httpText("GET", INSTANCE + "?per_page=0", ACCEPT_JSON), "application/json",
         "Invalid 'per_page' parameter", badRequest, 4},
        // The request never parsed: the default representation, from Accept.
        {httpText("GET", INSTANCE + "?alt=xml", "Accept: application/json, application/atom+xml\r\n"),
         "application/json", contentFormat, badRequest, 4},
        {httpText("GET", INSTANCE + "?alt=xml", ACCEPT_ATOM), "application/xml", contentFormat, badRequest, 4},
        {httpText("GET", INSTANCE + "?fields=%zz", ACCEPT_JSON), "application/json",
         "URL format error: fields=%zz", badRequest, 4},
        {httpText("GET", INSTANCE, ACCEPT_JSON, "<!DOCTYPE feed SYSTEM 'file:///etc/hostname'><feed/>"),
         "application/json", "Invalid input XML.", badRequest, 4},
        {httpText("GET", "/other/instances/Sys/Name::a", ACCEPT_ATOM), "application/xml",
         "Base URI '/qumo/tavra/' not found", badRequest, 4},
        {httpText("GET", NS + "/instances/Sys", ACCEPT_ATOM), "application/xml",
         "Could not find a class name in {id} part", badRequest, 4},
        // The parsed request's representation ("alt") decides.
        {httpText("GET", NS + "/instances?alt=json", ""), "application/json",
         "Operation /instances not supported", badRequest, 7},
        // A server error keeps its own status.
        {httpText("GET", "/qumo/tavra/nowhere/instances/Sys/Name::a", ACCEPT_ATOM), "application/xml",
         "Invalid namespace", "HTTP/1.1 404 Not Found\r\n", 3},
        // Nothing the header takes is written here: the default one.
        {httpText("GET", INSTANCE, "Accept: text/csv\r\n"), "application/xml",
         "The Accept header (text/csv) takes none of the media types this resource is written in: "
         "application/atom+xml and application/json",
         "HTTP/1.1 406 Not Acceptable\r\n", 7},
        {httpText("GET", INSTANCE + "?alt=json", ACCEPT_ATOM), "application/xml",
         "The 'alt' parameter asks for application/json, which the Accept header (application/atom+xml) "
         "does not take",
         "HTTP/1.1 406 Not Acceptable\r\n", 7},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.raw);
        SCOPED_TRACE(c.raw);
        EXPECT_EQ("", o.thrown);
        EXPECT_EQ(0u, o.written.find(c.status)) << o.written;
        EXPECT_TRUE(contains(o.written, "Content-Type: " + c.contentType)) << o.written;
        EXPECT_TRUE(contains(o.written, c.text)) << o.written;
        EXPECT_FALSE(contains(o.written, "-" + c.text)) << o.written;
        const std::string code = std::to_string(c.code);
        const std::string http = c.status.substr(9, 3);
        if (c.contentType == "application/json") {
            EXPECT_TRUE(contains(o.written, "  \"ErrorCode\" : " + code + ",\n  \"HTTPStatusCode\" : " + http +
                                                ",\n"))
                << o.written;
        } else {
            EXPECT_TRUE(contains(o.written, "<ErrorCode>" + code + "</ErrorCode><HTTPStatusCode>" + http +
                                                "</HTTPStatusCode>"))
                << o.written;
        }
        // The answer closes the connection, and the server closes it too.
        EXPECT_TRUE(contains(o.written, "Connection: close")) << o.written;
        EXPECT_FALSE(o.persist);
        EXPECT_EQ(1, o.registered);
        EXPECT_EQ(1, o.deregistered);
        EXPECT_EQ(1, o.maxInProgress);
        EXPECT_TRUE(o.calls.empty());
        ASSERT_FALSE(o.log.empty());
        EXPECT_TRUE(contains(o.log.back(), "TavraAdapter|4|Request processing completed normally"))
            << o.log.back();
    }
    // A HEAD that is refused is answered with the head alone.
    for (const std::string& accept : {ACCEPT_ATOM, ACCEPT_JSON}) {
        const Outcome o = run(httpText("HEAD", NS + "/things", accept));
        EXPECT_EQ("", o.thrown);
        EXPECT_EQ(std::string("HTTP/1.1 400 Bad Request\r\nContent-Type: ") +
                      (accept == ACCEPT_ATOM ? "application/xml" : "application/json") +
                      "\r\nConnection: close\r\n\r\n",
                  o.written);
        EXPECT_FALSE(o.persist);
        EXPECT_TRUE(o.calls.empty());
    }
}

TEST_F(TavraAdapterRequestTest, ServedRequestsRunTheirOperation)
{
    struct Case {
        std::string target, call;
    };
    for (const Case& c : std::vector<Case>{{INSTANCE, "handleGetInstance"},
                                           {INSTANCE + "/relationships/Link", "handleAssociators"},
                                           {NS + "/types/Sys", "handleGetClass"}}) {
        const Outcome o = run(httpText("GET", c.target, ACCEPT_JSON));
        EXPECT_EQ("", o.thrown) << c.target;
        ASSERT_FALSE(o.calls.empty()) << c.target;
        EXPECT_EQ(c.call, o.calls.front()) << c.target;
        EXPECT_EQ(0u, o.written.find("HTTP/1.1 404 Not Found\r\n")) << o.written;
        EXPECT_EQ(1, o.registered) << c.target;
        EXPECT_EQ(1, o.deregistered) << c.target;
        EXPECT_EQ(1, o.maxInProgress) << c.target;
        ASSERT_FALSE(o.log.empty());
        EXPECT_TRUE(contains(o.log.back(), "TavraAdapter|4|Request processing completed normally"))
            << o.log.back();
    }
}

// The body reader's refusals end the connection: it has answered already
// (413) or the server is not serving; nothing more is written, the
// exception goes on, and the request is counted out once all the same.
TEST_F(TavraAdapterRequestTest, RefusedBodiesEndTheConnection)
{
    struct Case {
        std::string raw;
        IWexaOperationHandlerContext::State state;
        std::string written;
    };
    const std::string tooLarge = "GET " + INSTANCE +
                                 " HTTP/1.1\r\nHost: h\r\nAccept: application/json\r\n"
                                 "Content-Length: 52428801\r\n\r\n";
    const std::vector<Case> cases = {
        {httpText("GET", INSTANCE, ACCEPT_JSON), IWexaOperationHandlerContext::SHUTTING_DOWN, ""},
        {httpText("GET", INSTANCE, ACCEPT_JSON), IWexaOperationHandlerContext::SHUT_DOWN, ""},
        {tooLarge, IWexaOperationHandlerContext::STARTED, "HTTP/1.1 413 Request Entity Too Large"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.raw, c.state);
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(0u, o.thrown.find("http:")) << o.thrown;
        EXPECT_TRUE(contains(o.thrown, "|"));
        EXPECT_EQ(c.written, o.written.substr(0, c.written.size()));
        EXPECT_FALSE(contains(o.written, "TavraHttpRequest")) << o.written;
        EXPECT_EQ(1, o.registered);
        EXPECT_EQ(1, o.deregistered);
        EXPECT_EQ(1, o.maxInProgress);
        EXPECT_TRUE(o.calls.empty());
    }
}

// A caller who does not authenticate gets only the challenge: the adapter
// neither counts the request nor logs or writes anything of its own.
TEST_F(TavraAdapterRequestTest, UnauthenticatedRequestsGetOnlyTheChallenge)
{
    setAuthentication(true);
    for (const std::string& raw :
         {httpText("GET", INSTANCE, ACCEPT_ATOM), httpText("GET", NS + "/things", ACCEPT_JSON)}) {
        const Outcome o = run(raw);
        SCOPED_TRACE(raw);
        EXPECT_EQ("", o.thrown);
        EXPECT_EQ(0u, o.written.find("HTTP/1.1 401")) << o.written;
        EXPECT_FALSE(contains(o.written, "TavraHttpRequest")) << o.written;
        EXPECT_EQ(0, o.registered);
        EXPECT_EQ(0, o.deregistered);
        EXPECT_TRUE(o.calls.empty());
        for (const std::string& line : o.log)
            EXPECT_FALSE(contains(line, "TavraAdapter|")) << line;
    }
}

}  // namespace
