// Enumerate, Pull and Release against the real operation handler and its
// pulled-enumeration sessions over the handler tests' providers, and the
// EnumerationContext text they hand around. Requests bind prefixes of
// their own ("a", "m", "n"), which replies reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>
#include <chrono>
#include <thread>

#include "CWexaObject.h"
#include "CWexaValue.h"
#include "CloseEnumerationOperation.h"
#include "KeptEnumerations.h"
#include "HTTPTestStreams.h"
#include "IWexaProperty.h"
#include "OhSingleResultSupport.h"
#include "OpenAssociatorInstancePathsOperation.h"
#include "OpenAssociatorInstancesOperation.h"
#include "OpenEnumerateInstancePathsOperation.h"
#include "OpenEnumerateInstancesOperation.h"
#include "OpenReferenceInstancePathsOperation.h"
#include "OpenReferenceInstancesOperation.h"
#include "PortInfo.h"
#include "PullInstancePathsOperation.h"
#include "PullInstancesWithPathOperation.h"
#include "PullReplyStream.h"
#include "WSManTestSupport.h"
#include "WSManWorldContext.h"
#include "WXNNetException.h"
#include "WxnObjectTestSupport.h"

using namespace wsmantest;

namespace {

const std::string THING_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/Oh_Thing";
const std::string TYPED_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/Wsm_Typed";
const std::string ENUMERATE = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate";
const std::string PULL = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull";
const std::string RELEASE = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Release";
const std::string SELECTOR_DIALECT = "http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter";
const std::string ASSOCIATION_DIALECT = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter";
const std::string DETAIL = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/";

wsmtest::WorldContext& context() { return wsmtest::worldContext(); }

// Wsm_Typed (Id string, Count uint32, Flags boolean[], Note string) beside
// the world's classes, for the selector type checks.
void typedClass()
{
    static bool loaded = [] {
        char pattern[] = "/tmp/wsm_enum_XXXXXX";
        const std::string dir = mkdtemp(pattern);
        const std::string file = "wsm_enum_prg.xml";
        {
            std::ofstream out(dir + "/" + file);
            out << "<WexaProvider><Name Value=\"WsmEnumMeta\"/><NAMESPACE Value=\"" << ohtest::NS << "\"/>"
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

std::string request(const std::string& action, const std::string& uri, const std::string& body,
                    const std::string& headers = "")
{
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:m=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\""
           " xmlns:b=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\""
           " xmlns:n=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"><s:Header>"
           "<a:To>http://wsmhost/wsman</a:To><a:Action>" +
           action + "</a:Action><a:MessageID>uuid:7</a:MessageID>" +
           (uri.empty() ? "" : "<m:ResourceURI>" + uri + "</m:ResourceURI>") +
           "<m:SelectorSet><m:Selector Name=\"__cimnamespace\">" + ohtest::NS + "</m:Selector></m:SelectorSet>" +
           headers + "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

std::string sel(const std::string& name, const std::string& value)
{
    return "<m:Selector Name=\"" + name + "\">" + value + "</m:Selector>";
}

// An Enumerate of Oh_Thing (or uri) with the Enumerate body's inner XML.
std::string enumerate(const std::string& inner, const std::string& uri = THING_URI, const std::string& headers = "")
{
    return request(ENUMERATE, uri, "<n:Enumerate>" + inner + "</n:Enumerate>", headers);
}

std::string mode(const std::string& m)
{
    return "<m:EnumerationMode>" + m + "</m:EnumerationMode>";
}

std::string selectorFilter(const std::string& selectors)
{
    return "<m:Filter Dialect=\"" + SELECTOR_DIALECT + "\"><m:SelectorSet>" + selectors + "</m:SelectorSet></m:Filter>";
}

std::string pull(const std::string& context, const std::string& maxElements = "", const std::string& headers = "")
{
    return request(PULL, THING_URI,
                   "<n:Pull><n:EnumerationContext>" + context + "</n:EnumerationContext>" +
                       (maxElements.empty() ? "" : "<n:MaxElements>" + maxElements + "</n:MaxElements>") +
                       "</n:Pull>",
                   headers);
}

std::string release(const std::string& context)
{
    return request(RELEASE, THING_URI,
                   "<n:Release><n:EnumerationContext>" + context + "</n:EnumerationContext></n:Release>");
}

struct Outcome {
    std::string out;  // what was written to the HTTP stream
    int status = 0;   // the operation's stored status
    bool faulted = false;
    FaultView fault;
    bool constructed = false;
    bool streamBad = false;
};

typedef std::function<WexaOperationBase*(WXNSmrPtr<SOAPMessage>&)> Factory;

template <class Op>
Factory openOp(WXNuint32 timeout = 300, const char* user = "tester")
{
    return [timeout, user](WXNSmrPtr<SOAPMessage>& m) {
        return new Op(&context(), m, pulledtest::user(user), timeout);
    };
}

template <class Op>
Factory simpleOp(const char* user = "tester")
{
    return [user](WXNSmrPtr<SOAPMessage>& m) { return new Op(&context(), m, pulledtest::user(user)); };
}

Outcome run(const Factory& make, const std::string& xml, WXNSmrPtr<WexaOperationBase>* keep = nullptr)
{
    Outcome r;
    Parsed parsed = parse(xml);
    WXNSmrPtr<WexaOperationBase> base;
    try {
        base = WXNSmrPtr<WexaOperationBase>(make(parsed.message));
    } catch (const SOAPException& e) {
        r.faulted = true;
        r.fault = view(e);
        return r;
    }
    r.constructed = true;
    wxnhttptest::MemoryOStream out;
    ohtest::bounded([&] {
        try {
            base->process(out, base);
        } catch (const SOAPException& e) {
            r.faulted = true;
            r.fault = view(e);
        }
    });
    r.streamBad = out.bad();
    out.clear();
    out.flush();
    r.out = out.text();
    r.status = base->getErrorCode();
    if (keep != nullptr)
        *keep = base;
    return r;
}

// The text of the reply's first element of that qualified name; "<none>".
std::string elementText(const std::string& reply, const std::string& qname)
{
    const std::string::size_type empty = reply.find("<" + qname + "/>");
    const std::string::size_type start = reply.find("<" + qname + ">");
    if (start == std::string::npos)
        return empty == std::string::npos ? "<none>" : "";
    if (empty != std::string::npos && empty < start)
        return "";
    const std::string::size_type from = start + qname.size() + 2;
    return reply.substr(from, reply.find("</" + qname + ">", from) - from);
}

// The reply's whole SOAP body, from "<s:Body" to its end.
std::string body(const std::string& reply)
{
    const std::string::size_type start = reply.find("<s:Body");
    const std::string::size_type end = reply.find("</s:Body>");
    if (start == std::string::npos)
        return "<no body>";
    if (reply.compare(start, 9, "<s:Body/>") == 0)
        return "<s:Body/>";
    if (end == std::string::npos)
        return reply.substr(start);
    return reply.substr(start, end + 9 - start);
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Well-formed with every prefix declared, in the client's own prefixes.
void expectWellFormed(const std::string& reply)
{
    qumo::ws::SOAPParserChain chain;
    chain.parse(reply);
    EXPECT_EQ(0, chain.getErrorCount()) << reply;
    EXPECT_EQ(std::string::npos, reply.find("wsen:")) << reply;
    EXPECT_EQ(std::string::npos, reply.find("wsman:")) << reply;
}

// The server context of an encoded context: GUID text of 36 characters.
std::string serverContext(const std::string& encoded)
{
    return ohtest::text(WSManUtil::EnumContext(encoded.c_str()).getOpHandlerContext());
}

// An object whose second property fails with a network error, the one
// failure the item writers pass on.
class BrokenObject : public CWexaObject {
public:
    BrokenObject(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >& properties)
        : CWexaObject(ohtest::NS, "Oh_Thing", "", properties)
    {
    }
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t position, bool includeBaseclass) override
    {
        if (position == 1)
            throw WXNNetException("peer gone", 5);
        return CWexaObject::getPropertyAt(position, includeBaseclass);
    }
};

// A Pull whose batch is handed in by the test instead of the handler.
class ScriptedPull : public PullInstancesWithPathOperation {
public:
    ScriptedPull(WXNSmrPtr<SOAPMessage>& m, std::vector<WXNSmrPtr<IWexaObject> > batch)
        : PullInstancesWithPathOperation(&context(), m, pulledtest::user("tester")), _batch(std::move(batch))
    {
    }
    void process(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<WexaOperationBase>&) override
    {
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > writer = getResponse();
        allowComplete();
        for (const WXNSmrPtr<IWexaObject>& o : _batch)
            writer->add(o, false);
        writer->Close();
        writeResponse(ostr);
    }

private:
    std::vector<WXNSmrPtr<IWexaObject> > _batch;
};

WXNSmrPtr<IWexaObject> thing(const std::string& id)
{
    return ohtest::instance("Oh_Thing", id, {textProperty("Name", ("n-" + id).c_str(), false)});
}

class WSManEnumerationOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ohtest::world().failure, "");
        _log.reset(new ohtest::ServerLog());
        ohtest::world().reset();
        typedClass();
    }
    void TearDown() override { EXPECT_TRUE(ohtest::settled(ohtest::world())); }

    // Enumerates five things and returns the EnumerationContext.
    std::string openFive(const std::string& inner = "", const char* user = "tester")
    {
        for (const char* id : {"a", "b", "c", "d", "e"})
            w.alpha.instances.push_back(thing(id));
        const Outcome r = run(openOp<OpenEnumerateInstancesOperation>(300, user), enumerate(inner));
        EXPECT_FALSE(r.faulted) << r.fault.printed;
        return elementText(r.out, "n:EnumerationContext");
    }

    ohtest::World& w = ohtest::world();
    std::unique_ptr<ohtest::ServerLog> _log;
};

}  // namespace

// The kept contexts are bounded: beyond the limit the oldest goes, and only
// its opener takes one; items beyond the item limit are given up, and the
// context that held them is known as lost when it comes back.
TEST(WSManKeptEnumerations, BoundedInContextsAndItemsAndTakenByTheOpenerAlone)
{
    typedef KeptEnumerations K;
    const K::Token tester = pulledtest::user("tester");
    const auto name = [](const char* stem, std::size_t i) { return WXNString((stem + std::to_string(i)).c_str()); };
    const auto ended = [] {
        K::Kept kept;
        kept.ended = true;
        return kept;
    };
    K::Kept taken;
    for (std::size_t i = 0; i <= K::LIMIT; ++i)
        K::keep(name("bound-", i), tester, 0, ended());
    EXPECT_EQ(K::NOTHING, K::take(name("bound-", 0), tester, taken)) << "the oldest is pushed out";
    EXPECT_EQ(K::NOTHING, K::take(name("bound-", 1), pulledtest::user("intruder"), taken));
    EXPECT_EQ(K::TAKEN, K::take(name("bound-", 1), pulledtest::user("tester"), taken)) << "another token of the opener";
    EXPECT_TRUE(taken.ended);
    EXPECT_EQ(K::NOTHING, K::take(name("bound-", 1), tester, taken)) << "taken once";
    EXPECT_EQ(K::TAKEN, K::take(name("bound-", K::LIMIT), tester, taken));
    for (std::size_t i = 2; i < K::LIMIT; ++i)
        EXPECT_EQ(K::TAKEN, K::take(name("bound-", i), tester, taken)) << i;

    // Items in their order; past the item limit the oldest items go.
    const auto names = [](std::size_t n) {
        K::Kept kept;
        for (std::size_t i = 0; i < n; ++i)
            kept.names.push_back(ohtest::path("Oh_Thing", std::to_string(i)));
        kept.count = static_cast<int64_t>(n);
        return kept;
    };
    K::keep("first", tester, 0, names(K::ITEM_LIMIT / 2));
    K::keep("second", tester, 0, names(K::ITEM_LIMIT / 2));
    K::keep("third", tester, 0, names(3));
    K::keep("too many", tester, 0, names(K::ITEM_LIMIT + 1));
    EXPECT_EQ(K::LOST, K::take("first", tester, taken));
    EXPECT_EQ(0u, taken.items());
    EXPECT_EQ(K::NOTHING, K::take("first", tester, taken)) << "told once";
    ASSERT_EQ(K::TAKEN, K::take("second", tester, taken));
    ASSERT_EQ(K::ITEM_LIMIT / 2, taken.names.size());
    EXPECT_EQ("0", ohtest::idOf(taken.names.front()));
    EXPECT_EQ(std::to_string(K::ITEM_LIMIT / 2 - 1), ohtest::idOf(taken.names.back()));
    ASSERT_EQ(K::TAKEN, K::take("third", tester, taken));
    EXPECT_EQ(3u, taken.names.size());
    EXPECT_EQ(3, taken.count);
    EXPECT_FALSE(taken.ended);
    EXPECT_EQ(K::LOST, K::take("too many", tester, taken));
}

TEST(WSManEnumContext, EncodeAndDecode)
{
    typedef WSManUtil::EnumContext C;
    EXPECT_EQ("I_G_EPROnly_0_", ohtest::text(C("G", true, WSManUtil::PULL_ONLY_PATH_RSP, "").encode()));
    EXPECT_EQ("O_G_ObjAndEPR_60_/a_b",
              ohtest::text(C("G", false, WSManUtil::PULL_WITH_PATH_RSP, "/a_b").lasting(60).encode()));
    EXPECT_EQ("O_G_None_0_", ohtest::text(C("G", false, WSManUtil::ENUMERATE_RSP, "").encode()));
    EXPECT_EQ("O_G_None_4294967295_", ohtest::text(C("G", false, WSManUtil::PULL_RSP, "").lasting(4294967295u).encode()));
    EXPECT_EQ("Q_G_ObjAndEPR_0_", ohtest::text(C("G", false, WSManUtil::PULL_WITH_PATH_RSP, "").asQuery().encode()));

    struct Case {
        const char* text;
        bool names;
        const char* server;
        WSManUtil::RESPONSE_TYPE type;
        const char* xpath;
        const char* reencoded;
        bool query = false;  // the objects of a query's enumeration
        WXNuint32 seconds = 0;
    } cases[] = {
        {"Q_X_EPROnly_", false, "X", WSManUtil::PULL_ONLY_PATH_RSP, "", "Q_X_EPROnly_0_", true},
        {"q_X_None_", false, "X", WSManUtil::PULL_RSP, "", "O_X_None_0_"},
        {"O_X_ObjAndEPR_", false, "X", WSManUtil::PULL_WITH_PATH_RSP, "", "O_X_ObjAndEPR_0_"},
        {"O_X_EPROnly_", false, "X", WSManUtil::PULL_ONLY_PATH_RSP, "", "O_X_EPROnly_0_"},
        {"X_X_XXXX_", false, "X", WSManUtil::PULL_RSP, "", "O_X_None_0_"},
        // A text of no time-out: what follows the form is the XPath.
        {"O_X_None_/p_q/r_", false, "X", WSManUtil::PULL_RSP, "/p_q/r_", "O_X_None_0_/p_q/r_"},
        {"O_X_None_60_/p_q/r_", false, "X", WSManUtil::PULL_RSP, "/p_q/r_", "O_X_None_60_/p_q/r_", false, 60},
        {"O_X_None_60", false, "X", WSManUtil::PULL_RSP, "", "O_X_None_60_", false, 60},
        {"O_X_None_4294967296_a", false, "X", WSManUtil::PULL_RSP, "4294967296_a", "O_X_None_0_4294967296_a"},
        {"O_X_None_+6_a", false, "X", WSManUtil::PULL_RSP, "+6_a", "O_X_None_0_+6_a"},
        {"", false, "", WSManUtil::PULL_RSP, "", "O__None_0_"},
        {"I", true, "I", WSManUtil::PULL_RSP, "", "I_I_None_0_"},
        {"I_", true, "", WSManUtil::PULL_RSP, "", "I__None_0_"},
        {"O_EPROnly", false, "EPROnly", WSManUtil::PULL_ONLY_PATH_RSP, "", "O_EPROnly_EPROnly_0_"},
        {"O_X_EPROnly", false, "X", WSManUtil::PULL_ONLY_PATH_RSP, "", "O_X_EPROnly_0_"},
        {"i_X_eproNLY_", false, "X", WSManUtil::PULL_RSP, "", "O_X_None_0_"},
    };
    for (const Case& c : cases) {
        const C decoded(c.text);
        EXPECT_EQ(c.names, decoded.getInstanceNameOrObject()) << c.text;
        EXPECT_EQ(c.query, decoded.isQuery()) << c.text;
        EXPECT_EQ(c.server, ohtest::text(decoded.getOpHandlerContext())) << c.text;
        EXPECT_EQ(c.type, decoded.getRespType()) << c.text;
        EXPECT_EQ(c.xpath, ohtest::text(decoded._xpathExp)) << c.text;
        EXPECT_EQ(c.seconds, decoded.getSeconds()) << c.text;
        EXPECT_EQ(c.reencoded, ohtest::text(decoded.encode())) << c.text;
    }
    EXPECT_EQ("EnumerateResponse", WSManUtil::getResponseStr(WSManUtil::ENUMERATE_RSP));
    for (WSManUtil::RESPONSE_TYPE t :
         {WSManUtil::PULL_RSP, WSManUtil::PULL_WITH_PATH_RSP, WSManUtil::PULL_ONLY_PATH_RSP}) {
        EXPECT_EQ("PullResponse", WSManUtil::getResponseStr(t));
        EXPECT_EQ(t == WSManUtil::PULL_RSP, WSManUtil::isPullRsp(t));
    }
}

TEST_F(WSManEnumerationOperationTest, EnumerateThenPullInBatchesUntilEndOfSequence)
{
    for (const char* id : {"a", "b", "c", "d", "e"})
        w.alpha.instances.push_back(thing(id));
    WXNSmrPtr<WexaOperationBase> kept;
    const Outcome opened = run(openOp<OpenEnumerateInstancesOperation>(77), enumerate(""), &kept);
    ASSERT_FALSE(opened.faulted) << opened.fault.printed;
    expectWellFormed(opened.out);
    // Only the context, in the request's own WS-Enumeration prefix.
    EXPECT_NE(std::string::npos, opened.out.find("<s:Body><n:EnumerateResponse><n:EnumerationContext>O_"))
        << opened.out;
    EXPECT_NE(std::string::npos, opened.out.find("_None_77_</n:EnumerationContext></n:EnumerateResponse></s:Body>"));
    const std::string ctx = elementText(opened.out, "n:EnumerationContext");
    EXPECT_EQ(36u, serverContext(ctx).size()) << ctx;
    EXPECT_EQ(77u, dynamic_cast<OpenEnumerateInstancesOperation&>(*kept).getOperationTimeout());

    const std::vector<std::pair<size_t, bool> > batches = {{2, false}, {2, false}, {1, true}};
    std::vector<std::string> seen;
    for (const auto& batch : batches) {
        const Outcome r = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx, "2"));
        ASSERT_FALSE(r.faulted) << r.fault.printed;
        expectWellFormed(r.out);
        EXPECT_NE(std::string::npos, r.out.find("<a:Action>" + PULL + "Response</a:Action>"));
        EXPECT_EQ(batch.first, count(r.out, "<i:Oh_Thing ")) << r.out;
        EXPECT_EQ(batch.second ? "" : ctx, elementText(r.out, "n:EnumerationContext"));
        EXPECT_EQ(batch.second ? "" : "<none>", elementText(r.out, "n:EndOfSequence")) << r.out;
        for (std::string::size_type at = r.out.find("<i:Id>"); at != std::string::npos;
             at = r.out.find("<i:Id>", at + 1))
            seen.push_back(r.out.substr(at + 6, 1));
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e"}), seen);

    const Outcome after = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx, "2"));
    ASSERT_TRUE(after.faulted);
    EXPECT_EQ("s:Receiver", after.fault.code);
    EXPECT_EQ("wsen:InvalidEnumerationContext", after.fault.subcode);
    EXPECT_EQ("Context Not Found : " + serverContext(ctx), after.fault.reason);
    EXPECT_EQ("", after.out);
}

// A class with no instances: the handler ends the enumeration at its open,
// yet the Enumerate reply hands the context out; the one Pull of it answers
// the end, for the opener only, and after that the context is gone.
TEST_F(WSManEnumerationOperationTest, AnEnumerationOfNothingEndsAtItsPull)
{
    const struct Case {
        const char* what;
        Factory open;
        Factory pullAs;        // as the opener
        Factory pullAsOther;   // as someone else
    } cases[] = {
        {"", openOp<OpenEnumerateInstancesOperation>(), simpleOp<PullInstancesWithPathOperation>(),
         simpleOp<PullInstancesWithPathOperation>("intruder")},
        {"EnumerateObjectAndEPR", openOp<OpenEnumerateInstancesOperation>(),
         simpleOp<PullInstancesWithPathOperation>(), simpleOp<PullInstancesWithPathOperation>("intruder")},
        {"EnumerateEPR", openOp<OpenEnumerateInstancePathsOperation>(), simpleOp<PullInstancePathsOperation>(),
         simpleOp<PullInstancePathsOperation>("intruder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode '") + c.what + "'");
        w.alpha.instances.clear();
        const Outcome opened = run(c.open, enumerate(*c.what != 0 ? mode(c.what) : ""));
        ASSERT_FALSE(opened.faulted) << opened.fault.printed;
        expectWellFormed(opened.out);
        const std::string ctx = elementText(opened.out, "n:EnumerationContext");
        EXPECT_EQ(36u, serverContext(ctx).size()) << ctx;
        EXPECT_EQ("<s:Body><n:EnumerateResponse><n:EnumerationContext>" + ctx +
                      "</n:EnumerationContext></n:EnumerateResponse></s:Body>",
                  body(opened.out));

        const Outcome other = run(c.pullAsOther, pull(ctx));
        ASSERT_TRUE(other.faulted);
        EXPECT_EQ("wsen:InvalidEnumerationContext", other.fault.subcode);
        EXPECT_EQ("Context Not Found : " + serverContext(ctx), other.fault.reason);

        const Outcome ended = run(c.pullAs, pull(ctx));
        ASSERT_FALSE(ended.faulted) << ended.fault.printed;
        expectWellFormed(ended.out);
        EXPECT_NE(std::string::npos, ended.out.find("<a:Action>" + PULL + "Response</a:Action>")) << ended.out;
        EXPECT_EQ("<s:Body><n:PullResponse><n:EnumerationContext></n:EnumerationContext><n:Items/>"
                  "<n:EndOfSequence/></n:PullResponse></s:Body>",
                  body(ended.out));

        const Outcome again = run(c.pullAs, pull(ctx));
        ASSERT_TRUE(again.faulted);
        EXPECT_EQ("s:Receiver", again.fault.code);
        EXPECT_EQ("wsen:InvalidEnumerationContext", again.fault.subcode);
        EXPECT_EQ("Context Not Found : " + serverContext(ctx), again.fault.reason);
        EXPECT_EQ("", again.out);
    }

    // Released instead of pulled, it is gone as well.
    const Outcome opened = run(openOp<OpenEnumerateInstancesOperation>(), enumerate(""));
    ASSERT_FALSE(opened.faulted) << opened.fault.printed;
    const std::string ctx = elementText(opened.out, "n:EnumerationContext");
    const Outcome released = run(simpleOp<CloseEnumerationOperation>(), release(ctx));
    ASSERT_FALSE(released.faulted) << released.fault.printed;
    EXPECT_EQ("<s:Body/>", body(released.out));
    const Outcome after = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx));
    ASSERT_TRUE(after.faulted);
    EXPECT_EQ("Context Not Found : " + serverContext(ctx), after.fault.reason);
}

TEST_F(WSManEnumerationOperationTest, EnumerationModesChooseTheItems)
{
    struct Case {
        const char* what;
        std::string inner;
        bool pathsOpen;  // OpenEnumerateInstancePathsOperation serves it
        const char* word;
        size_t objects, items, eprs;  // in the Pull of all
        size_t first = 0;             // objects in the answer of an optimized enumeration
    } cases[] = {
        {"no mode", "", false, "_None_", 2, 0, 0},
        {"objects and EPRs", mode("EnumerateObjectAndEPR"), false, "_ObjAndEPR_", 2, 2, 2},
        {"EPRs", mode("EnumerateEPR"), true, "_EPROnly_", 0, 0, 2},
        {"EPRs with a selector filter", mode("EnumerateEPR") + selectorFilter(""), false, "_EPROnly_", 0, 0, 2},
        // The first MaxElements with the answer, the rest with the Pull.
        {"optimized with MaxElements", "<m:OptimizeEnumeration/><m:MaxElements>1</m:MaxElements>", false, "_None_",
         1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        w.reset();
        w.alpha.instances = {thing("a"), thing("b")};
        const Outcome opened = c.pathsOpen ? run(openOp<OpenEnumerateInstancePathsOperation>(), enumerate(c.inner))
                                           : run(openOp<OpenEnumerateInstancesOperation>(), enumerate(c.inner));
        ASSERT_FALSE(opened.faulted) << c.what << opened.fault.printed;
        EXPECT_EQ(c.first != 0, opened.out.find("<m:Items>") != std::string::npos) << c.what << opened.out;
        EXPECT_EQ(c.first, count(opened.out, "<i:Oh_Thing ")) << c.what << opened.out;
        const std::string ctx = elementText(opened.out, "n:EnumerationContext");
        EXPECT_EQ(c.pathsOpen ? "I_" : "O_", ctx.substr(0, 2)) << c.what;
        // The form, then the context's time-out.
        EXPECT_EQ(std::string(c.word) + "300_", ctx.substr(38)) << c.what;

        const Outcome pulled = c.pathsOpen ? run(simpleOp<PullInstancePathsOperation>(), pull(ctx))
                                           : run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx));
        ASSERT_FALSE(pulled.faulted) << c.what << pulled.fault.printed;
        expectWellFormed(pulled.out);
        EXPECT_EQ(c.objects, count(pulled.out, "<i:Oh_Thing ")) << c.what << pulled.out;
        EXPECT_EQ(c.items, count(pulled.out, "<m:Item>")) << c.what;
        EXPECT_EQ(c.eprs, count(pulled.out, "<a:EndpointReference>")) << c.what;
        EXPECT_EQ("", elementText(pulled.out, "n:EndOfSequence")) << c.what;
        if (c.eprs != 0) {
            EXPECT_NE(std::string::npos, pulled.out.find("<m:Selector Name=\"Id\">b</m:Selector>")) << c.what;
        }
    }
}

// Replies of many runs, each item written directly: the whole document,
// item by item, in every item form, and the answer of an optimized
// enumeration with the Pull of the rest.
TEST_F(WSManEnumerationOperationTest, LongRepliesArriveWhole)
{
    const size_t N = 1500;
    std::vector<std::string> ids;
    for (size_t i = 0; i < N; ++i)
        ids.push_back("t" + std::to_string(i) + "-" + std::string(120, static_cast<char>('a' + i % 26)) + "&<>\"");
    const auto text = [&](size_t i) { return ids[i].substr(0, ids[i].size() - 4) + "&amp;&lt;&gt;\""; };
    const auto object = [&](size_t i) {
        return "<i:Oh_Thing xmlns:i=\"" + THING_URI + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
               "<i:Id>" + text(i) + "</i:Id><i:Name>n-" + text(i) + "</i:Name></i:Oh_Thing>";
    };
    const auto epr = [&](size_t i) {
        return "<a:EndpointReference><a:Address>http://wsmhost/wsman</a:Address><a:ReferenceParameters>"
               "<m:ResourceURI>" + THING_URI + "</m:ResourceURI><m:SelectorSet>"
               "<m:Selector Name=\"__cimnamespace\">root/oh</m:Selector><m:Selector Name=\"Id\">" + text(i) +
               "</m:Selector></m:SelectorSet></a:ReferenceParameters></a:EndpointReference>";
    };
    const auto objects = [&](size_t from, size_t to) {
        std::string all;
        for (size_t i = from; i < to; ++i)
            all += object(i);
        return all;
    };
    std::string objectsAndEprs;
    for (size_t i = 0; i < N; ++i)
        objectsAndEprs += "<m:Item>" + object(i) + epr(i) + "</m:Item>";
    // The reply around its body, with its own message identifier.
    const auto whole = [](const std::string& reply, const std::string& action, const std::string& body,
                          const char* end = "") {
        return "<s:Envelope xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
               "xmlns:m=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\" "
               "xmlns:n=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\" "
               "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xml:lang=\"en-US\"><s:Header><a:Action>" +
               action + "</a:Action><a:RelatesTo>uuid:7</a:RelatesTo><a:MessageID>" +
               elementText(reply, "a:MessageID") + "</a:MessageID></s:Header>" + body + "</s:Envelope>" + end;
    };
    const std::string ended = "<n:EnumerationContext></n:EnumerationContext>";
    const struct Case {
        const char* what;
        std::string inner;
        size_t first;  // items in the answer of the Enumerate
        std::string enumerated, pulled;
    } cases[] = {
        {"no mode", "", 0, "", objects(0, N)},
        {"objects and EPRs", mode("EnumerateObjectAndEPR"), 0, "", objectsAndEprs},
        {"optimized", "<m:OptimizeEnumeration/><m:MaxElements>700</m:MaxElements>", 700, objects(0, 700),
         objects(700, N)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.reset();
        w.alpha.instances.clear();
        for (const std::string& id : ids)
            w.alpha.instances.push_back(thing(id));
        const Outcome opened = run(openOp<OpenEnumerateInstancesOperation>(), enumerate(c.inner));
        ASSERT_FALSE(opened.faulted) << opened.fault.printed;
        const std::string ctx = elementText(opened.out, "n:EnumerationContext");
        EXPECT_EQ(36u, serverContext(ctx).size()) << ctx;
        const std::string open = "<n:EnumerationContext>" + ctx + "</n:EnumerationContext>";
        EXPECT_EQ(whole(opened.out, ENUMERATE + "Response",
                        "<s:Body><n:EnumerateResponse>" + open +
                            (c.first == 0 ? "" : "<m:Items>" + c.enumerated + "</m:Items>") +
                            "</n:EnumerateResponse></s:Body>",
                        c.first == 0 ? "\r\n" : ""),
                  opened.out);
        const Outcome pulled = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx));
        ASSERT_FALSE(pulled.faulted) << pulled.fault.printed;
        EXPECT_GT(pulled.out.size(), PullReplyStream::HELD_BYTES);
        EXPECT_EQ(whole(pulled.out, PULL + "Response",
                        "<s:Body><n:PullResponse>" + ended + "<n:Items>" + c.pulled +
                            "</n:Items><n:EndOfSequence/></n:PullResponse></s:Body>"),
                  pulled.out);
    }
}

TEST_F(WSManEnumerationOperationTest, PullCounts)
{
    struct Case {
        const char* maxElements;
        WXNuint32 count;
    } cases[] = {
        {"", 4294967295u},  {"3", 3}, {"+3", 3}, {"4294967295", 4294967295u}, {"4294967296", 4294967295u},
        {"9223372036854775807", 4294967295u},
        // Past what a count holds: all there is, as a smaller large one asks.
        {"9223372036854775808", 4294967295u}, {"99999999999999999999", 4294967295u},
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(pull("O_G_None_", c.maxElements));
        PullInstancesWithPathOperation op(&context(), parsed.message, ohtest::token());
        EXPECT_EQ(c.count, op.getMaxObjectCount()) << c.maxElements;
        EXPECT_EQ("G", ohtest::text(op.getEnumerationContext()));
    }
    // Without a WS-Enumeration part nothing is asked for, and the empty
    // context names no enumeration.
    Parsed bare = parse(request(PULL, THING_URI, ""));
    PullInstancesWithPathOperation op(&context(), bare.message, ohtest::token());
    EXPECT_EQ(0u, op.getMaxObjectCount());
    const Outcome r = run(simpleOp<PullInstancesWithPathOperation>(), request(PULL, THING_URI, ""));
    EXPECT_EQ("wsen:InvalidEnumerationContext", r.fault.subcode);

    // A MaxElements that is no positive count is refused before any item
    // is taken, and the enumeration stays open.
    const std::string ctx = openFive();
    for (const char* refused : {"0", "-3", "3abc", "-99999999999999999999"}) {
        const FaultView none = faultOf(pull(ctx, refused));
        EXPECT_EQ("wsman:InvalidOptions", none.subcode) << refused;
        EXPECT_EQ(std::string("Element 'MaxElements' cannot take \"") + refused +
                      "\": it takes a whole number of 1 or more.",
                  none.reason);
    }
    const Outcome all = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx, "99999999999999999999"));
    ASSERT_FALSE(all.faulted) << all.fault.printed;
    EXPECT_EQ(5u, count(all.out, "<i:Oh_Thing ")) << all.out;
    EXPECT_NE(std::string::npos, all.out.find("<n:EndOfSequence/>")) << all.out;
}

namespace {

// A thing whose Name is long enough that three fill an envelope of 8192.
WXNSmrPtr<IWexaObject> longThing(const std::string& id, size_t length = 2500)
{
    return ohtest::instance("Oh_Thing", id, {textProperty("Name", std::string(length, 'x').c_str(), false)});
}

const std::string LIMIT = "<m:MaxEnvelopeSize s:mustUnderstand=\"true\">8192</m:MaxEnvelopeSize>";

// The Ids of a reply's items: the objects' own, or else their EPRs'.
std::string idsIn(const std::string& reply)
{
    std::string ids;
    const std::string object = "<i:Id>";
    const std::string selector = "Name=\"Id\">";
    const std::string& mark = reply.find(object) != std::string::npos ? object : selector;
    for (size_t at = reply.find(mark); at != std::string::npos; at = reply.find(mark, at + 1))
        ids += reply.substr(at + mark.size(), reply.find('<', at + mark.size()) - at - mark.size());
    return ids;
}

size_t envelopeLength(const std::string& reply)
{
    const size_t begin = reply.find("<s:Envelope");
    const size_t end = reply.find("</s:Envelope>");
    return begin == std::string::npos || end == std::string::npos ? 0 : end + 13 - begin;
}

}  // namespace

// Each reply holds what fits the request's MaxEnvelopeSize and says the
// sequence goes on; the next Pull answers the rest first, in its order:
// replies of objects, of objects with EPRs, of EPRs, the last one too (held
// until it is known to hold all), and an optimized Enumerate's.
TEST_F(WSManEnumerationOperationTest, RepliesKeepWithinMaxEnvelopeSizeAndTheRestComesNext)
{
    const struct {
        const char* what;
        std::string inner;
        bool paths;
    } cases[] = {
        {"objects", "", false},
        {"objects with EPRs", mode("EnumerateObjectAndEPR"), false},
        {"EPRs", mode("EnumerateEPR"), true},
        {"optimized", "<m:OptimizeEnumeration/><m:MaxElements>7</m:MaxElements>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.reset();
        for (const char* id : {"a", "b", "c", "d", "e", "f", "g"})
            w.alpha.instances.push_back(longThing(id));
        // EPRs are short: many to a reply.
        if (c.paths) {
            for (int i = 0; i < 60; ++i)
                w.alpha.instances.push_back(longThing("p" + std::to_string(i), 1));
        }
        const Outcome opened = c.paths ? run(openOp<OpenEnumerateInstancePathsOperation>(), enumerate(c.inner, THING_URI, LIMIT))
                                       : run(openOp<OpenEnumerateInstancesOperation>(), enumerate(c.inner, THING_URI, LIMIT));
        ASSERT_FALSE(opened.faulted) << opened.fault.printed;
        EXPECT_LE(envelopeLength(opened.out), 8192u);
        std::string got = c.paths ? "" : idsIn(opened.out);
        size_t replies = got.empty() ? 0 : 1;
        std::string ctx = elementText(opened.out, "n:EnumerationContext");
        Outcome pulled;
        for (int n = 0; n < 20; ++n) {
            pulled = c.paths ? run(simpleOp<PullInstancePathsOperation>(), pull(ctx, "100", LIMIT))
                             : run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx, "100", LIMIT));
            ASSERT_FALSE(pulled.faulted) << pulled.fault.printed;
            expectWellFormed(pulled.out);
            EXPECT_LE(envelopeLength(pulled.out), 8192u) << pulled.out;
            const std::string ids = idsIn(pulled.out);
            EXPECT_FALSE(ids.empty()) << pulled.out;
            got += ids;
            ++replies;
            if (pulled.out.find("<n:EndOfSequence/>") != std::string::npos)
                break;
            ctx = elementText(pulled.out, "n:EnumerationContext");
            ASSERT_NE("", ctx) << pulled.out;
        }
        EXPECT_EQ("", elementText(pulled.out, "n:EnumerationContext")) << "the last reply ends it";
        std::string expected = "abcdefg";
        if (c.paths) {
            for (int i = 0; i < 60; ++i)
                expected += "p" + std::to_string(i);
        }
        EXPECT_EQ(expected, got);
        // Three long things at most to a reply.
        EXPECT_GE(replies, 3u);
    }
}

// A first item that alone does not fit is the EncodingLimit fault, and the
// enumeration keeps it for a Pull with room for it. An optimized Enumerate
// whose first item does not fit is refused and its enumeration closed; a
// query of every class, whose answer cannot be pulled on, is refused when
// its answer does not fit.
TEST_F(WSManEnumerationOperationTest, AnItemTooLongForTheEnvelopeIsRefusedAndKept)
{
    w.alpha.instances = {longThing("a", 9000), longThing("b", 10)};
    const std::string ctx = elementText(run(openOp<OpenEnumerateInstancesOperation>(), enumerate("")).out,
                                        "n:EnumerationContext");
    const Outcome refused = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx, "10", LIMIT));
    ASSERT_TRUE(refused.faulted) << refused.out;
    EXPECT_EQ("", refused.out);
    EXPECT_EQ("s:Sender", refused.fault.code);
    EXPECT_EQ("wsman:EncodingLimit", refused.fault.subcode);
    EXPECT_EQ(0u, refused.fault.reason.find("The next item of the enumeration does not fit within the "
                                             "MaxEnvelopeSize of 8192 octets: with it the reply takes "))
        << refused.fault.reason;
    EXPECT_EQ(DETAIL + "MaxEnvelopeSize", refused.fault.detail);
    const Outcome again = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx, "10", LIMIT));
    EXPECT_EQ("wsman:EncodingLimit", again.fault.subcode) << "still kept";
    const Outcome wide = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx, "10"));
    ASSERT_FALSE(wide.faulted) << wide.fault.printed;
    EXPECT_EQ("ab", idsIn(wide.out));
    EXPECT_NE(std::string::npos, wide.out.find("<n:EndOfSequence/>")) << wide.out;

    // An optimized Enumerate: no context to pull from, the enumeration closed.
    w.reset();
    w.alpha.instances = {longThing("a", 9000), longThing("b", 10), longThing("c", 10)};
    const size_t removed = _log->count("Removing session ");
    const Outcome optimized =
        run(openOp<OpenEnumerateInstancesOperation>(),
            enumerate("<m:OptimizeEnumeration/><m:MaxElements>1</m:MaxElements>", THING_URI, LIMIT));
    ASSERT_TRUE(optimized.faulted) << optimized.out;
    EXPECT_EQ("wsman:EncodingLimit", optimized.fault.subcode);
    EXPECT_EQ("", optimized.out);
    EXPECT_EQ(removed + 1, _log->count("Removing session ")) << "the enumeration is closed\n" << _log->all();
}

TEST_F(WSManEnumerationOperationTest, SelectorFilterNarrowsAndIsChecked)
{
    const std::string ctx = openFive(selectorFilter(sel("Id", "c")));
    const Outcome r = run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx));
    ASSERT_FALSE(r.faulted) << r.fault.printed;
    EXPECT_EQ(1u, count(r.out, "<i:Oh_Thing ")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("<i:Id>c</i:Id>"));
    // A selector name in other letters is the same name.
    for (const char* name : {"ID", "id"}) {
        w.alpha.instances.clear();
        const Outcome spelled =
            run(simpleOp<PullInstancesWithPathOperation>(), pull(openFive(selectorFilter(sel(name, "c")))));
        ASSERT_FALSE(spelled.faulted) << name << ": " << spelled.fault.printed;
        EXPECT_EQ(1u, count(spelled.out, "<i:Oh_Thing ")) << name << ": " << spelled.out;
        EXPECT_NE(std::string::npos, spelled.out.find("<i:Id>c</i:Id>")) << name;
    }

    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
        const char* detail;
        size_t supported;  // SupportedSelectorName elements
    } cases[] = {
        {"unknown name", enumerate(selectorFilter(sel("Zeta", "1") + sel("Nope", "1"))), "Selector 'Zeta' is invalid",
         "UnexpectedSelectors", 1},
        {"repeated name", enumerate(selectorFilter(sel("Nope", "1") + sel("Nope", "2"))),
         "The selector 'Nope' is given more than once", "DuplicateSelectors", 0},
        {"letters for a number", enumerate(selectorFilter(sel("Count", "abc")), TYPED_URI),
         "Selector 'Count' caused a TypeMismatch error. ", "TypeMismatch", 0},
        {"number out of range", enumerate(selectorFilter(sel("Count", "99999999999")), TYPED_URI),
         "Selector 'Count' caused a TypeMismatch error. ", "InvalidValue", 0},
        {"no text", enumerate(selectorFilter("<m:Selector Name=\"Count\"/>"), TYPED_URI),
         "Selector 'Count' has an invalid value", "InvalidValue", 0},
    };
    for (const Case& c : cases) {
        const Outcome f = run(openOp<OpenEnumerateInstancesOperation>(), c.xml);
        ASSERT_TRUE(f.faulted) << c.what;
        EXPECT_FALSE(f.constructed) << c.what;
        EXPECT_EQ("s:Sender", f.fault.code) << c.what;
        EXPECT_EQ("wsen:CannotProcessFilter", f.fault.subcode) << c.what;
        EXPECT_EQ(0u, f.fault.reason.find(c.reason)) << c.what << ": " << f.fault.reason;
        EXPECT_EQ(DETAIL + c.detail, f.fault.detail) << c.what;
        EXPECT_EQ(c.supported, count(f.fault.printed, "<wsman:SupportedSelectorName>Id<")) << f.fault.printed;
    }
    // The typed class lists all four names.
    const Outcome typed =
        run(openOp<OpenEnumerateInstancesOperation>(), enumerate(selectorFilter(sel("Other", "1")), TYPED_URI));
    EXPECT_EQ(4u, count(typed.fault.printed, "<wsman:SupportedSelectorName>")) << typed.fault.printed;
}

TEST_F(WSManEnumerationOperationTest, XPathFragmentRidesInTheContext)
{
    w.alpha.instances = {thing("a"), thing("b")};
    const Outcome opened = run(openOp<OpenEnumerateInstancesOperation>(),
                               enumerate(mode("EnumerateObjectAndEPR"), THING_URI,
                                         "<m:FragmentTransfer s:mustUnderstand=\"true\">\n\t //i:Name \r\n"
                                         "</m:FragmentTransfer>"));
    ASSERT_FALSE(opened.faulted) << opened.fault.printed;
    const std::string withXPath = elementText(opened.out, "n:EnumerationContext");
    EXPECT_EQ("_ObjAndEPR_300_//i:Name", withXPath.substr(38)) << withXPath;
    // Every Pull applies it, whatever fragment the Pull itself names.
    const Outcome pulled =
        run(simpleOp<PullInstancesWithPathOperation>(),
            pull(withXPath, "1", "<m:FragmentTransfer s:mustUnderstand=\"true\">//i:Id</m:FragmentTransfer>"));
    ASSERT_FALSE(pulled.faulted) << pulled.fault.printed;
    expectWellFormed(pulled.out);
    EXPECT_EQ(1u, count(pulled.out, "<m:XmlFragment")) << pulled.out;
    EXPECT_NE(std::string::npos, pulled.out.find("<i:Name>n-a</i:Name>")) << pulled.out;
    EXPECT_EQ(std::string::npos, pulled.out.find("<i:Id>")) << pulled.out;
    EXPECT_EQ(1u, count(pulled.out, "<a:EndpointReference>")) << pulled.out;
    EXPECT_EQ(withXPath, elementText(pulled.out, "n:EnumerationContext"));

    const Outcome bad = run(openOp<OpenEnumerateInstancesOperation>(),
                            enumerate("", THING_URI,
                                      "<m:FragmentTransfer s:mustUnderstand=\"true\">//i:Id[</m:FragmentTransfer>"));
    ASSERT_TRUE(bad.faulted);
    EXPECT_EQ("wsen:CannotProcessFilter", bad.fault.subcode);
    EXPECT_EQ("The XPath expression is invalid", bad.fault.reason);
}

TEST_F(WSManEnumerationOperationTest, AssociationFilters)
{
    const std::string object = "<b:Object><a:Address>http://far</a:Address><a:ReferenceParameters><m:ResourceURI>" +
                               THING_URI + "</m:ResourceURI><m:SelectorSet>" + sel("__cimnamespace", ohtest::NS) +
                               sel("Id", "t1") + "</m:SelectorSet></a:ReferenceParameters></b:Object>";
    const std::string properties = "<b:IncludeResultProperty>Name</b:IncludeResultProperty>"
                                   "<b:IncludeResultProperty>Caption</b:IncludeResultProperty>"
                                   "<b:IncludeResultProperty>Name</b:IncludeResultProperty>";
    // The references forms read only ResultClassName and Role.
    const std::string associated = "<b:AssociationClassName>Oh_Link</b:AssociationClassName><b:Role>Left</b:Role>"
                                   "<b:ResultClassName>Oh_Other</b:ResultClassName><b:ResultRole>Right</b:ResultRole>" +
                                   properties;
    const std::string association = "<b:AssociationClassName>Oh_Bogus</b:AssociationClassName><b:Role>Left</b:Role>"
                                    "<b:ResultClassName>Oh_Link</b:ResultClassName><b:ResultRole>Up</b:ResultRole>" +
                                    properties;
    auto filter = [&](const char* kind, const std::string& body) {
        return "<m:Filter Dialect=\"" + ASSOCIATION_DIALECT + "\"><b:" + kind + ">" + body + "</b:" + kind +
               "></m:Filter>";
    };
    struct Case {
        const char* what;
        Factory make;
        const char* kind;
        std::string modeText;
        const char* call;
        const char* start;  // of the context
        const char* word;
        bool namesPull;
        size_t objects, eprs;
    } cases[] = {
        {"associators", openOp<OpenAssociatorInstancesOperation>(), "AssociatedInstances", "",
         "associators t1 Oh_Link|Oh_Other|Left|Right", "O_", "_None_", false, 1, 0},
        {"associators with EPRs", openOp<OpenAssociatorInstancesOperation>(), "AssociatedInstances",
         mode("EnumerateObjectAndEPR"), "associators t1 Oh_Link|Oh_Other|Left|Right", "O_", "_ObjAndEPR_", false, 1,
         1},
        {"associator paths", openOp<OpenAssociatorInstancePathsOperation>(), "AssociatedInstances",
         mode("EnumerateEPR"), "associatorNames t1 Oh_Link|Oh_Other|Left|Right", "I_", "_EPROnly_", true, 0, 1},
        {"references", openOp<OpenReferenceInstancesOperation>(), "AssociationInstances", "",
         "references t1 Oh_Link|Left", "O_", "_None_", false, 1, 0},
        {"reference paths", openOp<OpenReferenceInstancePathsOperation>(), "AssociationInstances",
         mode("EnumerateEPR"), "referenceNames t1 Oh_Link|Left", "I_", "_EPROnly_", true, 0, 1},
    };
    for (const Case& c : cases) {
        w.reset();
        // The associations' source, found by its name alone.
        w.gamma.named = {ohtest::instance("Oh_Thing", "t1")};
        w.assoc.values = {WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::instance("Oh_Other", "o1")))};
        w.assoc.names = {ohtest::path("Oh_Other", "o1")};
        w.assoc.references_ = {ohtest::instance("Oh_Link", "l1")};
        WXNSmrPtr<WexaOperationBase> kept;
        const std::string& reads = std::string(c.kind) == "AssociatedInstances" ? associated : association;
        const Outcome opened = run(c.make, enumerate(c.modeText + filter(c.kind, object + reads)), &kept);
        ASSERT_FALSE(opened.faulted) << c.what << opened.fault.printed;
        EXPECT_EQ(std::vector<std::string>{c.call}, w.assoc.callLog()) << c.what;
        EXPECT_EQ(ohtest::NS, ohtest::text(kept->getNameSpace())) << c.what;
        EXPECT_EQ("Oh_Thing", ohtest::text(kept->getClassName())) << c.what;
        const std::string ctx = elementText(opened.out, "n:EnumerationContext");
        EXPECT_EQ(c.start, ctx.substr(0, 2)) << c.what;
        EXPECT_EQ(std::string(c.word) + "300_", ctx.substr(38)) << c.what;
        const Outcome pulled = c.namesPull ? run(simpleOp<PullInstancePathsOperation>(), pull(ctx))
                                           : run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx));
        ASSERT_FALSE(pulled.faulted) << c.what << pulled.fault.printed;
        expectWellFormed(pulled.out);
        EXPECT_EQ(c.objects, count(pulled.out, "<i:Oh_")) << c.what << pulled.out;
        EXPECT_EQ(c.eprs, count(pulled.out, "<a:EndpointReference>")) << c.what << pulled.out;
    }
    // The objects forms ask for Caption, Name; the paths forms for nothing.
    WXNSmrPtr<WexaOperationBase> kept;
    run(openOp<OpenReferenceInstancesOperation>(), enumerate(filter("AssociationInstances", object + association)),
        &kept);
    WXNSmrPtr<WXNValSlist<WXNString> > list = dynamic_cast<OpenReferenceInstancesOperation&>(*kept).getPropertyList();
    ASSERT_FALSE(list.IsNull());
    ASSERT_EQ(2u, list->entries());
    WXNValSlistIterator<WXNString> first(*list);
    ASSERT_TRUE(first());
    EXPECT_EQ("Caption", ohtest::text(first.key()));

    // A source without keys is status 4; a filter without Object cannot be read.
    const std::string keyless = "<b:Object><a:Address>http://far</a:Address><a:ReferenceParameters><m:ResourceURI>" +
                                THING_URI + "</m:ResourceURI><m:SelectorSet>" + sel("__cimnamespace", ohtest::NS) +
                                "</m:SelectorSet></a:ReferenceParameters></b:Object>";
    w.reset();
    const Outcome noKeys =
        run(openOp<OpenAssociatorInstancesOperation>(), enumerate(filter("AssociatedInstances", keyless)));
    ASSERT_TRUE(noKeys.faulted);
    EXPECT_EQ("wsman:InvalidParameter", noKeys.fault.subcode);
    EXPECT_EQ(4, noKeys.status);
    EXPECT_TRUE(w.assoc.callLog().empty());
    const Outcome noObject = run(openOp<OpenReferenceInstancePathsOperation>(),
                                 enumerate(filter("AssociationInstances", "<b:Role>Left</b:Role>")));
    ASSERT_TRUE(noObject.faulted);
    EXPECT_FALSE(noObject.constructed);
    EXPECT_EQ("s:Sender", noObject.fault.code);
    EXPECT_EQ("wsman:InvalidParameter", noObject.fault.subcode);
}

// An optimized Enumerate answers its first MaxElements items itself in
// every item form, over a class and over an association alike: the items
// a Pull of the whole enumeration gives, the first ones in the answer and
// the rest in the Pull of its context; with room for all, the answer ends
// the sequence.
TEST_F(WSManEnumerationOperationTest, AnOptimizedEnumerationAnswersItsFirstItemsInEveryMode)
{
    const std::string object = "<b:Object><a:Address>http://far</a:Address><a:ReferenceParameters><m:ResourceURI>" +
                               THING_URI + "</m:ResourceURI><m:SelectorSet>" + sel("__cimnamespace", ohtest::NS) +
                               sel("Id", "t1") + "</m:SelectorSet></a:ReferenceParameters></b:Object>";
    const std::string names = "<b:IncludeResultProperty>Name</b:IncludeResultProperty>";
    auto filter = [&](const char* kind, const std::string& body) {
        return "<m:Filter Dialect=\"" + ASSOCIATION_DIALECT + "\"><b:" + kind + ">" + object + body + "</b:" + kind +
               "></m:Filter>";
    };
    const std::string eprs = mode("EnumerateEPR");
    const std::string both = mode("EnumerateObjectAndEPR");
    struct Case {
        const char* what;
        Factory make;
        std::string inner;   // of the Enumerate, before the optimization
        bool namesPull;      // pulled as instance names
        const char* item;    // what begins each item
    } cases[] = {
        {"objects", openOp<OpenEnumerateInstancesOperation>(), "", false, "<i:Oh_"},
        {"objects and EPRs", openOp<OpenEnumerateInstancesOperation>(), both, false, "<m:Item>"},
        {"EPRs", openOp<OpenEnumerateInstancePathsOperation>(), eprs, true, "<a:EndpointReference>"},
        {"EPRs of a selector filter", openOp<OpenEnumerateInstancesOperation>(), eprs + selectorFilter(""), false,
         "<a:EndpointReference>"},
        {"associators", openOp<OpenAssociatorInstancesOperation>(), filter("AssociatedInstances", names), false,
         "<i:Oh_"},
        {"associators and EPRs", openOp<OpenAssociatorInstancesOperation>(),
         both + filter("AssociatedInstances", ""), false, "<m:Item>"},
        {"associator EPRs", openOp<OpenAssociatorInstancePathsOperation>(), eprs + filter("AssociatedInstances", ""),
         true, "<a:EndpointReference>"},
        {"references", openOp<OpenReferenceInstancesOperation>(), filter("AssociationInstances", names), false,
         "<i:Oh_"},
        {"references and EPRs", openOp<OpenReferenceInstancesOperation>(),
         both + filter("AssociationInstances", ""), false, "<m:Item>"},
        {"reference EPRs", openOp<OpenReferenceInstancePathsOperation>(), eprs + filter("AssociationInstances", ""),
         true, "<a:EndpointReference>"},
    };
    const auto named = [](const char* cls, const std::string& id) {
        return ohtest::instance(cls, id, {textProperty("Name", ("n-" + id).c_str(), false)});
    };
    const auto between = [](const std::string& text, const std::string& open, const std::string& close) {
        const std::string::size_type start = text.find(open);
        if (start == std::string::npos)
            return std::string("<none>");
        const std::string::size_type from = start + open.size();
        return text.substr(from, text.find(close, from) - from);
    };
    const std::string optimized = "<m:OptimizeEnumeration/><m:MaxElements>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto open = [&](const std::string& optimization) {
            w.reset();
            // The associations' source, found by its name alone.
            w.gamma.named = {ohtest::instance("Oh_Thing", "t1")};
            for (const char* id : {"a", "b", "c"}) {
                w.alpha.instances.push_back(named("Oh_Thing", id));
                w.assoc.values.push_back(WXNSmrPtr<IWexaValue>(new CWexaValue(named("Oh_Other", id))));
                w.assoc.names.push_back(ohtest::path("Oh_Other", id));
                w.assoc.references_.push_back(named("Oh_Link", id));
            }
            const Outcome opened = run(c.make, enumerate(optimization + c.inner));
            EXPECT_FALSE(opened.faulted) << opened.fault.printed;
            return opened;
        };
        const auto pullAll = [&](const std::string& ctx) {
            const Outcome pulled = c.namesPull ? run(simpleOp<PullInstancePathsOperation>(), pull(ctx))
                                               : run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx));
            EXPECT_FALSE(pulled.faulted) << pulled.fault.printed;
            expectWellFormed(pulled.out);
            EXPECT_NE(std::string::npos, pulled.out.find("<n:EndOfSequence/>")) << pulled.out;
            return between(pulled.out, "<n:Items>", "</n:Items>");
        };
        // The whole enumeration, pulled.
        const Outcome plain = open("");
        EXPECT_EQ(std::string::npos, plain.out.find("Items")) << plain.out;
        const std::string all = pullAll(elementText(plain.out, "n:EnumerationContext"));
        ASSERT_EQ(3u, count(all, c.item)) << all;

        // Two in the answer, the third pulled.
        const Outcome two = open(optimized + "2</m:MaxElements>");
        expectWellFormed(two.out);
        const std::string ctx = elementText(two.out, "n:EnumerationContext");
        ASSERT_FALSE(ctx.empty()) << two.out;
        const std::string first = between(two.out, "<m:Items>", "</m:Items>");
        EXPECT_EQ(2u, count(first, c.item)) << two.out;
        EXPECT_EQ("<s:Body><n:EnumerateResponse><n:EnumerationContext>" + ctx + "</n:EnumerationContext><m:Items>" +
                      first + "</m:Items></n:EnumerateResponse></s:Body>",
                  body(two.out));
        EXPECT_EQ(all, first + pullAll(ctx));

        // Room for all: the answer ends the sequence.
        const Outcome every = open(optimized + "5</m:MaxElements>");
        expectWellFormed(every.out);
        EXPECT_EQ("<s:Body><n:EnumerateResponse><n:EnumerationContext></n:EnumerationContext><m:Items>" + all +
                      "</m:Items><m:EndOfSequence/></n:EnumerateResponse></s:Body>",
                  body(every.out));
    }
}

TEST_F(WSManEnumerationOperationTest, ReleaseEndsTheEnumeration)
{
    const std::string ctx = openFive();
    const Outcome released = run(simpleOp<CloseEnumerationOperation>(), release(ctx));
    ASSERT_FALSE(released.faulted) << released.fault.printed;
    expectWellFormed(released.out);
    EXPECT_NE(std::string::npos, released.out.find("<a:Action>" + RELEASE + "Response</a:Action>"));
    EXPECT_NE(std::string::npos, released.out.find("<s:Body/>")) << released.out;

    for (bool pullAfter : {true, false}) {
        const Outcome r = pullAfter ? run(simpleOp<PullInstancesWithPathOperation>(), pull(ctx))
                                    : run(simpleOp<CloseEnumerationOperation>(), release(ctx));
        ASSERT_TRUE(r.faulted);
        // One code for the context that names nothing, on Pull as on Release.
        EXPECT_EQ("s:Receiver", r.fault.code);
        EXPECT_EQ("wsen:InvalidEnumerationContext", r.fault.subcode);
        EXPECT_EQ("Context Not Found : " + serverContext(ctx), r.fault.reason);
    }
    const Outcome garbage = run(simpleOp<CloseEnumerationOperation>(), release("plain text"));
    EXPECT_EQ("Context Not Found : plain text", garbage.fault.reason);
    const Outcome empty =
        run(simpleOp<CloseEnumerationOperation>(), request(RELEASE, THING_URI, "<n:Release/>"));
    ASSERT_TRUE(empty.faulted);
    EXPECT_FALSE(empty.constructed);
    EXPECT_EQ("wsman:InvalidParameter", empty.fault.subcode);
}

TEST_F(WSManEnumerationOperationTest, AnotherPrincipalsContextIsNotFound)
{
    const std::string ctx = openFive("", "tester");
    const Outcome pulled = run(simpleOp<PullInstancesWithPathOperation>("intruder"), pull(ctx));
    ASSERT_TRUE(pulled.faulted);
    EXPECT_EQ("wsen:InvalidEnumerationContext", pulled.fault.subcode);
    EXPECT_EQ("Context Not Found : " + serverContext(ctx), pulled.fault.reason);
    const Outcome released = run(simpleOp<CloseEnumerationOperation>("intruder"), release(ctx));
    EXPECT_EQ("Context Not Found : " + serverContext(ctx), released.fault.reason);
    // The opener still holds it whole.
    const Outcome own = run(simpleOp<PullInstancesWithPathOperation>("tester"), pull(ctx));
    ASSERT_FALSE(own.faulted) << own.fault.printed;
    EXPECT_EQ(5u, count(own.out, "<i:Oh_Thing "));
}

TEST_F(WSManEnumerationOperationTest, ContextTimeoutReachesTheHandler)
{
    w.alpha.instances = {thing("a")};
    std::string shortLived;
    for (WXNuint32 seconds : {1u, 0u, 3600u}) {
        WXNSmrPtr<WexaOperationBase> kept;
        const Outcome r =
            run(openOp<OpenEnumerateInstancePathsOperation>(seconds), enumerate(mode("EnumerateEPR")), &kept);
        const OpenEnumerateInstancePathsOperation& op = dynamic_cast<OpenEnumerateInstancePathsOperation&>(*kept);
        // 0 (no setting) leaves the handler's default time-out.
        EXPECT_EQ(seconds != 0, op.isOperationTimeoutPresent()) << seconds;
        if (seconds != 0) {
            EXPECT_EQ(seconds, op.getOperationTimeout());
        }
        if (seconds == 1)
            shortLived = elementText(r.out, "n:EnumerationContext");
    }
    // An enumeration of nothing, kept for its Pull, ends with its time-out too.
    w.alpha.instances.clear();
    const Outcome empty = run(openOp<OpenEnumerateInstancesOperation>(1), enumerate(""));
    ASSERT_FALSE(empty.faulted) << empty.fault.printed;
    const std::string emptyContext = elementText(empty.out, "n:EnumerationContext");
    // The handler's sweeper ends the enumeration nobody pulled in time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const Outcome late = run(simpleOp<PullInstancePathsOperation>(), pull(shortLived));
    ASSERT_TRUE(late.faulted);
    EXPECT_EQ("Context Not Found : " + serverContext(shortLived), late.fault.reason);
    const Outcome lateEmpty = run(simpleOp<PullInstancesWithPathOperation>(), pull(emptyContext));
    ASSERT_TRUE(lateEmpty.faulted);
    EXPECT_EQ("Context Not Found : " + serverContext(emptyContext), lateEmpty.fault.reason);
    // A request without a class stays without a time-out and never reaches
    // the handler.
    w.reset();
    WXNSmrPtr<WexaOperationBase> kept;
    const Outcome r = run(openOp<OpenEnumerateInstancesOperation>(5), enumerate("", "http://x/"), &kept);
    ASSERT_TRUE(r.faulted);
    EXPECT_EQ("wsman:InvalidParameter", r.fault.subcode);
    EXPECT_FALSE(dynamic_cast<OpenEnumerateInstancesOperation&>(*kept).isOperationTimeoutPresent());
    EXPECT_TRUE(w.alpha.callLog().empty());
}

TEST_F(WSManEnumerationOperationTest, FailureAfterPartOfThePullReply)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    properties->append(textProperty("Id", "z", true));
    properties->append(textProperty("Name", "n", false));
    // The reply is held in runs of PullReplyStream::HELD_BYTES: a failure
    // while the first run is still held leaves nothing on the wire, so a
    // fault answers.
    const Outcome held = run(
        [&](WXNSmrPtr<SOAPMessage>& m) {
            return new ScriptedPull(m, {thing("a"), WXNSmrPtr<IWexaObject>(new BrokenObject(properties))});
        },
        pull("O_G_None_"));
    ASSERT_TRUE(held.faulted) << held.out;
    EXPECT_FALSE(held.streamBad);
    EXPECT_EQ("wsman:InternalError", held.fault.subcode);
    EXPECT_EQ("", held.out);

    // Once a run is on the wire a failure gets no fault after it, and the
    // message is given up.
    std::vector<WXNSmrPtr<IWexaObject> > batch;
    for (int i = 0; i < 3000; ++i)
        batch.push_back(thing("t" + std::to_string(i)));
    batch.push_back(WXNSmrPtr<IWexaObject>(new BrokenObject(properties)));
    const Outcome late = run(
        [&](WXNSmrPtr<SOAPMessage>& m) { return new ScriptedPull(m, batch); }, pull("O_G_None_"));
    EXPECT_FALSE(late.faulted) << late.fault.printed;
    EXPECT_TRUE(late.streamBad);
    EXPECT_GE(late.out.size(), PullReplyStream::HELD_BYTES);
    EXPECT_NE(std::string::npos, late.out.find("<i:Id>t0</i:Id>"));
    EXPECT_EQ(std::string::npos, late.out.find("Fault"));
    EXPECT_EQ(std::string::npos, late.out.find("</s:Envelope>"));

    // Failing on the first item: nothing is written, so a fault answers.
    const Outcome early = run(
        [&](WXNSmrPtr<SOAPMessage>& m) {
            return new ScriptedPull(m, {WXNSmrPtr<IWexaObject>(new BrokenObject(properties))});
        },
        pull("O_G_None_"));
    ASSERT_TRUE(early.faulted);
    EXPECT_FALSE(early.streamBad);
    EXPECT_EQ("wsman:InternalError", early.fault.subcode);
    EXPECT_EQ("", early.out);
}

namespace {

// A connection's stream that records each run handed to it (its bytes and
// the thread that handed it) and fails, as a client that left, at the run
// numbered failAt.
class RunRecorder : public WXNGenericHTTPOStream {
public:
    explicit RunRecorder(size_t failAt = 0) : WXNGenericHTTPOStream(nullptr), _buffer(*this, failAt)
    {
        rdbuf(&_buffer);
    }
    void reset() override {}
    void setStreamType(StreamType) override {}
    StreamType getStreamType() override { return WXNGenericHTTPStreamBuf::Chunked; }
    bool isPPP() const override { return false; }
    bool isLoopback() const override { return true; }
    bool isSecure() const override { return false; }
    void abandonMessage() override { ++abandoned; }

    struct Run {
        std::string bytes;
        std::thread::id thread;
    };
    std::vector<Run> runs;
    int abandoned = 0;
    int syncs = 0;

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(RunRecorder& owner, size_t failAt) : _owner(owner), _failAt(failAt) {}

    protected:
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            if (_owner.runs.size() + 1 == _failAt)
                throw WXNNetException("peer gone", 104);
            _owner.runs.push_back(Run{std::string(s, static_cast<size_t>(n)), std::this_thread::get_id()});
            return n;
        }
        int sync() override
        {
            ++_owner.syncs;
            return 0;
        }

    private:
        RunRecorder& _owner;
        size_t _failAt;
    };
    Buffer _buffer;
};

// Items of a reply body, each different, about a kilobyte each.
std::string replyBody(size_t length)
{
    std::string body;
    for (size_t i = 0; body.size() < length; ++i)
        body += "<i:Item n=\"" + std::to_string(i) + "\">" + std::string(1000, static_cast<char>('a' + i % 26)) +
                "</i:Item>";
    body.resize(length);
    return body;
}

const size_t ITEM = 1013;

void writeInItems(std::ostream& out, const std::string& body)
{
    for (size_t at = 0; at < body.size(); at += ITEM)
        out.write(body.data() + at, static_cast<std::streamsize>(std::min<size_t>(ITEM, body.size() - at)));
}

// The runs a body written in items leaves in: an item that does not fit
// behind what is held starts the next run.
std::vector<std::string> expectedRuns(const std::string& body)
{
    std::vector<std::string> runs(1);
    for (size_t at = 0; at < body.size(); at += ITEM) {
        const std::string item = body.substr(at, ITEM);
        if (runs.back().size() + item.size() > PullReplyStream::HELD_BYTES)
            runs.emplace_back();
        runs.back() += item;
    }
    return runs;
}

}  // namespace

// The first and the last run leave from the writer's thread, those between
// from a sending thread while the writer goes on.
TEST(WSManPullReplyStream, LongRepliesLeaveInWholeRunsTheMiddleOnesFromASendingThread)
{
    const size_t run = PullReplyStream::HELD_BYTES;
    for (size_t length : {size_t(100), run, run + 1, 3 * run, 10 * run + 1234}) {
        const std::string body = replyBody(length);
        const std::vector<std::string> runs = expectedRuns(body);
        // Twice each: a reply leaves nothing behind for the next.
        for (int round = 0; round < 2; ++round) {
            RunRecorder target;
            {
                PullReplyStream out(target);
                writeInItems(out, body);
                out.flush();
                EXPECT_TRUE(out.good());
                EXPECT_EQ(length, out.written());
            }
            ASSERT_EQ(runs.size(), target.runs.size()) << length;
            for (size_t i = 0; i < runs.size(); ++i) {
                EXPECT_EQ(runs[i], target.runs[i].bytes) << length << " run " << i;
                const bool fromWriter = i == 0 || i + 1 == runs.size();
                EXPECT_EQ(fromWriter, std::this_thread::get_id() == target.runs[i].thread)
                    << length << " run " << i;
            }
            // The message's end sends the last run; no flush reaches it first.
            EXPECT_EQ(0, target.syncs);
            EXPECT_EQ(0, target.abandoned);
        }
    }
}

TEST(WSManPullReplyStream, AClientThatLeavesStopsTheReplyAfterWholeRuns)
{
    // A reply given up is logged.
    ohtest::ServerLog log;
    const std::string body = replyBody(10 * PullReplyStream::HELD_BYTES + 7);
    const std::vector<std::string> runs = expectedRuns(body);
    ASSERT_EQ(11u, runs.size());
    // The first run (with the response's head), one between, and the last.
    for (size_t failAt : {1, 4, 11}) {
        RunRecorder target(failAt);
        std::string before;
        for (size_t i = 0; i + 1 < failAt; ++i)
            before += runs[i];
        {
            PullReplyStream out(target);
            writeInItems(out, body);
            out.flush();
            EXPECT_TRUE(out.bad()) << failAt;
            // The first run and the last leave from here; a run between may
            // be handed to the sending thread, and a few after it, before the
            // writer learns of its failure.
            if (failAt == 1 || failAt == runs.size()) {
                EXPECT_EQ(before.size(), out.written()) << failAt;
            } else {
                EXPECT_GE(out.written(), before.size()) << failAt;
                EXPECT_LE(out.written(), body.size() - runs.back().size()) << failAt;
            }
            EXPECT_EQ(failAt == 1, out.mayStillFault("test", "peer gone")) << failAt;
        }
        ASSERT_EQ(failAt - 1, target.runs.size());
        std::string sent;
        for (const RunRecorder::Run& r : target.runs)
            sent += r.bytes;
        EXPECT_EQ(before, sent) << failAt;
        EXPECT_EQ(failAt == 1 ? 0 : 1, target.abandoned) << failAt;
        EXPECT_EQ(0, target.syncs) << failAt;
    }
}
