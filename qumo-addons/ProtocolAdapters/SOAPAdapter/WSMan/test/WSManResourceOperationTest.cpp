// Get and Delete against the real operation handler and the handler tests'
// providers, and embedded instances read against its class metadata. The
// requests bind prefixes of their own ("a", "m"), which replies reuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CWexaType.h"
#include "DeleteInstanceOperation.h"
#include "GetInstanceOperation.h"
#include "HTTPTestStreams.h"
#include "IWexaProperty.h"
#include "IWexaRepository.h"
#include "IWexaValue.h"
#include "OhSingleResultSupport.h"
#include "PortInfo.h"
#include "WSManTestSupport.h"
#include "WSManWorldContext.h"

using namespace wsmantest;

namespace {

const std::string THING_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/Oh_Thing";
const std::string GET = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get";
const std::string DELETE = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Delete";
const std::string UNSUBSCRIBE = "http://schemas.xmlsoap.org/ws/2004/09/ws-eventing/Unsubscribe";
const std::string REPLY_CLASS_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";

wsmtest::WorldContext& context() { return wsmtest::worldContext(); }

// Wsm_Typed (Id, Count uint32, Flags boolean[], Note string) beside the
// world's classes, for metadata only.
void typedClass()
{
    static bool loaded = [] {
        char pattern[] = "/tmp/wsm_ops_XXXXXX";
        const std::string dir = mkdtemp(pattern);
        const std::string file = "wsm_meta_prg.xml";
        {
            std::ofstream out(dir + "/" + file);
            out << "<WexaProvider><Name Value=\"WsmMeta\"/><NAMESPACE Value=\"" << ohtest::NS << "\"/>"
                << "<Vendor Value=\"Qumo tests\"/><PROTOCOLINTERFACE Value=\"CIM\"/>"
                << "<APIMAPPING Value=\"Native\"/><Type Value=\"Instance\"/>"
                << "<Location Value=\"ohtestproviders\"/><ClassList>"
                << "<Class Name=\"Wsm_Typed\"><Property Name=\"Id\" Type=\"string\"/>"
                << "<Property Name=\"Count\" Type=\"uint32\"/><Property Name=\"Flags\" Type=\"boolean[]\"/>"
                << "<Property Name=\"Note\" Type=\"string\"/></Class></ClassList></WexaProvider>\n";
        }
        ohtest::world().manager->loadProvider(dir.c_str(), file.c_str());
        std::remove((dir + "/" + file).c_str());
        rmdir(dir.c_str());
        return true;
    }();
    (void)loaded;
}

std::string request(const std::string& action, const std::string& uri, const std::string& selectors,
                    const std::string& more = "", const std::string& body = "")
{
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:m=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\""
           " xmlns:b=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\""
           " xmlns:wsen=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"><s:Header>"
           "<a:To>http://wsmhost/wsman</a:To><a:Action>" +
           action + "</a:Action><a:MessageID>uuid:7</a:MessageID>" +
           (uri.empty() ? "" : "<m:ResourceURI>" + uri + "</m:ResourceURI>") +
           (selectors.empty() ? "" : "<m:SelectorSet>" + selectors + "</m:SelectorSet>") + more +
           "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

std::string sel(const std::string& name, const std::string& value)
{
    return "<m:Selector Name=\"" + name + "\">" + value + "</m:Selector>";
}

std::string thingSelectors(const std::string& id)
{
    return sel("__cimnamespace", ohtest::NS) + sel("Id", id);
}

struct Outcome {
    std::string out;     // what was written to the HTTP stream
    int status = 0;      // the operation's stored status
    bool faulted = false;
    FaultView fault;
    bool constructed = false;
};

template <class Op>
Outcome run(const std::string& xml, WXNSmrPtr<Op>* keep = nullptr)
{
    Outcome r;
    Parsed parsed = parse(xml);
    WXNSmrPtr<Op> op;
    try {
        op = WXNSmrPtr<Op>(new Op(&context(), parsed.message, ohtest::token()));
    } catch (const SOAPException& e) {
        r.faulted = true;
        r.fault = view(e);
        return r;
    }
    r.constructed = true;
    WXNSmrPtr<WexaOperationBase> base;
    CopySmrPtr(base, op);
    wxnhttptest::MemoryOStream out;
    ohtest::bounded([&] {
        try {
            base->process(out, base);
        } catch (const SOAPException& e) {
            r.faulted = true;
            r.fault = view(e);
        }
    });
    out.flush();
    r.out = out.text();
    r.status = base->getErrorCode();
    if (keep != nullptr)
        *keep = op;
    return r;
}

// The reply parses (every prefix declared) and uses the client's prefixes.
void expectOwnPrefixes(const std::string& reply, const std::string& action)
{
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ("\r\n", reply.substr(reply.size() - 2));
    // Well-formed with every prefix declared (the grammar alone: replies are
    // no requests).
    qumo::ws::SOAPParserChain chain;
    chain.parse(reply.substr(0, reply.size() - 2));
    EXPECT_EQ(0, chain.getErrorCount()) << reply;
    EXPECT_NE(std::string::npos, reply.find("<a:Action>" + action + "Response</a:Action>")) << reply;
    EXPECT_NE(std::string::npos, reply.find("<a:RelatesTo>uuid:7</a:RelatesTo>")) << reply;
    EXPECT_NE(std::string::npos, reply.find("<a:MessageID>uuid:")) << reply;
    EXPECT_EQ(std::string::npos, reply.find("wsa:")) << reply;
    EXPECT_EQ(std::string::npos, reply.find("wsman:")) << reply;
}

class WSManResourceOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ohtest::world().failure, "");
        _log.reset(new ohtest::ServerLog());
        ohtest::world().reset();
        typedClass();
    }
    void TearDown() override { EXPECT_TRUE(ohtest::settled(ohtest::world())); }

    ohtest::World& w = ohtest::world();
    std::unique_ptr<ohtest::ServerLog> _log;
};

WXNSmrPtr<IWexaObject> thing(const char* id)
{
    return ohtest::instance("Oh_Thing", id, {textProperty("Name", "x<y&z", false)});
}

}  // namespace

TEST_F(WSManResourceOperationTest, GetAnswersWithTheInstance)
{
    w.alpha.instances.push_back(thing("a"));
    WXNSmrPtr<GetInstanceOperation> op;
    const Outcome r = run<GetInstanceOperation>(request(GET, THING_URI, thingSelectors("a")), &op);
    ASSERT_FALSE(r.faulted) << r.fault.printed;
    EXPECT_EQ(0, r.status);
    expectOwnPrefixes(r.out, GET);
    EXPECT_NE(std::string::npos,
              r.out.find("<s:Body><i:Oh_Thing xmlns:i=\"" + REPLY_CLASS_URI +
                         "Oh_Thing\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><i:Id>a</i:Id>"
                         "<i:Name>x&lt;y&amp;z</i:Name></i:Oh_Thing></s:Body>"))
        << r.out;
    EXPECT_EQ(std::vector<std::string>{"getInstance a"}, w.alpha.callLog());
    EXPECT_EQ(ohtest::NS, ohtest::text(op->getNameSpace()));
    EXPECT_EQ("Oh_Thing", ohtest::text(op->getClassName()));
    EXPECT_TRUE(op->getPropertyList().IsNull());
}

TEST_F(WSManResourceOperationTest, GetPropertyListFromTheCimBinding)
{
    w.alpha.instances.push_back(thing("a"));
    WXNSmrPtr<GetInstanceOperation> op;
    const std::string filter =
        "<wsen:Enumerate><m:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter\">"
        "<b:AssociationInstances><b:Object><a:Address>http://far</a:Address></b:Object>"
        "<b:IncludeResultProperty>Name</b:IncludeResultProperty>"
        "<b:IncludeResultProperty>Absent</b:IncludeResultProperty></b:AssociationInstances></m:Filter>"
        "</wsen:Enumerate>";
    const Outcome r = run<GetInstanceOperation>(request(GET, THING_URI, thingSelectors("a"), "", filter), &op);
    ASSERT_FALSE(r.faulted) << r.fault.printed;
    ASSERT_FALSE(op->getPropertyList().IsNull());
    EXPECT_EQ(2u, op->getPropertyList()->entries());
    EXPECT_NE(std::string::npos, r.out.find("<i:Name>x&lt;y&amp;z</i:Name></i:Oh_Thing>")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("<i:Id>")) << r.out;

    // A binding without IncludeResultProperty selects nothing: the whole
    // instance, never one without properties.
    const std::string bare =
        "<wsen:Enumerate><m:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter\">"
        "<b:AssociationInstances><b:Object><a:Address>http://far</a:Address></b:Object></b:AssociationInstances>"
        "</m:Filter></wsen:Enumerate>";
    const Outcome none = run<GetInstanceOperation>(request(GET, THING_URI, thingSelectors("a"), "", bare), &op);
    ASSERT_FALSE(none.faulted) << none.fault.printed;
    EXPECT_TRUE(op->getPropertyList().IsNull());
    EXPECT_NE(std::string::npos, none.out.find("<i:Id>a</i:Id><i:Name>x&lt;y&amp;z</i:Name></i:Oh_Thing></s:Body>"))
        << none.out;
}

TEST_F(WSManResourceOperationTest, GetFaults)
{
    struct Case {
        const char* what;
        std::string xml;
        int providerCode;    // the provider throws with it; 0 answers
        bool providerCalled;
        const char* code;
        const char* subcode;
        const char* reason;
    } cases[] = {
        {"only the namespace selector", request(GET, THING_URI, sel("__cimnamespace", ohtest::NS)), 0, false,
         "s:Sender", "wsman:InvalidSelectors", "The request names no key selector of the class Oh_Thing"},
        {"no class in the URI", request(GET, "noslash", thingSelectors("a")), 0, false, "s:Sender",
         "wsman:InvalidParameter", ""},
        // The operation handler's key check, the one of every protocol,
        // answered in the selectors' own fault.
        {"a selector given twice",
         request(GET, THING_URI, sel("__cimnamespace", ohtest::NS) + sel("Id", "a") + sel("Id", "b")), 0, false,
         "s:Sender", "wsman:InvalidSelectors", "The key 'Id' is given more than once"},
        {"not found", request(GET, THING_URI, thingSelectors("zz")), 6, true, "s:Sender",
         "a:DestinationUnreachable", "provider failed"},
        {"access denied", request(GET, THING_URI, thingSelectors("a")), 2, true, "s:Sender", "wsman:AccessDenied",
         "provider failed"},
        // The handler answers a missing instance itself.
        {"no instance", request(GET, THING_URI, thingSelectors("zz")), 0, true, "s:Sender",
         "a:DestinationUnreachable", "Specified instance not found"},
    };
    for (const Case& c : cases) {
        w.reset();
        if (c.providerCode != 0) {
            w.alpha.mode = ohtest::TestProvider::THROW_WEXA;
            w.alpha.failCode = c.providerCode;
        }
        const Outcome r = run<GetInstanceOperation>(c.xml);
        ASSERT_TRUE(r.faulted) << c.what << ": " << r.out;
        // Selectors that name no one instance are refused as the request is
        // read; the keys given twice by the operation handler.
        EXPECT_EQ(std::string(c.subcode) != "wsman:InvalidSelectors" || std::string(c.reason).find("The key") == 0,
                  r.constructed)
            << c.what;
        EXPECT_EQ(c.code, r.fault.code) << c.what;
        EXPECT_EQ(c.subcode, r.fault.subcode) << c.what;
        EXPECT_EQ(c.reason, r.fault.reason) << c.what;
        EXPECT_EQ(c.providerCalled, !w.alpha.callLog().empty()) << c.what;
        EXPECT_EQ("", r.out) << c.what;
    }
}

TEST_F(WSManResourceOperationTest, SuccessWithoutInstanceIsInternalError)
{
    Parsed parsed = parse(request(GET, THING_URI, thingSelectors("a")));
    WXNSmrPtr<GetInstanceOperation> op(new GetInstanceOperation(&context(), parsed.message, ohtest::token()));
    wxnhttptest::MemoryOStream out;
    try {
        op->writeResponse(out);
        ADD_FAILURE() << "no fault";
    } catch (const SOAPException& e) {
        FaultView f = view(e);
        EXPECT_EQ("s:Receiver", f.code);
        EXPECT_EQ("wsman:InternalError", f.subcode);
        EXPECT_EQ("", f.reason);
    }
    EXPECT_EQ(1, op->getErrorCode());

    // Without "__cimnamespace" the namespace is empty.
    Parsed bare = parse(request(GET, THING_URI, sel("Id", "a")));
    WXNSmrPtr<GetInstanceOperation> unnamed(new GetInstanceOperation(&context(), bare.message, ohtest::token()));
    EXPECT_EQ("", ohtest::text(unnamed->getNameSpace()));
    EXPECT_TRUE(unnamed->isValid());
    EXPECT_TRUE(_log->has("GetInstanceOperation::writeResponse CIMOM returned CIM_SUCCESS but failed to supply an "
                          "instance for "))
        << _log->all();
}

TEST_F(WSManResourceOperationTest, GetFragment)
{
    struct Case {
        const char* expression;
        std::string body;  // "" for the fault
    } cases[] = {
        {"/i:Oh_Thing/i:Name/text()", "<s:Body><m:XmlFragment>x&lt;y&amp;z</m:XmlFragment></s:Body>"},
        {"//i:Id", "<s:Body><m:XmlFragment xmlns:i=\"" + REPLY_CLASS_URI + "Oh_Thing\"><i:Id>a</i:Id>"
                   "</m:XmlFragment></s:Body>"},
        {"//i:Id[", ""},
    };
    for (const Case& c : cases) {
        w.reset();
        w.alpha.instances.push_back(thing("a"));
        const std::string header = "<m:FragmentTransfer s:mustUnderstand=\"true\">" + std::string(c.expression) +
                                   "</m:FragmentTransfer>";
        const Outcome r = run<GetInstanceOperation>(request(GET, THING_URI, thingSelectors("a"), header));
        if (c.body.empty()) {
            ASSERT_TRUE(r.faulted) << r.out;
            EXPECT_EQ("s:Sender", r.fault.code);
            EXPECT_EQ("wsman:CannotProcessFilter", r.fault.subcode);
            EXPECT_EQ("Cannot filter as requested", r.fault.reason);
            EXPECT_EQ("http://schemas.xmlsoap.org/ws/2004/08/addressing/fault", r.fault.detail);
            continue;
        }
        ASSERT_FALSE(r.faulted) << c.expression << ": " << r.fault.printed;
        expectOwnPrefixes(r.out, GET);
        EXPECT_NE(std::string::npos, r.out.find(c.body)) << c.expression << ": " << r.out;
    }
}

TEST_F(WSManResourceOperationTest, MaxEnvelopeSizeExceeded)
{
    ohtest::TestProvider& p = w.alpha;
    p.instances.push_back(ohtest::instance("Oh_Thing", "a",
                                           {textProperty("Name", std::string(9000, 'n').c_str(), false)}));
    const Outcome r = run<GetInstanceOperation>(
        request(GET, THING_URI, thingSelectors("a"), "<m:MaxEnvelopeSize>8192</m:MaxEnvelopeSize>"));
    ASSERT_TRUE(r.faulted) << r.out.size();
    EXPECT_EQ("s:Receiver", r.fault.code);
    EXPECT_EQ("Response message exceeded maximum limit of 8192", r.fault.reason);
    EXPECT_EQ("", r.out);
}

TEST_F(WSManResourceOperationTest, RequestsThatCannotBeReadAreInvalidParameters)
{
    // No WS-Management headers at all, and a reference selector whose
    // reference names no ResourceURI.
    const std::string noHeaders =
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"><s:Header><a:Action>" +
        GET + "</a:Action><a:MessageID>uuid:7</a:MessageID></s:Header><s:Body/></s:Envelope>";
    const std::string noUri = request(
        GET, THING_URI,
        thingSelectors("a") + sel("Ref", "<a:EndpointReference><a:Address>http://far</a:Address>"
                                         "<a:ReferenceParameters><m:SelectorSet>" +
                                             sel("K", "v") +
                                             "</m:SelectorSet></a:ReferenceParameters></a:EndpointReference>"));
    for (const std::string& xml : {noHeaders, noUri}) {
        for (int op = 0; op < 2; ++op) {
            const Outcome r = op == 0 ? run<GetInstanceOperation>(xml) : run<DeleteInstanceOperation>(xml);
            ASSERT_TRUE(r.faulted) << xml;
            EXPECT_FALSE(r.constructed);
            EXPECT_EQ("s:Sender", r.fault.code);
            EXPECT_EQ("wsman:InvalidParameter", r.fault.subcode);
            EXPECT_NE("", r.fault.reason);
        }
    }
    EXPECT_TRUE(w.alpha.callLog().empty());
}

TEST_F(WSManResourceOperationTest, DeleteAndUnsubscribe)
{
    for (const std::string& action : {DELETE, UNSUBSCRIBE}) {
        w.reset();
        WXNSmrPtr<DeleteInstanceOperation> op;
        const Outcome r = run<DeleteInstanceOperation>(request(action, THING_URI, thingSelectors("a")), &op);
        ASSERT_FALSE(r.faulted) << r.fault.printed;
        expectOwnPrefixes(r.out, action);
        EXPECT_NE(std::string::npos, r.out.find("<s:Body/>")) << r.out;
        EXPECT_EQ(std::vector<std::string>{"deleteInstance a"}, w.alpha.callLog());
        EXPECT_EQ(1u, op->getInstanceName()->getNumberOfKeyProperties());
    }
}

TEST_F(WSManResourceOperationTest, DeleteFaults)
{
    struct Case {
        const char* what;
        std::string xml;
        int providerCode;
        const char* subcode;
        const char* reason;
    } cases[] = {
        {"no slash", request(DELETE, "Oh_Thing", thingSelectors("a")), 0, "wsman:InvalidParameter", ""},
        {"unsubscribe without selectors", request(UNSUBSCRIBE, THING_URI, ""), 0, "wsman:InvalidSelectors",
         "The request names no key selector of the class Oh_Thing"},
        {"a selector given twice",
         request(DELETE, THING_URI, sel("__cimnamespace", ohtest::NS) + sel("Id", "a") + sel("ID", "b")), 0,
         "wsman:InvalidSelectors", "The key 'Id' is given more than once"},
        {"no key selector", request(DELETE, THING_URI, sel("__cimnamespace", ohtest::NS)), 0,
         "wsman:InvalidSelectors", "The request names no key selector of the class Oh_Thing"},
        {"not found", request(DELETE, THING_URI, thingSelectors("a")), 6, "a:DestinationUnreachable",
         "provider failed"},
        {"not supported", request(DELETE, THING_URI, thingSelectors("a")), 7, "a:ActionNotSupported",
         "provider failed"},
        {"failed", request(DELETE, THING_URI, thingSelectors("a")), 1, "wsman:InternalError", "provider failed"},
    };
    for (const Case& c : cases) {
        w.reset();
        if (c.providerCode != 0) {
            w.alpha.mode = ohtest::TestProvider::THROW_WEXA;
            w.alpha.failCode = c.providerCode;
        }
        const Outcome r = run<DeleteInstanceOperation>(c.xml);
        ASSERT_TRUE(r.faulted) << c.what << ": " << r.out;
        // The server's own failure is the receiver's.
        EXPECT_EQ(c.providerCode == 1 ? "s:Receiver" : "s:Sender", r.fault.code) << c.what;
        EXPECT_EQ(c.subcode, r.fault.subcode) << c.what;
        EXPECT_EQ(c.reason, r.fault.reason) << c.what;
        EXPECT_EQ(c.providerCode != 0, !w.alpha.callLog().empty()) << c.what;
    }
}

TEST_F(WSManResourceOperationTest, EmbeddedInstanceAgainstClassMetadata)
{
    WXNSmrPtr<IWexaRepository> repo = w.manager->getRepository();
    const std::string ns = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/Wsm_Typed";
    WXNSmrPtr<SOAPElement> carrier = parse(envelope("", "<Holder xmlns:t=\"" + ns +
                                                            "\"><t:Id>i&amp;1</t:Id><t:Flags>true</t:Flags>"
                                                            "<t:Unknown>u</t:Unknown><t:Flags>no</t:Flags>"
                                                            "<t:Count>12x</t:Count><t:Note>n</t:Note></Holder>"))
                                         .message->getEnvelope()
                                         ->getBody()
                                         ->findChildByLocalName("Holder");
    ASSERT_FALSE(carrier.IsNull());
    WXNSmrPtr<IWexaObject> object = WSManUtil::extractEmbeddedInstance(ohtest::NS, repo, carrier);
    ASSERT_FALSE(object.IsNull());
    EXPECT_EQ("Wsm_Typed", ohtest::text(object->getClassName()));
    std::string seen;
    for (size_t i = 0; i < object->getNumberOfProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i);
        seen += ohtest::text(p->getName()) + "=";
        WXNSmrPtr<IWexaValue> v = p->getValue();
        if (v.IsNull())
            seen += "null";
        else if (v->getType()->isArray())
            seen += "[" + std::to_string(v->getArray()->entries()) + "]";
        else
            seen += ohtest::text(v->toString());
        seen += ";";
    }
    // The run of Flags (not broken by an unknown element) is one array;
    // text that cannot be read is a null value; a string keeps the text
    // the parser read.
    EXPECT_EQ("Id=i&1;Flags=[2];Count=null;Note=n;", seen);

    EXPECT_TRUE(WSManUtil::extractEmbeddedInstance(ohtest::NS, repo, SOAPElement::makeElement("E", "", "")).IsNull());
    EXPECT_ANY_THROW(WSManUtil::extractEmbeddedInstance("no/such", repo, carrier));
}
