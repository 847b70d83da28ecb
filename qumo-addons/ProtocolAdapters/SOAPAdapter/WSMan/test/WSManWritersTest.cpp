// Reply writers: endpoint references, instances and values, method output,
// array gathering, fragment transfer, the streamed enumeration reply and
// the Identify reply. Requests bind prefixes of their own ("a", "m", "n"),
// which every reply element must reuse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <mutex>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "InstanceItemWriter.h"
#include "MultiResponseCollection.h"
#include "PartialXMLPrint.h"
#include "SOAPParserChain.h"
#include "WSManTestRepository.h"
#include "WSManTestSupport.h"
#include "ILogDestination.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "XmlFragmentProcessor.h"

using namespace wsmantest;

namespace {

// References name the service at the address the request was sent to.
const std::string ANON = "http://h";
const std::string CLASS_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
const char* const XPATH = "http://www.w3.org/TR/1999/REC-xpath-19991116";
const char* const CQL = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf";

// The server log's lines while the object lives.
class ServerLog {
public:
    ServerLog()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (...) {
        }
        Destination* d = new Destination();
        d->owner = this;
        WXNLog::Initialize(WXNLog::CIMOMLOG, d, "cimomlog.txt");
    }
    ~ServerLog()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (...) {
        }
    }
    std::string all() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::string joined;
        for (const std::string& line : _lines)
            joined += line + "\n";
        return joined;
    }

private:
    struct Destination : qumo::log::ILogDestination {
        ServerLog* owner;
        void log(const char* source, Severity severity, uint32_t, const char* msg) override
        {
            std::lock_guard<std::mutex> lock(owner->_mutex);
            owner->_lines.push_back(std::to_string(static_cast<int>(severity)) + " " + (source ? source : "") + " " +
                                    (msg ? msg : ""));
        }
        Severity getSeverity() const override { return LOGSEV_TRACE; }
        void setSeverity(Severity) override {}
    };
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > Props;
typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > Values;

std::string ownEnvelope(const std::string& header, const std::string& body)
{
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:m=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\""
           " xmlns:n=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"><s:Header>" +
           header + "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

WXNSmrPtr<SOAPMessage> ownRequest(const std::string& body = "")
{
    return parse(ownEnvelope("<a:Action>http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull</a:Action>"
                             "<a:MessageID>uuid:1</a:MessageID><a:To>http://h</a:To>"
                             "<m:ResourceURI>http://x/CIM_Widget</m:ResourceURI>",
                             body))
        .message;
}

std::string printed(const WXNSmrPtr<SOAPElement>& element)
{
    std::ostringstream out;
    element->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

std::string children(const WXNSmrPtr<SOAPElement>& element)
{
    std::string all;
    for (const WXNSmrPtr<SOAPElement>& c : element->getChildElementVectorReference())
        if (!c.IsNull())
            all += printed(c);
    return all;
}

WXNSmrPtr<IWexaProperty> prop(const char* name, const WXNSmrPtr<IWexaValue>& value)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, false));
}

WXNSmrPtr<IWexaValue> str(const char* text)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(text)));
}

Props props(std::initializer_list<WXNSmrPtr<IWexaProperty> > list)
{
    Props p(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    for (const WXNSmrPtr<IWexaProperty>& x : list)
        p->append(x);
    return p;
}

WXNSmrPtr<IWexaInstanceName> path(const char* cls, const char* ns, Props keys)
{
    WXNSmrPtr<IWexaNameSpacePath> p;
    if (ns != nullptr)
        p = WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", ns));
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(cls, keys, p));
}

// What a reference value's own element holds: the endpoint reference's
// children.
std::string eprContent(const std::string& cls, const std::string& selectors)
{
    return "<a:Address>" + ANON + "</a:Address><a:ReferenceParameters><m:ResourceURI>" + cls +
           "</m:ResourceURI><m:SelectorSet>" + selectors + "</m:SelectorSet></a:ReferenceParameters>";
}

std::string epr(const std::string& cls, const std::string& selectors, const std::string& decl = "")
{
    return "<a:EndpointReference" + decl + ">" + eprContent(cls, selectors) + "</a:EndpointReference>";
}

struct Reply {
    WXNSmrPtr<SOAPMessage> message;
    WXNSmrPtr<MessageContext> context;
    WXNSmrPtr<SOAPElement> body;
};

Reply replyTo(const WXNSmrPtr<SOAPMessage>& request)
{
    Reply r;
    r.message = WSManUtil::makeResponseFromRequest(request);
    r.context = WSManUtil::getMessageContext(r.message);
    r.body = makeDynCast<SOAPElement>(r.message->getEnvelope()->getBody());
    return r;
}

CWexaObject& none()
{
    static CWexaObject* o = new CWexaObject(WXNString(""), WXNString(""), WXNString(""), Props());
    return *o;
}

// A string whose text cannot be read: fails the property that holds it.
class UnreadableValue : public CWexaValue {
public:
    UnreadableValue() : CWexaValue(WXNString("u")) {}
    WXNString getAsString() const override { throw WexaBaseException("test", "UnreadableValue", "", "unreadable", 1); }
    WXNString toString() const override { return getAsString(); }
};

}  // namespace

TEST(WSManEndpointReferences, Layout)
{
    Reply r = replyTo(ownRequest());
    Props keys = props({prop("Id", str("a&<\x01z")), prop("Empty", WXNSmrPtr<IWexaValue>()),
                        prop("Link", WXNSmrPtr<IWexaValue>(new CWexaValue(path("CIM_Leaf", "root/in",
                                                                               props({prop("K", str("1"))})))))});
    struct Case {
        const char* what;
        WXNSmrPtr<IWexaInstanceName> name;
        std::string expected;
    } cases[] = {
        {"no name", WXNSmrPtr<IWexaInstanceName>(),
         epr("http://schemas.dmtf.org/wbem/wscim/1/*", "<m:Selector Name=\"__cimnamespace\"></m:Selector>")},
        {"no path", path("CIM_Disk", nullptr, props({prop("Id", str("7"))})),
         epr(CLASS_URI + "CIM_Disk",
             "<m:Selector Name=\"__cimnamespace\"></m:Selector><m:Selector Name=\"Id\">7</m:Selector>")},
        // Namespace first, then keys in order; a key without value is
        // empty, a reference key holds a whole nested reference, control
        // characters are dropped and the rest escaped.
        {"keys", path("CIM_Disk", "root/x", keys),
         epr(CLASS_URI + "CIM_Disk",
             "<m:Selector Name=\"__cimnamespace\">root/x</m:Selector><m:Selector Name=\"Id\">a&amp;&lt;z</m:Selector>"
             "<m:Selector Name=\"Empty\"></m:Selector><m:Selector Name=\"Link\">" +
                 epr(CLASS_URI + "CIM_Leaf", "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector>"
                                             "<m:Selector Name=\"K\">1</m:Selector>") +
                 "</m:Selector>")},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<SOAPElement> holder = SOAPElement::makeElement("P", "i", "urn:i");
        WSManUtil::addEndpointReference(r.context, holder, c.name, none(), "");
        EXPECT_EQ(c.expected, children(holder)) << c.what;
    }
}

// The Address of a reference: the request's To, else the address the
// request reached, else the anonymous address.
TEST(WSManEndpointReferences, AddressOfTheService)
{
    const std::string anonymous = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";
    const std::string noTo = ownEnvelope("<a:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Get</a:Action>"
                                         "<a:MessageID>uuid:1</a:MessageID>"
                                         "<m:ResourceURI>http://x/CIM_Widget</m:ResourceURI>",
                                         "");
    struct Case {
        const char* what;
        WXNSmrPtr<SOAPMessage> request;
        std::string serviceAddress;
        std::string expected;
    } cases[] = {
        {"the To", ownRequest(), "https://10.0.0.1:5986/wsman", "http://h"},
        {"no To: the listener", parse(noTo).message, "https://10.0.0.1:5986/wsman", "https://10.0.0.1:5986/wsman"},
        {"neither", parse(noTo).message, "", anonymous},
    };
    for (const Case& c : cases) {
        WSManUtil::getMessageContext(c.request)->setServiceAddress(c.serviceAddress);
        Reply r = replyTo(c.request);
        EXPECT_EQ(c.expected, std::string(WSManUtil::serviceAddress(r.context).data())) << c.what;
        WXNSmrPtr<SOAPElement> holder = SOAPElement::makeElement("P", "i", "urn:i");
        WSManUtil::addEndpointReference(r.context, holder, path("CIM_Disk", nullptr, props({prop("Id", str("7"))})),
                                        none(), "");
        EXPECT_NE(std::string::npos, children(holder).find("<a:Address>" + c.expected + "</a:Address>"))
            << c.what << "\n" << children(holder);
    }
}

TEST(WSManEndpointReferences, ClassElementBeforeReference)
{
    Reply r = replyTo(ownRequest());
    CWexaObject object(WXNString("root/x"), WXNString("CIM_T"), WXNString(""), props({}));
    const std::string ref = epr(CLASS_URI + "CIM_T", "<m:Selector Name=\"__cimnamespace\">root/x</m:Selector>");
    WXNSmrPtr<SOAPElement> plain = SOAPElement::makeElement("Items", "n", "urn:n");
    WSManUtil::streamEPR(r.context, plain, object, false);
    EXPECT_EQ("<i:CIM_T xmlns:i=\"" + CLASS_URI + "CIM_T\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>" +
                  ref,
              children(plain));
    WXNSmrPtr<SOAPElement> embedded = SOAPElement::makeElement("Items", "n", "urn:n");
    WSManUtil::streamEPR(r.context, embedded, object, true);
    EXPECT_EQ(ref, children(embedded));
}

TEST(WSManEndpointReferences, TextFormForReferenceQualifiedProperty)
{
    RepositoryScope repository;
    Reply r = replyTo(ownRequest());
    CWexaObject owner(WXNString("root/cimv2"), WXNString("CIM_Widget"), WXNString(""), Props());
    WXNSmrPtr<IWexaInstanceName> target = path("CIM_Part", "root/cimv2", props({prop("Id", str("p<1"))}));
    const std::string full =
        epr(CLASS_URI + "CIM_Part",
            "<m:Selector Name=\"__cimnamespace\">root/cimv2</m:Selector><m:Selector Name=\"Id\">p&lt;1</m:Selector>",
            " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
            " xmlns:m=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\"");

    WXNSmrPtr<SOAPElement> qualified = SOAPElement::makeElement("Owner", "i", "urn:i");
    WSManUtil::addEndpointReference(r.context, qualified, target, owner, "Owner");
    EXPECT_EQ(0u, qualified->getNumOfChild());
    EXPECT_EQ(full, text(qualified->getTextValue()));

    WXNSmrPtr<SOAPElement> plain = SOAPElement::makeElement("Name", "i", "urn:i");
    WSManUtil::addEndpointReference(r.context, plain, target, owner, "Name");
    EXPECT_EQ(1u, plain->getNumOfChild());
}

TEST(WSManEndpointReferences, MissingAddressingIsInternalError)
{
    WXNSmrPtr<SOAPMessage> request = parse(envelope("<wsman:ResourceURI>http://x/C</wsman:ResourceURI>", "")).message;
    Reply r = replyTo(request);
    WXNSmrPtr<SOAPElement> holder = SOAPElement::makeElement("P", "i", "urn:i");
    try {
        WSManUtil::addEndpointReference(r.context, holder, WXNSmrPtr<IWexaInstanceName>(), none(), "");
        ADD_FAILURE() << "no fault";
    } catch (const SOAPException& e) {
        EXPECT_EQ("Internal Server Error while forming EndpointReference", view(e).reason);
    }
    EXPECT_EQ(0u, holder->getNumOfChild());
}

namespace {

WXNSmrPtr<IWexaValue> reference(const WXNSmrPtr<IWexaInstanceName>& name)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(name));
}

// An array of two references, the second one's key itself a reference.
WXNSmrPtr<IWexaValue> references()
{
    Values two(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    two->append(reference(path("CIM_Leaf", "root/in", props({prop("K", str("1"))}))));
    two->append(reference(path(
        "CIM_Link", "root/in",
        props({prop("Leaf", reference(path("CIM_Leaf", "root/in", props({prop("K", str("2"))}))))}))));
    return WXNSmrPtr<IWexaValue>(
        new CWexaValue(two, WXNSmrPtr<IWexaType>(new CWexaType("CIM_Leaf", false, true, true, false, false))));
}

// The content references() gives each of its elements.
std::string referencesContent(const std::string& element)
{
    return "<" + element + ">" +
           eprContent(CLASS_URI + "CIM_Leaf",
                      "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector><m:Selector Name=\"K\">1</m:Selector>") +
           "</" + element + "><" + element + ">" +
           eprContent(CLASS_URI + "CIM_Link",
                      "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector><m:Selector Name=\"Leaf\">" +
                          epr(CLASS_URI + "CIM_Leaf", "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector>"
                                                      "<m:Selector Name=\"K\">2</m:Selector>") +
                          "</m:Selector>") +
           "</" + element + ">";
}

WXNSmrPtr<IWexaObject> thing()
{
    WXNSmrPtr<IWexaObject> deep(new CWexaObject(WXNString("root/x"), WXNString("CIM_Deep"), WXNString(""),
                                                props({prop("X", str("1"))})));
    WXNSmrPtr<IWexaObject> inner(new CWexaObject(
        WXNString("root/x"), WXNString("CIM_Inner"), WXNString(""),
        props({prop("Deep", WXNSmrPtr<IWexaValue>(new CWexaValue(deep))), prop("V", str("v"))})));
    Values three(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    for (unsigned char i = 1; i <= 3; ++i)
        three->append(WXNSmrPtr<IWexaValue>(new CWexaValue(i, CWexaType::uint8)));
    Values empty(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    return WXNSmrPtr<IWexaObject>(new CWexaObject(
        WXNString("root/x"), WXNString("CIM_Thing"), WXNString(""),
        props({prop("Name", str("a&<b>\"'\t")), prop("Gone", WXNSmrPtr<IWexaValue>()), prop("Blank", str("")),
               prop("List", WXNSmrPtr<IWexaValue>(new CWexaValue(three, CWexaType::uint8))),
               prop("None", WXNSmrPtr<IWexaValue>(new CWexaValue(empty, CWexaType::uint8))),
               prop("When", WXNSmrPtr<IWexaValue>(
                                new CWexaValue(WXNString("20240102030405.000000+000"), CWexaType::datetime))),
               prop("Ref", WXNSmrPtr<IWexaValue>(new CWexaValue(path("CIM_Leaf", nullptr, props({}))))),
               prop("Links", references()), prop("Emb", WXNSmrPtr<IWexaValue>(new CWexaValue(inner)))})));
}

}  // namespace

TEST(WSManInstanceWriter, WholeInstance)
{
    Reply r = replyTo(ownRequest());
    std::ostringstream scratch;
    WXNSmrPtr<IWexaObject> object = thing();
    WXNSmrPtr<SOAPElement> element = WSManUtil::streamInstance(r.context, r.body, scratch, *object,
                                                               WSManUtil::NameListPtr(), false, WXNSmrPtr<IWexaClass>(),
                                                               false, false, false, false);
    const std::string expected =
        "<i:CIM_Thing xmlns:i=\"" + CLASS_URI + "CIM_Thing\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<i:Name>a&amp;&lt;b&gt;\"'\t</i:Name><i:Blank/><i:List>1</i:List><i:List>2</i:List><i:List>3</i:List>"
        "<i:When>20240102030405.000000+000</i:When><i:Ref>" +
        eprContent(CLASS_URI + "CIM_Leaf", "<m:Selector Name=\"__cimnamespace\"></m:Selector>") + "</i:Ref>" +
        referencesContent("i:Links") + "<i:Emb xmlns:e=\"" + CLASS_URI + "CIM_Inner\" xsi:type=\"e:CIM_Inner_Type\"><e:Deep xmlns:e=\"" +
        CLASS_URI + "CIM_Deep\" xsi:type=\"e:CIM_Deep_Type\"><e:X>1</e:X></e:Deep><e:V>v</e:V></i:Emb></i:CIM_Thing>";
    EXPECT_EQ(expected, children(r.body));
    EXPECT_EQ(element.Get(), r.body->getChildElementVectorReference().front().Get());
    EXPECT_EQ("", scratch.str());

    // The reply parses, every prefix declared. The SOAP grammar alone reads
    // it: the header parsers read requests, where WS-Addressing elements
    // stand only where a request may hold them.
    qumo::ws::SOAPParserChain plain;
    EXPECT_NO_THROW(plain.parse(print(r.message)));
    EXPECT_EQ(0, plain.getErrorCount());
}

TEST(WSManInstanceWriter, PropertyListAndEndpointReferenceForms)
{
    ServerLog log;
    Reply r = replyTo(ownRequest());
    std::ostringstream scratch;
    WXNSmrPtr<IWexaObject> object(new CWexaObject(WXNString("root/x"), WXNString("CIM_T"), WXNString(""),
                                                  props({prop("A", str("1")), prop("B", str("2"))})));
    WSManUtil::NameListPtr list(new WXNValSlist<WXNString>());
    list->append("b");
    list->append("Missing");
    list->append("A");
    WSManUtil::streamInstance(r.context, r.body, scratch, *object, list, false, WXNSmrPtr<IWexaClass>(), false, false,
                              false, false);
    const std::string head = "<i:CIM_T xmlns:i=\"" + CLASS_URI +
                             "CIM_T\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    EXPECT_EQ(head + "<i:B>2</i:B><i:A>1</i:A></i:CIM_T>", children(r.body));
    EXPECT_NE(std::string::npos,
              log.all().find("WSManUtil::streamPropertyByIndexOrName Unable to find property with name=Missing"))
        << log.all();

    // Beside its EPR, and its EPR alone (the instance element is built but
    // not placed).
    const std::string ref = epr(CLASS_URI + "CIM_T", "<m:Selector Name=\"__cimnamespace\">root/x</m:Selector>");
    WXNSmrPtr<SOAPElement> item = SOAPElement::makeElement("Item", "m", "urn:m");
    WSManUtil::streamInstance(r.context, item, scratch, *object, WSManUtil::NameListPtr(), true,
                              WXNSmrPtr<IWexaClass>(), false, false, true, false);
    EXPECT_EQ(head + "<i:A>1</i:A><i:B>2</i:B></i:CIM_T>" + ref, children(item));
    WXNSmrPtr<SOAPElement> only = SOAPElement::makeElement("Items", "n", "urn:n");
    WXNSmrPtr<SOAPElement> built = WSManUtil::streamInstance(r.context, only, scratch, *object,
                                                             WSManUtil::NameListPtr(), true, WXNSmrPtr<IWexaClass>(),
                                                             false, false, false, true);
    EXPECT_EQ(ref, children(only));
    EXPECT_EQ("CIM_T", built->getQname()->localNameRef());
}

TEST(WSManInstanceWriter, FailingPropertyAndContinueOnException)
{
    ServerLog log;
    Reply r = replyTo(ownRequest());
    Values broken(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    broken->append(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("x"))));
    broken->append(WXNSmrPtr<IWexaValue>(new UnreadableValue()));
    WXNSmrPtr<IWexaObject> object(new CWexaObject(
        WXNString("root/x"), WXNString("CIM_T"), WXNString(""),
        props({prop("L", WXNSmrPtr<IWexaValue>(new CWexaValue(broken, CWexaType::string))), prop("N", str("n"))})));
    std::ostringstream scratch;
    EXPECT_THROW(WSManUtil::streamInstance(r.context, r.body, scratch, *object, WSManUtil::NameListPtr(), false,
                                           WXNSmrPtr<IWexaClass>(), false, false, false, false),
                 WexaBaseException);
    WXNSmrPtr<SOAPElement> tolerant = SOAPElement::makeElement("Items", "n", "urn:n");
    WXNSmrPtr<SOAPElement> element = WSManUtil::streamInstance(r.context, tolerant, scratch, *object,
                                                               WSManUtil::NameListPtr(), true,
                                                               WXNSmrPtr<IWexaClass>(), false, false, false, false);
    // The element of the failing entry stays, empty; the next property follows.
    EXPECT_EQ("<i:L>x</i:L><i:L/><i:N>n</i:N>", children(element));
    EXPECT_EQ("\n", scratch.str());
    EXPECT_NE(std::string::npos, log.all().find("WSManUtil::streamPropertyByIndexOrName ")) << log.all();
    EXPECT_NE(std::string::npos, log.all().find(" Exception thrown in '")) << log.all();
}

TEST(WSManInstanceWriter, MethodOutput)
{
    Reply r = replyTo(ownRequest());
    std::ostringstream scratch;
    SOAPStringPtr prefix(new SOAPString("p"));
    SOAPStringPtr uri(new SOAPString("urn:m"));
    WXNSmrPtr<SOAPElement> out = WSManUtil::makeReturnMethodElement("Scale", prefix, uri);
    Values two(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    two->append(str("1"));
    two->append(str("2&"));
    WSManUtil::streamParameter("Items", r.context, out, scratch, CWexaValue(two, CWexaType::string), uri, prefix, false,
                               false, true);
    WSManUtil::streamParameter("Ref", r.context, out, scratch, CWexaValue(path("CIM_Leaf", nullptr, props({}))), uri,
                               prefix, false, false, false);
    WSManUtil::streamParameter("Links", r.context, out, scratch, *references(), uri, prefix, false, false, true);
    WXNSmrPtr<IWexaType> voidType(new CWexaType("void", false, false, false, false, false));
    WSManUtil::streamReturnValue(r.context, out, scratch, CWexaValue(voidType), "Scale", "CIM_T", uri, prefix, false,
                                 false);
    EXPECT_EQ("<p:Scale_OUTPUT><p:Items>1</p:Items><p:Items>2&amp;</p:Items><p:Ref>" +
                  eprContent(CLASS_URI + "CIM_Leaf", "<m:Selector Name=\"__cimnamespace\"></m:Selector>") +
                  "</p:Ref>" + referencesContent("p:Links") + "<p:ReturnValue/></p:Scale_OUTPUT>",
              printed(out));
    // A reference returned is the return value's own content.
    WXNSmrPtr<SOAPElement> returned = WSManUtil::makeReturnMethodElement("Find", prefix, uri);
    WSManUtil::streamReturnValue(r.context, returned, scratch, *reference(path("CIM_Leaf", "root/in", props({}))),
                                 "Find", "CIM_T", uri, prefix, false, false);
    EXPECT_EQ("<p:Find_OUTPUT><p:ReturnValue>" +
                  eprContent(CLASS_URI + "CIM_Leaf", "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector>") +
                  "</p:ReturnValue></p:Find_OUTPUT>",
              printed(returned));
    for (const WXNSmrPtr<SOAPElement>& c : out->getChildElementVectorReference())
        if (c->getQname()->localNameRef() == "Items") {
            EXPECT_EQ(out.Get(), c->getParent());
        }
}

namespace {

WXNSmrPtr<IWexaValue> nullOf(const WXNSmrPtr<IWexaType>& type)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(type));
}

WXNSmrPtr<IWexaValue> u32(unsigned int v)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(v, CWexaType::uint32));
}

// Tags: "a", a NULL of the element type, "".
Values tagsWithANull()
{
    Values tags(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    tags->append(str("a"));
    tags->append(nullOf(CWexaType::string));
    tags->append(str(""));
    return tags;
}

}  // namespace

// A NULL is an element with xsi:nil in its place: an array entry (absent,
// or a value of the element type that holds nothing), a typed scalar that
// holds nothing, in an instance, an embedded instance, an item and a
// method's output; an empty string stays an empty element, a property
// without a value object and an array that holds nothing give no element.
TEST(WSManInstanceWriter, ANullIsAnElementWithXsiNilInItsPlace)
{
    Values readings(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    readings->append(u32(4));
    readings->append(WXNSmrPtr<IWexaValue>());
    readings->append(nullOf(CWexaType::uint32));
    readings->append(u32(6));
    Values links(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    links->append(reference(path("CIM_Leaf", "root/in", props({prop("K", str("1"))}))));
    links->append(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaInstanceName>())));
    Values sizes(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    sizes->append(WXNSmrPtr<IWexaValue>());
    sizes->append(WXNSmrPtr<IWexaValue>(new CWexaValue(static_cast<unsigned char>(1), CWexaType::uint8)));
    WXNSmrPtr<IWexaObject> inner(new CWexaObject(
        WXNString("root/x"), WXNString("CIM_Inner"), WXNString(""),
        props({prop("Sizes", WXNSmrPtr<IWexaValue>(new CWexaValue(sizes, CWexaType::uint8))),
               prop("Note", nullOf(CWexaType::string)), prop("V", str("v"))})));
    WXNSmrPtr<IWexaObject> object(new CWexaObject(
        WXNString("root/x"), WXNString("CIM_Thing"), WXNString(""),
        props({prop("Readings", WXNSmrPtr<IWexaValue>(new CWexaValue(readings, CWexaType::uint32))),
               prop("Tags", WXNSmrPtr<IWexaValue>(new CWexaValue(tagsWithANull(), CWexaType::string))),
               prop("Links", WXNSmrPtr<IWexaValue>(new CWexaValue(
                                 links, WXNSmrPtr<IWexaType>(new CWexaType("CIM_Leaf", false, true, true, false, false))))),
               prop("Count", nullOf(CWexaType::uint32)), prop("Flag", nullOf(CWexaType::boolean)),
               prop("Name", str("")), prop("Gone", WXNSmrPtr<IWexaValue>()),
               prop("NoList", WXNSmrPtr<IWexaValue>(new CWexaValue(Values(), CWexaType::uint32))),
               prop("Emb", WXNSmrPtr<IWexaValue>(new CWexaValue(inner))),
               prop("NoEmb", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaObject>()))),
               prop("NoRef", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaInstanceName>())))})));
    const std::string expected =
        "<i:CIM_Thing xmlns:i=\"" + CLASS_URI + "CIM_Thing\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<i:Readings>4</i:Readings><i:Readings xsi:nil=\"true\"/><i:Readings xsi:nil=\"true\"/>"
        "<i:Readings>6</i:Readings><i:Tags>a</i:Tags><i:Tags xsi:nil=\"true\"/><i:Tags/><i:Links>" +
        eprContent(CLASS_URI + "CIM_Leaf",
                   "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector><m:Selector Name=\"K\">1</m:Selector>") +
        "</i:Links><i:Links xsi:nil=\"true\"/><i:Count xsi:nil=\"true\"/><i:Flag xsi:nil=\"true\"/><i:Name/>"
        "<i:Emb xmlns:e=\"" + CLASS_URI + "CIM_Inner\" xsi:type=\"e:CIM_Inner_Type\"><e:Sizes xsi:nil=\"true\"/>"
        "<e:Sizes>1</e:Sizes><e:Note xsi:nil=\"true\"/><e:V>v</e:V></i:Emb><i:NoEmb xsi:nil=\"true\"/>"
        "<i:NoRef xsi:nil=\"true\"/></i:CIM_Thing>";

    // Get's tree.
    Reply r = replyTo(ownRequest());
    std::ostringstream scratch;
    WSManUtil::streamInstance(r.context, r.body, scratch, *object, WSManUtil::NameListPtr(), false,
                              WXNSmrPtr<IWexaClass>(), false, false, false, false);
    EXPECT_EQ(expected, children(r.body));
    EXPECT_EQ("", scratch.str());
    qumo::ws::SOAPParserChain plain;
    EXPECT_NO_THROW(plain.parse(print(r.message)));
    EXPECT_EQ(0, plain.getErrorCount());

    // A Pull's item, and the same property by name.
    std::ostringstream item;
    InstanceItemWriter(r.context, WSManUtil::PULL_RSP, WSManUtil::NameListPtr(), false, WXNSmrPtr<IWexaClass>())
        .write(item, *object);
    EXPECT_EQ(expected, item.str());
    WSManUtil::NameListPtr named(new WXNValSlist<WXNString>());
    named->append("count");
    named->append("Tags");
    std::ostringstream listed;
    InstanceItemWriter(r.context, WSManUtil::PULL_RSP, named, false, WXNSmrPtr<IWexaClass>()).write(listed, *object);
    EXPECT_EQ("<i:CIM_Thing xmlns:i=\"" + CLASS_URI + "CIM_Thing\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
              "<i:Count xsi:nil=\"true\"/><i:Tags>a</i:Tags><i:Tags xsi:nil=\"true\"/><i:Tags/></i:CIM_Thing>",
              listed.str());

    // A method's output: an array parameter, a scalar one and the return
    // value, in the reply whose envelope binds xsi.
    Reply call = replyTo(ownRequest());
    SOAPStringPtr prefix(new SOAPString("p"));
    SOAPStringPtr uri(new SOAPString("urn:m"));
    WXNSmrPtr<SOAPElement> out = WSManUtil::makeReturnMethodElement("Retag", prefix, uri);
    call.body->addChildElement(out);
    call.message->getEnvelope()->addNamespaceDeclaration("p", "urn:m");
    WSManUtil::streamParameter("OldTags", call.context, out, scratch, CWexaValue(tagsWithANull(), CWexaType::string),
                               uri, prefix, true, false, true);
    WSManUtil::streamParameter("Count", call.context, out, scratch, *nullOf(CWexaType::uint32), uri, prefix, true,
                               false, false);
    WSManUtil::streamReturnValue(call.context, out, scratch, *nullOf(CWexaType::uint32), "Retag", "CIM_T", uri, prefix,
                                 true, false);
    EXPECT_EQ("<p:Retag_OUTPUT><p:OldTags>a</p:OldTags><p:OldTags xsi:nil=\"true\"/><p:OldTags/>"
              "<p:Count xsi:nil=\"true\"/><p:ReturnValue xsi:nil=\"true\"/></p:Retag_OUTPUT>",
              printed(out));
    const std::string whole = print(call.message);
    EXPECT_NE(std::string::npos, whole.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"")) << whole;
    qumo::ws::SOAPParserChain again;
    EXPECT_NO_THROW(again.parse(whole));
    EXPECT_EQ(0, again.getErrorCount());
}

TEST(WSManInstanceWriter, ArrayGathering)
{
    WSManUtil::PropertyListPtr properties(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    Values values(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    WXNSmrPtr<IWexaType> type;
    bool finished = true;
    WXNString last;
    EXPECT_FALSE(WSManUtil::isArrayFinished(values, "a", "b"));
    for (const char* name : {"a", "a", "b"}) {
        WSManUtil::resetArrayIfNecessary(properties, last, name, finished, values, type);
        if (std::string(name) == "a") {
            values->append(str(name));
            type = CWexaType::string;
        }
        last = name;
    }
    ASSERT_EQ(1u, properties->entries());
    EXPECT_EQ("a", std::string(properties->at(0)->getName().data()));
    EXPECT_EQ(2u, properties->at(0)->getValue()->getArray()->entries());
    EXPECT_TRUE(properties->at(0)->getValue()->getType()->isArray());
    EXPECT_TRUE(values->isEmpty());
    EXPECT_TRUE(type.IsNull());
    EXPECT_FALSE(finished);
    EXPECT_FALSE(WSManUtil::isArrayFinished(values, "a", "a"));
}

namespace {

// The instance element of thing() in a fresh reply body.
WXNSmrPtr<SOAPElement> thingElement(const WXNSmrPtr<SOAPMessage>& request)
{
    Reply r = replyTo(request);
    std::ostringstream scratch;
    return WSManUtil::streamInstance(r.context, r.body, scratch, *thing(), WSManUtil::NameListPtr(), false,
                                     WXNSmrPtr<IWexaClass>(), false, false, false, false);
}

}  // namespace

TEST(WSManFragments, XPath)
{
    WXNSmrPtr<SOAPMessage> request = ownRequest();
    const std::string i = " xmlns:i=\"" + CLASS_URI + "CIM_Thing\"";
    struct Case {
        const char* expression;
        std::string fragment;  // "" when nothing is selected
    } cases[] = {
        {"/i:CIM_Thing/i:Name/text()", "<m:XmlFragment>a&amp;&lt;b&gt;\"'\t</m:XmlFragment>"},
        {"//i:When | //i:Blank", "<m:XmlFragment" + i +
                                     "><i:Blank/><i:When>20240102030405.000000+000</i:When></m:XmlFragment>"},
        {"count(//i:List)", "<m:XmlFragment>3</m:XmlFragment>"},
        {"//Blank", "<m:XmlFragment" + i + "><i:Blank/></m:XmlFragment>"},
        {"//i:Nothing", ""},
    };
    for (const Case& c : cases) {
        XmlFragmentProcessor processor(SOAPStringPtr(new SOAPString(c.expression)), request);
        WXNSmrPtr<SOAPElement> fragment = processor.makeXmlFragmentFromXPath(thingElement(request));
        EXPECT_EQ(c.fragment, fragment.IsNull() ? std::string() : printed(fragment)) << c.expression;
    }
    EXPECT_TRUE(XmlFragmentProcessor(SOAPStringPtr(), request).makeXmlFragmentFromXPath(thingElement(request)).IsNull());
    EXPECT_FALSE(XmlFragmentProcessor::isValidXPathExpression(SOAPStringPtr()));
    EXPECT_FALSE(XmlFragmentProcessor::isValidXPathExpression(SOAPStringPtr(new SOAPString("//["))));
    EXPECT_TRUE(XmlFragmentProcessor::isValidXPathExpression(SOAPStringPtr(new SOAPString("//a/b"))));
}

TEST(WSManFragments, QueryResults)
{
    WXNSmrPtr<SOAPMessage> request = ownRequest();
    XmlFragmentProcessor processor(SOAPStringPtr(new SOAPString("SELECT * FROM CIM_T")), request);
    WXNSmrPtr<SOAPElement> known = SOAPElement::makeElement("CIM_T", "i", CLASS_URI + "CIM_T");
    known->addNamespaceDeclaration("i", CLASS_URI + "CIM_T");
    WXNSmrPtr<SOAPElement> a = SOAPElement::makeElement("A", "i", CLASS_URI + "CIM_T");
    a->setTextValue("1");
    known->addChildElement(a);
    EXPECT_EQ(known.Get(), processor.makeXmlFragment(known).Get());
    EXPECT_EQ("<m:XmlFragment xmlns:i=\"" + CLASS_URI + "CIM_T\"><i:A>1</i:A></m:XmlFragment>", printed(known));

    WXNSmrPtr<SOAPElement> classless = SOAPElement::makeElement("", "i", CLASS_URI);
    classless->addNamespaceDeclaration("i", CLASS_URI);
    WXNSmrPtr<SOAPElement> b = SOAPElement::makeElement("B", "i", CLASS_URI);
    b->setTextValue("2");
    classless->addChildElement(b);
    WXNSmrPtr<SOAPElement> fragment = XmlFragmentProcessor(SOAPStringPtr(), request).makeXmlFragment(classless);
    EXPECT_EQ("<m:XmlFragment><B>2</B></m:XmlFragment>", printed(fragment));
}

namespace {

// A records-nothing callback: the reference tree keeps every item.
class Keep : public SOAPElement::StreamInstanceCallback {
public:
    void newInstance(WXNSmrPtr<SOAPElement>, WXNSmrPtr<SOAPElement>) override {}
    void endOfInstances() override {}
    void endOfSequence() override {}
};

// A pull reply of count items built as the item writers build it, handed
// item by item to the callback; the items element without prefix when
// bareItems.
std::string streamed(const WXNSmrPtr<SOAPMessage>& request, WSManUtil::RESPONSE_TYPE form, int count,
                     bool bareItems, bool useFragment, bool keepAll)
{
    Reply r = replyTo(request);
    std::ostringstream out;
    PartialXMLPrint writer(request, r.message->getEnvelope(), form, out, useFragment);
    Keep keep;
    SOAPElement::StreamInstanceCallback& callback = keepAll ? static_cast<SOAPElement::StreamInstanceCallback&>(keep)
                                                            : writer;
    const char* const en = "http://schemas.xmlsoap.org/ws/2004/09/enumeration";
    WXNSmrPtr<SOAPElement> response = SOAPElement::makeElement("PullResponse", "n", en);
    r.body->addChildElement(response);
    WXNSmrPtr<SOAPElement> context = SOAPElement::makeElement("EnumerationContext", "n", en);
    context->setTextValue("ctx");
    response->addChildElement(context);
    WXNSmrPtr<SOAPElement> items = SOAPElement::makeElement("Items", bareItems ? "" : "n", en);
    response->addChildElement(items);
    items->setParent(response);
    for (int k = 0; k < count; ++k) {
        WXNSmrPtr<SOAPElement> current = items;
        if (form == WSManUtil::PULL_WITH_PATH_RSP) {
            current = SOAPElement::makeElement("Item", "m", "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd");
            items->addChildElement(current);
            current->setParent(items);
        }
        std::ostringstream scratch;
        WXNSmrPtr<IWexaObject> object(new CWexaObject(WXNString("root/x"), WXNString("CIM_T"), WXNString(""),
                                                      props({prop("A", str(std::to_string(k).c_str())),
                                                             prop("B", str("b"))})));
        WSManUtil::streamInstance(r.context, current, scratch, *object, WSManUtil::NameListPtr(), true,
                                  WXNSmrPtr<IWexaClass>(), false, false, form == WSManUtil::PULL_WITH_PATH_RSP,
                                  form == WSManUtil::PULL_ONLY_PATH_RSP);
        callback.newInstance(current, current->getChildElementVectorReference().front());
    }
    callback.endOfInstances();
    response->addChildElement(SOAPElement::makeElement("EndOfSequence", "n", en));
    callback.endOfSequence();
    std::string text = keepAll ? print(r.message) : out.str();
    // Each reply has its own MessageID.
    const std::string::size_type id = text.find("<a:MessageID>");
    if (id != std::string::npos)
        text.erase(id, text.find("</a:MessageID>") - id);
    return text;
}

}  // namespace

TEST(WSManPartialPrint, StreamedEqualsWhole)
{
    WXNSmrPtr<SOAPMessage> request = ownRequest();
    const WSManUtil::RESPONSE_TYPE forms[] = {WSManUtil::PULL_RSP, WSManUtil::PULL_WITH_PATH_RSP,
                                              WSManUtil::PULL_ONLY_PATH_RSP, WSManUtil::ENUMERATE_RSP};
    for (WSManUtil::RESPONSE_TYPE form : forms)
        for (int count : {0, 1, 3})
            for (bool bare : {false, true})
                EXPECT_EQ(streamed(request, form, count, bare, false, true),
                          streamed(request, form, count, bare, false, false))
                    << form << " " << count << " " << bare;
}

TEST(WSManPartialPrint, FragmentsPerItem)
{
    struct Case {
        const char* dialect;
        const char* expression;
        WSManUtil::RESPONSE_TYPE form;
        bool useFragment;
        const char* present;
        const char* absent;
    } cases[] = {
        {XPATH, "//i:A", WSManUtil::PULL_RSP, true, "<m:XmlFragment xmlns:i=", "<i:CIM_T"},
        {XPATH, "//i:A", WSManUtil::PULL_RSP, false, "<i:CIM_T", "XmlFragment"},
        {XPATH, "//i:A", WSManUtil::PULL_ONLY_PATH_RSP, true, "<a:EndpointReference", "XmlFragment"},
        // Nothing selected: the Item keeps its reference alone.
        {XPATH, "//i:Nothing", WSManUtil::PULL_WITH_PATH_RSP, true, "<m:Item><a:EndpointReference>", "<i:CIM_T"},
        {CQL, "SELECT A FROM CIM_T", WSManUtil::PULL_RSP, true, "<m:XmlFragment xmlns:i=", "<i:CIM_T"},
        {"urn:other", "x", WSManUtil::PULL_RSP, true, "<i:CIM_T", "XmlFragment"},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<SOAPMessage> request = ownRequest();
        WXNSmrPtr<WSManagementInfo> info = WSManUtil::getMessageContext(request)->getWsManInfo();
        info->setFragmentDialect(SOAPStringPtr(new SOAPString(c.dialect)));
        info->setFragmentDialectExpression(SOAPStringPtr(new SOAPString(c.expression)));
        const std::string out = streamed(request, c.form, 2, false, c.useFragment, false);
        EXPECT_NE(std::string::npos, out.find(c.present)) << c.expression << " " << c.form << "\n" << out;
        EXPECT_EQ(std::string::npos, out.find(c.absent)) << c.expression << " " << c.form << "\n" << out;
        EXPECT_NE(std::string::npos, out.find("</n:Items><n:EndOfSequence/>")) << out;
    }
}

TEST(WSManIdentify, Reply)
{
    const char* const id = "http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd";
    std::ostringstream plain;
    WSManUtil::sendIdentifyResponse(
        parse("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:wsmid=\"" + std::string(id) +
              "\"><s:Header/><s:Body><wsmid:Identify/></s:Body></s:Envelope>")
            .message,
        plain);
    const std::string out = plain.str();
    // The declaration comes first: nothing may precede it in an XML document.
    EXPECT_EQ(0u, out.find("<?xml version=\"1.0\"?><s:Envelope"));
    EXPECT_EQ(std::string::npos, out.find("Action"));
    const std::string expectedBody =
        "<s:Body><wsmid:IdentifyResponse>"
        "<wsmid:ProtocolVersion>http://www.w3.org/2003/05/soap-envelope</wsmid:ProtocolVersion>"
        "<wsmid:ProtocolVersion>http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd</wsmid:ProtocolVersion>"
        "<wsmid:ProtocolVersion>http://schemas.xmlsoap.org/ws/2004/08/addressing</wsmid:ProtocolVersion>"
        "<wsmid:ProtocolVersion>http://www.w3.org/2005/08/addressing</wsmid:ProtocolVersion>"
        "<wsmid:ProtocolVersion>http://schemas.xmlsoap.org/ws/2004/09/enumeration</wsmid:ProtocolVersion>"
        "<wsmid:ProtocolVersion>http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd</wsmid:ProtocolVersion>"
        "<wsmid:ProductVendor>";
    EXPECT_NE(std::string::npos, out.find(expectedBody)) << out;
    EXPECT_NE(std::string::npos, out.find("<wsmid:ProductVersion>QUMO Version 2.7.3.1.0.5D (Build Date &amp; Time: "))
        << out;
    EXPECT_EQ(out.size() - 2, out.rfind("\r\n"));
    EXPECT_NO_THROW(parse(out));

    // With addressing headers the reply answers in the client's prefixes.
    std::ostringstream addressed;
    WSManUtil::sendIdentifyResponse(ownRequest(), addressed);
    EXPECT_NE(std::string::npos, addressed.str().find("<a:RelatesTo>uuid:1</a:RelatesTo>"));
    EXPECT_NE(std::string::npos, addressed.str().find("xmlns:wsmid=\"" + std::string(id) + "\""));
}

namespace {

typedef qumo::MultiResponseCollection<WXNSmrPtr<IWexaObject> > Objects;

template <class T>
WXNSmrPtr<IWexaValue> typed(T value, const WXNSmrPtr<IWexaType>& type)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, type));
}

// Instances that take every way of the item writer: atomic values with
// markup, characters XML cannot carry and DEL, null and empty values,
// arrays, references, embedded instances, an array entry that fails, no
// properties at all, and a class name the namespace attribute escapes.
std::vector<WXNSmrPtr<IWexaObject> > itemCases()
{
    Values broken(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    broken->append(str("x"));
    broken->append(WXNSmrPtr<IWexaValue>(new UnreadableValue()));
    std::vector<WXNSmrPtr<IWexaObject> > objects;
    objects.push_back(thing());
    objects.push_back(WXNSmrPtr<IWexaObject>(
        new CWexaObject(WXNString("root/x"), WXNString("CIM_T"), WXNString(""),
                        props({prop("A", str("1")), prop("Ctl", str("a\x01z\x7f\r\n\t<&>\"]]>\xc3\xa9")),
                               prop("Key", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("k"), CWexaType::string))),
                               prop("B", str("2"))}))));
    objects.push_back(WXNSmrPtr<IWexaObject>(
        new CWexaObject(WXNString("root/x"), WXNString("CIM_T"), WXNString(""),
                        props({prop("L", WXNSmrPtr<IWexaValue>(new CWexaValue(broken, CWexaType::string))),
                               prop("N", str("n"))}))));
    objects.push_back(WXNSmrPtr<IWexaObject>(
        new CWexaObject(WXNString("root/x"), WXNString("CIM_Empty"), WXNString(""), props({}))));
    // Every kind of scalar the writer reads itself, beside those it leaves
    // to the value's own text.
    objects.push_back(WXNSmrPtr<IWexaObject>(new CWexaObject(
        WXNString("root/x"), WXNString("CIM_N"), WXNString(""),
        props({prop("U64", typed(WXNuint64(18446744073709551615ull), CWexaType::uint64)),
               prop("S64", typed(WXNsint64(-9223372036854775807ll - 1), CWexaType::sint64)),
               prop("U32", typed(4294967295u, CWexaType::uint32)), prop("S32", typed(-7, CWexaType::sint32)),
               prop("U16", typed(static_cast<unsigned short>(65535), CWexaType::uint16)),
               prop("S16", typed(static_cast<short>(-32768), CWexaType::sint16)),
               prop("U8", typed(static_cast<unsigned char>(200), CWexaType::uint8)),
               prop("R64", WXNSmrPtr<IWexaValue>(new CWexaValue(2.5, CWexaType::real64))),
               prop("T", WXNSmrPtr<IWexaValue>(new CWexaValue(true, CWexaType::boolean))),
               prop("F", WXNSmrPtr<IWexaValue>(new CWexaValue(false, CWexaType::boolean))),
               prop("Unset", WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::uint32))),
               prop("Nul", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("ab\0cd", 5)))),
               prop("Lead", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("\0x", 2)))),
               prop("Dropped", str("\x01")),
               prop("Stamp", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNdatetime("20260101010203.000004+000"))))}))));
    objects.push_back(WXNSmrPtr<IWexaObject>(new CWexaObject(WXNString("root/x"), WXNString("CIM_\"A&B<"),
                                                             WXNString(""), props({prop("A", str("a"))}))));
    // Long values are scanned in runs: each byte the writers replace, keep
    // or drop, at the edges of a run and in the tail after the last one.
    Props longValues(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    const char bytes[] = {'&', '<', '>', '"', '\x01', '\x1f', '\x7f', '\t', '\n', '\r', ' ', '\x80'};
    size_t named = 0;
    for (char c : bytes)
        for (size_t at : {0, 1, 15, 16, 17, 31, 32, 40, 47, 48, 49}) {
            std::string value(50, 'v');
            value[at] = c;
            longValues->append(prop(("V" + std::to_string(named++)).c_str(), str(value.c_str())));
        }
    // Values of 64 bytes and more are scanned 32 and 64 at a time where the
    // processor has AVX2.
    for (char c : bytes)
        for (size_t at : {31, 32, 63, 64, 65, 95, 127, 128, 150}) {
            std::string value(151, 'w');
            value[at] = c;
            longValues->append(prop(("V" + std::to_string(named++)).c_str(), str(value.c_str())));
        }
    longValues->append(prop("Many", str((std::string(40, '&') + std::string(40, 'a') + "\x01<").c_str())));
    objects.push_back(WXNSmrPtr<IWexaObject>(
        new CWexaObject(WXNString("root/x"), WXNString("CIM_ALongClassName\"Of&Markup<And>Spaces\tTabs\nEnd"),
                        WXNString(""), longValues)));
    return objects;
}

// The item as the reply tree holds and prints it.
std::string treeItem(const Reply& r, IWexaObject& object, WSManUtil::RESPONSE_TYPE form,
                     const WSManUtil::NameListPtr& list)
{
    const bool withPath = form == WSManUtil::PULL_WITH_PATH_RSP;
    WXNSmrPtr<SOAPElement> items = SOAPElement::makeElement("Items", "n", "urn:n");
    WXNSmrPtr<SOAPElement> current = items;
    if (withPath) {
        current = SOAPElement::makeElement("Item", "m", "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd");
        items->addChildElement(current);
    }
    std::ostringstream scratch;
    WSManUtil::streamInstance(r.context, current, scratch, object, list, true, WXNSmrPtr<IWexaClass>(), false, false,
                              withPath, form == WSManUtil::PULL_ONLY_PATH_RSP);
    return children(items);
}

// A reply of the objects through streamInstances: streamed by the reply
// writer, or (keepAll) the whole tree printed at once.
std::string streamedReply(const WXNSmrPtr<SOAPMessage>& request, WSManUtil::RESPONSE_TYPE form,
                          const std::vector<WXNSmrPtr<IWexaObject> >& objects, const WSManUtil::NameListPtr& list,
                          bool keepAll)
{
    Reply r = replyTo(request);
    WXNSmrPtr<Objects> collection = Objects::newCollection(0, -1);
    for (const WXNSmrPtr<IWexaObject>& object : objects)
        collection->add(object, true);
    collection->allowComplete();
    std::ostringstream out;
    PartialXMLPrint writer(request, r.message->getEnvelope(), form, out, true);
    Keep keep;
    SOAPElement::StreamInstanceCallback& callback = keepAll ? static_cast<SOAPElement::StreamInstanceCallback&>(keep)
                                                            : writer;
    WSManUtil::streamInstances(r.context, r.body, collection, form, callback, list, true, WXNSmrPtr<IWexaClass>(),
                               false, false, WXNString("ctx"), true);
    std::string text = keepAll ? print(r.message) : out.str();
    const std::string::size_type id = text.find("<a:MessageID>");
    if (id != std::string::npos)
        text.erase(id, text.find("</a:MessageID>") - id);
    return text;
}

WSManUtil::NameListPtr someNames()
{
    WSManUtil::NameListPtr list(new WXNValSlist<WXNString>());
    list->append("b");
    list->append("Missing");
    list->append("Ctl");
    list->append("L");
    list->append("Emb");
    return list;
}

}  // namespace

TEST(WSManItemWriter, SameBytesAsTheTree)
{
    ServerLog log;
    Reply r = replyTo(ownRequest());
    const WSManUtil::RESPONSE_TYPE forms[] = {WSManUtil::ENUMERATE_RSP, WSManUtil::PULL_RSP,
                                              WSManUtil::PULL_WITH_PATH_RSP, WSManUtil::PULL_ONLY_PATH_RSP};
    const std::vector<WXNSmrPtr<IWexaObject> > objects = itemCases();
    for (const WSManUtil::NameListPtr& list : {WSManUtil::NameListPtr(), someNames()})
        for (WSManUtil::RESPONSE_TYPE form : forms) {
            // One writer serves a whole reply, classes changing between items.
            InstanceItemWriter writer(r.context, form, list, true, WXNSmrPtr<IWexaClass>());
            for (size_t k = 0; k < objects.size(); ++k) {
                std::ostringstream out;
                writer.write(out, *objects[k]);
                EXPECT_EQ(treeItem(r, *objects[k], form, list), out.str())
                    << "form " << form << ", object " << k << ", list " << !list.IsNull();
            }
        }
    // The values that would break the reply are written as the tree writes them.
    std::ostringstream out;
    InstanceItemWriter(r.context, WSManUtil::PULL_RSP, WSManUtil::NameListPtr(), true, WXNSmrPtr<IWexaClass>())
        .write(out, *objects[1]);
    EXPECT_NE(std::string::npos, out.str().find("<i:Ctl>az\r\n\t&lt;&amp;&gt;\"]]&gt;\xc3\xa9</i:Ctl>")) << out.str();
    std::ostringstream numbers;
    InstanceItemWriter(r.context, WSManUtil::PULL_RSP, WSManUtil::NameListPtr(), true, WXNSmrPtr<IWexaClass>())
        .write(numbers, *objects[4]);
    for (const char* part : {"<i:U64>18446744073709551615</i:U64>", "<i:S64>-9223372036854775808</i:S64>",
                             "<i:U8>200</i:U8>", "<i:T>true</i:T><i:F>false</i:F><i:Unset xsi:nil=\"true\"/>", "<i:Nul>ab</i:Nul>",
                             "<i:Lead/><i:Dropped></i:Dropped>", "<i:Stamp>20260101010203.000004+000</i:Stamp>"})
        EXPECT_NE(std::string::npos, numbers.str().find(part)) << part << "\n" << numbers.str();
    std::ostringstream empty;
    InstanceItemWriter(r.context, WSManUtil::PULL_RSP, WSManUtil::NameListPtr(), true, WXNSmrPtr<IWexaClass>())
        .write(empty, *objects[3]);
    EXPECT_EQ("<i:CIM_Empty xmlns:i=\"" + CLASS_URI +
                  "CIM_Empty\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>",
              empty.str());
}

// An association's item of a pull with references, whole: the ends are
// the properties' own content, the item's reference and the reference
// held by its key selector are EndpointReference elements.
TEST(WSManItemWriter, AssociationItemWhole)
{
    Reply r = replyTo(ownRequest());
    const WXNSmrPtr<IWexaInstanceName> leaf = path("CIM_Leaf", "root/in", props({prop("K", str("1"))}));
    const WXNSmrPtr<IWexaInstanceName> other = path("CIM_Leaf", "root/in", props({prop("K", str("2"))}));
    CWexaObject link(WXNString("root/in"), WXNString("CIM_Link"), WXNString(""),
                     props({WXNSmrPtr<IWexaProperty>(new CWexaProperty("Left", reference(leaf), true)),
                            WXNSmrPtr<IWexaProperty>(new CWexaProperty("Right", reference(other), true))}));
    const std::string leafSelectors =
        "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector><m:Selector Name=\"K\">1</m:Selector>";
    const std::string otherSelectors =
        "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector><m:Selector Name=\"K\">2</m:Selector>";
    const std::string expected =
        "<m:Item><i:CIM_Link xmlns:i=\"" + CLASS_URI + "CIM_Link\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<i:Left>" + eprContent(CLASS_URI + "CIM_Leaf", leafSelectors) + "</i:Left><i:Right>" +
        eprContent(CLASS_URI + "CIM_Leaf", otherSelectors) + "</i:Right></i:CIM_Link>" +
        epr(CLASS_URI + "CIM_Link", "<m:Selector Name=\"__cimnamespace\">root/in</m:Selector><m:Selector Name=\"Left\">" +
                                        epr(CLASS_URI + "CIM_Leaf", leafSelectors) +
                                        "</m:Selector><m:Selector Name=\"Right\">" +
                                        epr(CLASS_URI + "CIM_Leaf", otherSelectors) + "</m:Selector>") +
        "</m:Item>";
    std::ostringstream out;
    InstanceItemWriter(r.context, WSManUtil::PULL_WITH_PATH_RSP, WSManUtil::NameListPtr(), true,
                       WXNSmrPtr<IWexaClass>())
        .write(out, link);
    EXPECT_EQ(expected, out.str());
    // The items of an enumeration of references alone.
    std::ostringstream only;
    InstanceItemWriter(r.context, WSManUtil::PULL_ONLY_PATH_RSP, WSManUtil::NameListPtr(), true,
                       WXNSmrPtr<IWexaClass>())
        .write(only, link);
    EXPECT_EQ(expected.substr(expected.find("<a:EndpointReference>"),
                              expected.size() - expected.find("<a:EndpointReference>") - std::string("</m:Item>").size()),
              only.str());
}

TEST(WSManItemWriter, FailureWithoutToleranceIsLetThrough)
{
    Reply r = replyTo(ownRequest());
    InstanceItemWriter writer(r.context, WSManUtil::PULL_RSP, WSManUtil::NameListPtr(), false,
                              WXNSmrPtr<IWexaClass>());
    std::ostringstream out;
    EXPECT_THROW(writer.write(out, *itemCases()[2]), WexaBaseException);
    EXPECT_EQ("", out.str());
}

TEST(WSManItemWriter, StreamedReplyEqualsWholeTree)
{
    ServerLog log;
    const WSManUtil::RESPONSE_TYPE forms[] = {WSManUtil::PULL_RSP, WSManUtil::PULL_WITH_PATH_RSP,
                                              WSManUtil::PULL_ONLY_PATH_RSP};
    std::vector<WXNSmrPtr<IWexaObject> > all = itemCases();
    for (const char* dialect : {"", XPATH})
        for (WSManUtil::RESPONSE_TYPE form : forms)
            for (size_t count : {size_t(0), size_t(1), all.size()}) {
                WXNSmrPtr<SOAPMessage> request =
                    ownRequest("<n:Pull><n:EnumerationContext>ctx</n:EnumerationContext></n:Pull>");
                if (*dialect != '\0') {
                    // Fragments take the tree's way item by item.
                    WXNSmrPtr<WSManagementInfo> info = WSManUtil::getMessageContext(request)->getWsManInfo();
                    info->setFragmentDialect(SOAPStringPtr(new SOAPString(dialect)));
                    info->setFragmentDialectExpression(SOAPStringPtr(new SOAPString("//i:A")));
                }
                const std::vector<WXNSmrPtr<IWexaObject> > objects(all.begin(), all.begin() + count);
                const std::string whole = streamedReply(request, form, objects, WSManUtil::NameListPtr(), true);
                const std::string streamed = streamedReply(request, form, objects, WSManUtil::NameListPtr(), false);
                if (*dialect == '\0') {
                    EXPECT_EQ(whole, streamed) << form << " " << count;
                } else if (count == all.size() && form != WSManUtil::PULL_ONLY_PATH_RSP) {
                    EXPECT_NE(std::string::npos, streamed.find("XmlFragment")) << form << " " << count << streamed;
                }
            }
}

namespace {

// An instance as a class binding holds it: its class's own properties,
// and those of its base class only when asked to include them.
class BoundInstance : public IWexaObject {
public:
    BoundInstance(const char* className, Props own, Props inherited)
        : _className(className), _own(own), _inherited(inherited)
    {
    }
    const WXNString& getClassName() const override { return _className; }
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override
    {
        return path(_className.data(), "root/x", props({}));
    }
    size_t getNumberOfProperties(bool includeBaseclass) const override
    {
        return _own->entries() + (includeBaseclass ? _inherited->entries() : 0);
    }
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t position, bool includeBaseclass) override
    {
        if (position < _own->entries())
            return at(*_own, position);
        return includeBaseclass ? at(*_inherited, position - _own->entries()) : WXNSmrPtr<IWexaProperty>();
    }
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name, bool includeBaseclass) override
    {
        for (size_t i = 0; i < getNumberOfProperties(includeBaseclass); ++i) {
            WXNSmrPtr<IWexaProperty> p = getPropertyAt(i, includeBaseclass);
            if (!p.IsNull() && p->getName().equalsIgnoreCase(name))
                return p;
        }
        return WXNSmrPtr<IWexaProperty>();
    }

private:
    static WXNSmrPtr<IWexaProperty> at(const WXNValSlist<WXNSmrPtr<IWexaProperty> >& list, size_t position)
    {
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(const_cast<WXNValSlist<WXNSmrPtr<IWexaProperty> >&>(list));
        for (size_t i = 0; it(); ++i)
            if (i == position)
                return it.key();
        return WXNSmrPtr<IWexaProperty>();
    }

    WXNString _className;
    Props _own;
    Props _inherited;
};

}  // namespace

// Every writer shows the properties an instance inherits, as the CIM-XML
// writer does: the items of every form, with and without a property list,
// the instance of a Get and an embedded instance.
TEST(WSManInstanceWriter, InheritedPropertiesInEveryWriter)
{
    Reply r = replyTo(ownRequest());
    WXNSmrPtr<IWexaObject> object(new BoundInstance(
        "CIM_Bound", props({prop("Own", str("o"))}),
        props({prop("Base", str("b")), prop("Tags", WXNSmrPtr<IWexaValue>(new CWexaValue(
                                                        [] {
                                                            Values v(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
                                                            v->append(str("t1"));
                                                            v->append(str("t2"));
                                                            return v;
                                                        }(),
                                                        CWexaType::string)))})));
    const std::string head =
        "<i:CIM_Bound xmlns:i=\"" + CLASS_URI + "CIM_Bound\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    const std::string whole = head + "<i:Own>o</i:Own><i:Base>b</i:Base><i:Tags>t1</i:Tags><i:Tags>t2</i:Tags></i:CIM_Bound>";
    WSManUtil::NameListPtr list(new WXNValSlist<WXNString>());
    list->append("tags");
    list->append("Base");
    list->append("Own");
    const std::string selected = head + "<i:Tags>t1</i:Tags><i:Tags>t2</i:Tags><i:Base>b</i:Base><i:Own>o</i:Own></i:CIM_Bound>";
    const std::string reference = epr(CLASS_URI + "CIM_Bound", "<m:Selector Name=\"__cimnamespace\">root/x</m:Selector>");
    const struct {
        WSManUtil::RESPONSE_TYPE form;
        bool listed;
        std::string expected;
    } cases[] = {
        {WSManUtil::PULL_RSP, false, whole},
        {WSManUtil::PULL_RSP, true, selected},
        {WSManUtil::PULL_WITH_PATH_RSP, false, "<m:Item>" + whole + reference + "</m:Item>"},
        {WSManUtil::PULL_WITH_PATH_RSP, true, "<m:Item>" + selected + reference + "</m:Item>"},
    };
    for (const auto& c : cases) {
        InstanceItemWriter writer(r.context, c.form, c.listed ? list : WSManUtil::NameListPtr(), true,
                                  WXNSmrPtr<IWexaClass>());
        std::ostringstream out;
        writer.write(out, *object);
        EXPECT_EQ(c.expected, out.str()) << c.form << " " << c.listed;
    }

    // The Get's instance, whole and selected.
    std::ostringstream scratch;
    for (const bool listed : {false, true}) {
        Reply get = replyTo(ownRequest());
        WSManUtil::streamInstance(get.context, get.body, scratch, *object, listed ? list : WSManUtil::NameListPtr(),
                                  false, WXNSmrPtr<IWexaClass>(), false, false, false, false);
        EXPECT_EQ(listed ? selected : whole, children(get.body)) << listed;
    }

    // Embedded in another instance's property.
    Reply outer = replyTo(ownRequest());
    WXNSmrPtr<IWexaObject> holder(new CWexaObject(WXNString("root/x"), WXNString("CIM_Holder"), WXNString(""),
                                                  props({prop("Emb", WXNSmrPtr<IWexaValue>(new CWexaValue(object)))})));
    WSManUtil::streamInstance(outer.context, outer.body, scratch, *holder, WSManUtil::NameListPtr(), false,
                              WXNSmrPtr<IWexaClass>(), false, false, false, false);
    EXPECT_EQ("<i:CIM_Holder xmlns:i=\"" + CLASS_URI +
                  "CIM_Holder\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><i:Emb xmlns:e=\"" + CLASS_URI +
                  "CIM_Bound\" xsi:type=\"e:CIM_Bound_Type\"><e:Own>o</e:Own><e:Base>b</e:Base><e:Tags>t1</e:Tags>"
                  "<e:Tags>t2</e:Tags></i:Emb></i:CIM_Holder>",
              children(outer.body));
}
