// One claimed request from the body to the last byte of the reply: body
// framing and limits, the message checks and their refusals, the reply
// head, MULTIREQ and the method table, and the request count.
#include <gtest/gtest.h>

#include "AdapterTestSupport.h"
#include "IntrinsicMethodTable.h"
#include "MetadataTestSupport.h"

namespace {

using cxatest::contains;
using cxatest::imethodcall;
using cxatest::message;
using cxatest::post;
using cxatest::simplereq;

const std::string GET_INSTANCE =
    message(simplereq(imethodcall("GetInstance", cxatest::instanceNameParam())));

struct Refusal {
    const char* name;
    std::string request;
    const char* status;
    std::vector<std::string> headers;  // expected in the head
    const char* logged;                // expected log text
    int requestsLogged;                // context.logRequest() calls: after the message checks
};

TEST(CIMXMLAdapterRequest, RefusalsBeforeTheReply)
{
    cxatest::disableAuthentication();
    const std::string noLength = "POST /cimom HTTP/1.1\r\nContent-Type: application/xml\r\n"
                                 "CIMOperation: MethodCall\r\nCIMMethod: GetInstance\r\n"
                                 "CIMObject: x\r\n\r\n";
    std::string zeroByte = GET_INSTANCE;
    zeroByte[60] = '\0';
    const std::string multi =
        message("<MULTIREQ>" + simplereq(imethodcall("GetInstance")) +
                simplereq(imethodcall("GetInstance")) + "</MULTIREQ>");
    const Refusal cases[] = {
        {"no Content-Length, no Transfer-Encoding", noLength, "400 Bad Request", {},
         "Rejecting request due to invalid Content-Length: -1", 0},
        {"one byte over the limit",
         post("", "", "GetInstance").replace(post("", "", "GetInstance").find("Content-Length: 0"),
                                             17, "Content-Length: 52428801"),
         "413 Request Entity Too Large", {},
         "Rejecting request that exceeds maximum supported size. Max = 52428800; Request = "
         "52428801", 0},
        {"byte 0 before the end", post(zeroByte), "400 Bad Request", {},
         "Content Length mismatch:  Expected ", 0},
        {"not well-formed", post("<CIM><MESSAGE>"), "400 Bad Request",
         {"CIMError: request-not-well-formed"},
         "Rejecting message which is not well-formed XML.", 0},
        {"CIMVERSION 1.9", post(message(simplereq(imethodcall("GetInstance")), "1.9")),
         "501 Not Implemented", {"CIMError: unsupported-cim-version"},
         "Unsupported CIM Version: 1.9", 0},
        {"DTDVERSION 2", post(message(simplereq(imethodcall("GetInstance")), "2.0", "2")),
         "501 Not Implemented", {"CIMError: unsupported-dtd-version"},
         "Unsupported DTD Version: 2", 0},
        {"CIMProtocolVersion differs", post(GET_INSTANCE, "CIMProtocolVersion: 1.1\r\n"),
         "400 Bad Request",
         {"CIMError: header-mismatch",
          "QumoErrorDetail: message PROTOCOLVERSION (1.0) does not match CIMProtocolVersion "
          "value (1.1)"},
         "processOperation|1|Rejecting request due to failure in validating PROTOCOLVERSION : ", 0},
        {"neither SIMPLEREQ nor SIMPLEEXPREQ",
         post(message("<SIMPLERSP><IMETHODRESPONSE NAME=\"GetInstance\"/></SIMPLERSP>")),
         "400 Bad Request", {"CIMError: request-not-well-formed"},
         "cimxmlpa::CIMXMLAdapter::processOperation()|1|Rejecting message which contains "
         "neither SIMPLEREQ or SIMPLEEXPREQ", 1},
        // A request that holds no call asks for nothing: not an empty success.
        {"a SIMPLEREQ without a method call", post(message("<SIMPLEREQ/>")), "400 Bad Request",
         {"CIMError: request-not-well-formed"},
         "cimxmlpa::CIMXMLAdapter::processOperation()|1|Rejecting message with a SIMPLEREQ or "
         "SIMPLEEXPREQ that holds no method call", 1},
        {"a MULTIREQ with one SIMPLEREQ without a call",
         post(message("<MULTIREQ>" + simplereq(imethodcall("GetInstance")) + "<SIMPLEREQ></SIMPLEREQ></MULTIREQ>"),
              "CIMBatch: CIMBatch\r\n", ""),
         "400 Bad Request", {"CIMError: request-not-well-formed"}, "that holds no method call", 1},
        {"an empty MULTIREQ", post(message("<MULTIREQ></MULTIREQ>"), "CIMBatch: CIMBatch\r\n", ""),
         "400 Bad Request", {"CIMError: request-not-well-formed"}, nullptr, 1},
        {"a SIMPLEEXPREQ without a call", post(message("<SIMPLEEXPREQ/>")), "400 Bad Request",
         {"CIMError: request-not-well-formed"}, "that holds no method call", 1},
        {"simple request without CIMMethod", post(GET_INSTANCE, "CIMBatch: CIMBatch\r\n", ""),
         "400 Bad Request",
         {"CIMError: header-mismatch",
          "QumoErrorDetail: CIMMethod and CIMObject must be present for a simple operation "
          "request"},
         "Rejecting request due to failure in validating CIMMethod : ", 1},
        {"CIMMethod names another method", post(GET_INSTANCE, "", "EnumerateInstances"),
         "400 Bad Request",
         {"QumoErrorDetail: CIM request method (GetInstance) does not match CIMMethod value "
          "(EnumerateInstances)"},
         nullptr, 1},
        {"MULTIREQ with CIMObject", post(multi, "CIMBatch: CIMBatch\r\nCIMObject: x\r\n", ""),
         "400 Bad Request",
         {"CIMError: header-mismatch",
          "QumoErrorDetail: CIMMethod and CIMObject must not be present for a multi operation "
          "request"},
         nullptr, 1},
        {"chunk-size line over 128 characters",
         "POST /cimom HTTP/1.1\r\nContent-Type: application/xml\r\nCIMOperation: MethodCall\r\n"
         "CIMMethod: GetInstance\r\nCIMObject: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
             std::string(200, '1') + "\r\n",
         "400 Bad Request", {"Connection: close"}, nullptr, 0},
    };
    optest::RecordingLog* log = optest::recordServerLog();
    for (const Refusal& c : cases) {
        cxatest::TestContext context;
        cimxmlpa::CIMXMLAdapter adapter(context);
        log->take();
        const cxatest::Outcome o = cxatest::run(adapter, c.request);
        const std::string logText = log->takeText();
        EXPECT_EQ(0u, o.written.find(std::string("HTTP/1.1 ") + c.status))
            << c.name << "\n" << o.written << logText;
        EXPECT_EQ(o.written.size(), o.written.find("\r\n\r\n") + 4) << c.name << ": no body";
        EXPECT_TRUE(contains(o.thrown, "|Input stream may have data remaining|4")) << c.name;
        for (const std::string& h : c.headers)
            EXPECT_TRUE(contains(o.written, h + "\r\n")) << c.name << ": " << h << "\n" << o.written;
        if (c.logged != nullptr) {
            EXPECT_TRUE(contains(logText, c.logged)) << c.name << "\n" << logText;
        }
        EXPECT_EQ(context.registered, context.deregistered) << c.name;
        EXPECT_EQ(1, context.registered) << c.name;
        EXPECT_EQ(c.requestsLogged, context.logged) << c.name;
    }
    // The limit is checked before any body byte is read.
    cxatest::TestContext context;
    cimxmlpa::CIMXMLAdapter adapter(context);
    std::string big = post(std::string(100, 'x'));
    big.replace(big.find("Content-Length: 100"), 19, "Content-Length: 52428801");
    EXPECT_EQ(std::string(100, 'x'), cxatest::run(adapter, big).unread);
}

TEST(CIMXMLAdapterRequest, RepliesAndMethodTable)
{
    cxatest::disableAuthentication();
    QumoConfigManager::getInstance()->setString("QUMO", "HTTPTransferEncoding", "None");
    struct Reply {
        const char* name;
        std::string request;
        const char* statusLine;
        std::vector<std::string> expected;  // in the written reply, in order
        const char* handlerCall;            // the first handler call, or null for none
    };
    const std::string twoCalls =
        message("<MULTIREQ>" + simplereq(imethodcall("GetInstance", cxatest::instanceNameParam())) +
                simplereq(imethodcall("NoSuchMethod")) + "</MULTIREQ>");
    const std::string mpost =
        "M-POST /cimom HTTP/1.1\r\nContent-Type: application/xml; charset=\"utf-8\"\r\n"
        "Man: http://www.dmtf.org/cim/mapping/http/v1.0; ns=73\r\n73-CIMOperation: MethodCall\r\n"
        "73-CIMMethod: GetInstance\r\n73-CIMObject: root%2Fcimv2\r\nContent-Length: " +
        std::to_string(GET_INSTANCE.size()) + "\r\n\r\n" + GET_INSTANCE;
    const std::string chunkedBody = "POST /cimom HTTP/1.1\r\nContent-Type: application/xml\r\n"
                                    "CIMOperation: MethodCall\r\nCIMMethod: NoSuchMethod\r\n"
                                    "CIMObject: root%2Fcimv2\r\nContent-Length: 0\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n";
    const std::string unknown = message(simplereq(imethodcall("NoSuchMethod")));
    std::string chunks;
    for (size_t at = 0; at < unknown.size(); at += 26) {
        const std::string data = unknown.substr(at, 26);
        char size[16];
        snprintf(size, sizeof size, "%zx", data.size());
        chunks += std::string(size) + (data.size() == 26 ? ";ext=1" : "") + "\r\n" + data + "\r\n";
    }
    chunks += "0\r\n\r\n";
    const Reply cases[] = {
        {"lower-case getinstance runs GetInstance",
         post(message(simplereq(imethodcall("getinstance", cxatest::instanceNameParam()))), "",
              "getinstance"),
         "HTTP/1.1 200 OK",
         {"Content-Type: application/xml; charset=\"utf-8\"\r\n", "CIMOperation: MethodResponse\r\n",
          "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">",
          "<MESSAGE ID=\"1001\" PROTOCOLVERSION=\"1.0\">", "<SIMPLERSP><IMETHODRESPONSE NAME=\"",
          "</SIMPLERSP>", "</MESSAGE></CIM>\n\n"},
         "handleGetInstance"},
        {"unknown method: ERROR 7 under 200 OK", post(unknown, "", "NoSuchMethod"),
         "HTTP/1.1 200 OK",
         {"<SIMPLERSP><IMETHODRESPONSE NAME=\"NoSuchMethod\"><ERROR CODE=\"7\" "
          "DESCRIPTION=\"The requested operation is not supported.\" />\n"
          "</IMETHODRESPONSE></SIMPLERSP>"},
         nullptr},
        {"pulled enumeration without its class is refused before the handler",
         post(message(simplereq(imethodcall("OpenEnumerateInstances"))), "", "OpenEnumerateInstances"),
         "HTTP/1.1 200 OK",
         {"<IMETHODRESPONSE NAME=\"OpenEnumerateInstances\"><ERROR CODE=\"4\" "},
         nullptr},
        {"asynchronous call", post(message(simplereq(imethodcall("GetInstanceAsync"))), "",
                                   "GetInstanceAsync"),
         "HTTP/1.1 200 OK",
         {"<SIMPLERSP><IMETHODRESPONSE NAME=\"GetInstanceAsync\"><ERROR CODE=\"7\" "},
         nullptr},
        {"MULTIREQ: 207 and one SIMPLERSP per call", post(twoCalls, "CIMBatch: CIMBatch\r\n", ""),
         "HTTP/1.1 207 Multistatus",
         {"<MULTIRSP><SIMPLERSP><IMETHODRESPONSE NAME=\"GetInstance\">",
          "</SIMPLERSP><SIMPLERSP><IMETHODRESPONSE NAME=\"NoSuchMethod\"><ERROR CODE=\"7\"",
          "</SIMPLERSP></MULTIRSP></MESSAGE></CIM>\n"},
         "handleGetInstance"},
        {"M-POST answers in the request's extension group", mpost, "HTTP/1.1 200 OK",
         {"Ext:  \r\n", "Cache-Control: no-cache\r\n",
          "Man: \"http://www.dmtf.org/cim/mapping/http/v1.0\"; ns=73;\r\n",
          "73-CIMOperation: MethodResponse\r\n"},
         "handleGetInstance"},
        {"chunked request body with extensions", chunkedBody + chunks, "HTTP/1.1 200 OK",
         {"<IMETHODRESPONSE NAME=\"NoSuchMethod\"><ERROR CODE=\"7\""}, nullptr},
        {"MESSAGE ID from the request is escaped",
         post(message(simplereq(imethodcall("NoSuchMethod")), "2.0", "2.0", "a&amp;b"), "",
              "NoSuchMethod"),
         "HTTP/1.1 200 OK", {"<MESSAGE ID=\"a&amp;b\" PROTOCOLVERSION=\"1.0\">"}, nullptr},
    };
    for (const Reply& c : cases) {
        cxatest::TestContext context;
        cimxmlpa::CIMXMLAdapter adapter(context);
        const cxatest::Outcome o = cxatest::run(adapter, c.request);
        EXPECT_EQ("", o.thrown) << c.name << "\n" << o.written;
        EXPECT_EQ(0u, o.written.find(c.statusLine)) << c.name << "\n" << o.written;
        size_t at = 0;
        for (const std::string& text : c.expected) {
            const size_t found = o.written.find(text, at);
            EXPECT_NE(std::string::npos, found) << c.name << ": " << text << "\n" << o.written;
            if (found != std::string::npos)
                at = found + text.size();
        }
        if (c.handlerCall != nullptr) {
            ASSERT_FALSE(context.handler.calls.empty()) << c.name;
            EXPECT_EQ(c.handlerCall, context.handler.calls[0]) << c.name;
        } else {
            EXPECT_TRUE(context.handler.calls.empty()) << c.name;
        }
        EXPECT_EQ(1, context.registered) << c.name;
        EXPECT_EQ(1, context.deregistered) << c.name;
        EXPECT_EQ(1, context.logged) << c.name;
    }
    // An M-POST whose mandatory group has another URI passes the header rules
    // inside that group; its reply has no DSP0200 group and so no
    // CIMOperation header at all.
    {
        const std::string body = message(simplereq(imethodcall("NoSuchMethod")));
        const std::string other =
            "M-POST /cimom HTTP/1.1\r\nContent-Type: application/xml\r\n"
            "Man: http://example.com/other; ns=11\r\n11-CIMOperation: MethodCall\r\n"
            "11-CIMMethod: NoSuchMethod\r\n11-CIMObject: x\r\nCIMOperation: MethodCall\r\n"
            "CIMMethod: NoSuchMethod\r\nCIMObject: root%2Fcimv2\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        cxatest::TestContext context;
        cimxmlpa::CIMXMLAdapter adapter(context);
        const cxatest::Outcome o = cxatest::run(adapter, other);
        EXPECT_EQ(0u, o.written.find("HTTP/1.1 200 OK")) << o.written;
        EXPECT_TRUE(contains(o.written, "<ERROR CODE=\"7\"")) << o.written;
        EXPECT_FALSE(contains(o.written, "CIMOperation")) << o.written;
        EXPECT_TRUE(contains(o.written, "Ext:  \r\n")) << o.written;
    }
    QumoConfigManager::getInstance()->setString("QUMO", "HTTPTransferEncoding", "Chunked");
}

TEST(CIMXMLAdapterRequest, FramingPersistenceAndServerState)
{
    cxatest::disableAuthentication();
    const std::string body = message(simplereq(imethodcall("NoSuchMethod")));
    struct Framing {
        const char* name;
        const char* setting;
        std::string request;
        bool persistIn;
        int streamType;
        bool persistOut;
    };
    const Framing cases[] = {
        {"HTTP/1.0 is close-delimited and keeps the caller's flag", "Chunked",
         post(body, "", "NoSuchMethod", "HTTP/1.0"), true, WXNGenericHTTPStreamBuf::NotEncoded, true},
        {"conditionalchunked with TE", "conditionalchunked", post(body, "TE: chunked\r\n", "NoSuchMethod"),
         false, WXNGenericHTTPStreamBuf::Chunked, false},
        {"conditionalchunked without TE, keep-alive", "conditionalchunked",
         post(body, "Connection: keep-alive\r\n", "NoSuchMethod"), false, WXNGenericHTTPStreamBuf::Full, true},
        {"conditionalchunked without TE, no keep-alive", "conditionalchunked",
         post(body, "", "NoSuchMethod"), false, WXNGenericHTTPStreamBuf::NotEncoded, false},
        {"a connection the caller keeps is length-delimited", "None",
         post(body, "", "NoSuchMethod"), true, WXNGenericHTTPStreamBuf::Full, true},
    };
    for (const Framing& c : cases) {
        QumoConfigManager::getInstance()->setString("QUMO", "HTTPTransferEncoding", c.setting);
        cxatest::TestContext context;
        cimxmlpa::CIMXMLAdapter adapter(context);
        const cxatest::Outcome o = cxatest::run(adapter, c.request, c.persistIn);
        EXPECT_EQ("", o.thrown) << c.name;
        EXPECT_EQ(c.streamType, o.streamType) << c.name;
        EXPECT_EQ(c.persistOut, o.persist) << c.name;
    }
    QumoConfigManager::getInstance()->setString("QUMO", "HTTPTransferEncoding", "Chunked");

    struct State {
        IWexaOperationHandlerContext::State state;
        bool remote;
        bool served;
    };
    const State states[] = {
        {IWexaOperationHandlerContext::STARTING, true, false},
        {IWexaOperationHandlerContext::STARTING, false, true},
        {IWexaOperationHandlerContext::STARTED, true, true},
        {IWexaOperationHandlerContext::SHUTTING_DOWN, false, false},
        {IWexaOperationHandlerContext::SHUT_DOWN, false, false},
    };
    for (const State& s : states) {
        cxatest::TestContext context;
        context.state = s.state;
        cimxmlpa::CIMXMLAdapter adapter(context);
        const std::string request = post(body, "", "NoSuchMethod");
        const cxatest::Outcome o = s.remote ? cxatest::run<cxatest::RemoteIStream>(adapter, request)
                                            : cxatest::run(adapter, request);
        const std::string name = std::to_string(s.state) + (s.remote ? " remote" : " local");
        if (s.served) {
            EXPECT_EQ("", o.thrown) << name;
            EXPECT_TRUE(contains(o.written, "<ERROR CODE=\"7\"")) << name;
        } else {
            EXPECT_EQ("", o.written) << name;
            EXPECT_TRUE(contains(o.thrown, "|The CIMOM is not fully initialized or shutting down.|4"))
                << name << " " << o.thrown;
        }
        EXPECT_EQ(1, context.registered) << name;
        EXPECT_EQ(1, context.deregistered) << name;
    }
}

TEST(CIMXMLAdapterRequest, MethodTableOrder)
{
    const char* const names[] = {
        "GetInstance", "AssociatorNames", "ReferenceNames", "EnumerateInstances",
        "EnumerateClassNames", "EnumerateInstanceNames", "CreateInstance", "ModifyInstance",
        "DeleteInstance", "GetProperty", "SetProperty", "Associators", "References", "GetClass",
        "EnumerateClasses", "GetQualifier", "EnumerateQualifiers", "OpenEnumerateInstances",
        "CloseEnumeration", "PullInstancesWithPath", "OpenEnumerateInstancePaths",
        "OpenReferenceInstances", "OpenAssociatorInstances", "OpenReferenceInstancePaths",
        "OpenAssociatorInstancePaths", "PullInstancePaths", "ExecQuery", "OpenQueryInstances",
        "PullInstances"};
    ASSERT_EQ(sizeof names / sizeof names[0], cimxmlpa::IntrinsicMethodTable::size());
    for (size_t i = 0; i < cimxmlpa::IntrinsicMethodTable::size(); ++i) {
        const cimxmlpa::IntrinsicMethodTable::Row& row = cimxmlpa::IntrinsicMethodTable::at(i);
        EXPECT_STREQ(names[i], row.methodName) << i;
        WXNString lower = WXNString::toLowerCase(names[i]);
        EXPECT_EQ(&row, cimxmlpa::IntrinsicMethodTable::find(lower)) << names[i];
        EXPECT_NE(nullptr, row.factory) << names[i];
    }
    EXPECT_EQ(nullptr, cimxmlpa::IntrinsicMethodTable::find("InvokeMethod"));
    EXPECT_NE(nullptr, cimxmlpa::IntrinsicMethodTable::extrinsic());
}

// The server's own requests carry its digest in place of an account: the
// adapter asks the server whether the credentials are internal, with the
// sender's address, and serves an internal request without authentication.
TEST(CIMXMLAdapterRequest, InternalDigestRequestsAreServedWithoutAuthentication)
{
    cxatest::recordLogs();
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setBool("Security", "CIMRequest_AuthenticationEnabled", true);
    const std::string request =
        post(GET_INSTANCE, "Authorization: Digest response=\"s3cret\"\r\n");
    for (const bool internal : {true, false}) {
        cxatest::TestContext context;
        context.internal = internal;
        cimxmlpa::CIMXMLAdapter adapter(context);
        const cxatest::Outcome o = cxatest::run(adapter, request);
        EXPECT_EQ("Digest response=\"s3cret\"", context.askedCredentials) << internal;
        // The in-memory stream has no socket, so no sender address.
        EXPECT_EQ("", context.askedPeer) << internal;
        EXPECT_EQ(internal, contains(o.written, "<IMETHODRESPONSE NAME=\"GetInstance\""))
            << o.written;
        EXPECT_EQ(internal, !context.handler.calls.empty()) << internal;
    }
    // Without credentials the question is not asked.
    {
        cxatest::TestContext context;
        context.internal = true;
        cimxmlpa::CIMXMLAdapter adapter(context);
        cxatest::run(adapter, post(GET_INSTANCE));
        EXPECT_EQ("(not asked)", context.askedPeer);
        EXPECT_TRUE(context.handler.calls.empty());
    }
    settings->setBool("Security", "CIMRequest_AuthenticationEnabled", false);
}

}  // namespace


namespace {

// A context whose repository describes one class, Test_Counted, keyed by a
// number, a flag and a text.
class CountedContext : public cxatest::TestContext {
public:
    CountedContext() : counted(new cxameta::Class("Test_Counted"))
    {
        auto* c = static_cast<cxameta::Class*>(counted.Get());
        c->property("Number", cxameta::type("uint32"));
        c->property("Flag", cxameta::type("boolean"));
        c->property("Label", cxameta::type("string"));
    }
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString& className) override
    {
        return className.equalsIgnoreCase("Test_Counted") ? counted : WXNSmrPtr<IWexaClass>();
    }
    WXNSmrPtr<IWexaClass> counted;
};

}  // namespace

// The CIMObject header of an extrinsic call names the body's instance when
// each key names the same value: typed keys as values of their declared
// type, string keys exactly.
TEST(CIMXMLAdapterRequest, CIMObjectKeysCompareAsTheirDeclaredType)
{
    cxatest::disableAuthentication();
    const std::string body = message(simplereq(
        "<METHODCALL NAME=\"Reset\"><LOCALINSTANCEPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
        "<NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH><INSTANCENAME CLASSNAME=\"Test_Counted\">"
        "<KEYBINDING NAME=\"Number\"><KEYVALUE VALUETYPE=\"numeric\">1</KEYVALUE></KEYBINDING>"
        "<KEYBINDING NAME=\"Flag\"><KEYVALUE VALUETYPE=\"boolean\">true</KEYVALUE></KEYBINDING>"
        "<KEYBINDING NAME=\"Label\"><KEYVALUE VALUETYPE=\"string\">a</KEYVALUE></KEYBINDING>"
        "</INSTANCENAME></LOCALINSTANCEPATH></METHODCALL>"));
    const struct {
        const char* keys;
        bool named;
    } cases[] = {
        {"Number=1,Flag=true,Label=\"a\"", true},
        {"Number=01,Flag=true,Label=\"a\"", true},
        {"Number=0x1,Flag=TRUE,Label=\"a\"", true},
        {"number=1,FLAG=true,label=\"a\"", true},
        {"Number=2,Flag=true,Label=\"a\"", false},
        {"Number=one,Flag=true,Label=\"a\"", false},
        {"Number=1,Flag=false,Label=\"a\"", false},
        {"Number=1,Flag=true,Label=\"A\"", false},
        {"Number=1,Flag=true,Label=\"a \"", false},
    };
    for (const auto& c : cases) {
        CountedContext context;
        cimxmlpa::CIMXMLAdapter adapter(context);
        const std::string request =
            "POST /cimom HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/xml; charset=\"utf-8\"\r\n"
            "CIMOperation: MethodCall\r\nCIMMethod: Reset\r\nCIMObject: root/cimv2:Test_Counted." +
            std::string(c.keys) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        const cxatest::Outcome o = cxatest::run(adapter, request);
        const std::string head = o.written.substr(0, o.written.find("\r\n\r\n") + 4);
        if (c.named) {
            EXPECT_EQ(0u, o.written.find("HTTP/1.1 200 OK\r\n")) << c.keys << "\n" << o.written;
            EXPECT_FALSE(contains(head, "CIMError")) << c.keys << "\n" << head;
        } else {
            EXPECT_EQ(0u, o.written.find("HTTP/1.1 400 Bad Request\r\n")) << c.keys << "\n" << o.written;
            EXPECT_TRUE(contains(head, "\r\nCIMError: header-mismatch\r\n")) << c.keys << "\n" << head;
            EXPECT_TRUE(contains(head, "QumoErrorDetail: CIMObject value does not name the instance of the request"))
                << c.keys << "\n" << head;
        }
    }
}
