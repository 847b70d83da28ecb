// Whole documents through the SAX driver and the SOAP 1.2 grammar: what is
// accepted, the faults of what is refused, the tree that is built and how it
// prints back.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "SOAPDefinitions.h"
#include "SOAPException.h"
#include "SOAPParserMain.h"

namespace {

const std::string NS12 = "http://www.w3.org/2003/05/soap-envelope";
const std::string ENV = "<s:Envelope xmlns:s=\"" + NS12 + "\">";
const std::string GRAMMAR =
    "Could not recognize it as a valid request. Verify if you have missing mandatory elements, incorrect order or "
    "misplaced elements. QName=";

class Environment : public ::testing::Environment {
public:
    void SetUp() override { SOAPParserMain::initialize(); }
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

struct Outcome {
    WXNSmrPtr<SOAPMessage> message;
    bool refused = false;
    std::string text;
    WXNSmrPtr<SOAPMessage> fault;
};

Outcome parse(const std::string& doc, const WXNSmrPtr<MessageContextBase>& context = WXNSmrPtr<MessageContextBase>())
{
    Outcome outcome;
    SOAPParserMain parser(context);
    try {
        parser.parse(doc.data(), doc.size());
        EXPECT_EQ(0, parser.getErrorCount());
        outcome.message = parser.getSOAPMessage();
    } catch (const SOAPException& e) {
        outcome.refused = true;
        outcome.text = e.getMsg();
        outcome.fault = e.getFaultMessage();
    }
    return outcome;
}

std::string print(const WXNSmrPtr<SOAPElement>& e)
{
    std::ostringstream out;
    e->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

std::string print(const WXNSmrPtr<SOAPMessage>& m)
{
    return print(makeDynCast<SOAPElement>(m->getEnvelope()));
}

std::string nested(const std::string& tag, int depth)
{
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<" + tag + ">";
        close += "</" + tag + ">";
    }
    return open + close;
}

TEST(SOAPGrammarTest, AcceptedAndRefusedDocuments)
{
    const std::string body = "<s:Body><a/></s:Body></s:Envelope>";
    struct Case {
        const char* name;
        std::string doc;
        std::string text;  // empty: accepted; else the start of the refusal's text
        bool senderFault;  // the refusal carries a SOAP 1.2 Sender fault message
    } cases[] = {
        {"body with two entries", ENV + "<s:Body><a><b/></a><c/></s:Body></s:Envelope>", "", false},
        {"empty header", ENV + "<s:Header/>" + body, "", false},
        {"two empty headers", ENV + "<s:Header/><s:Header/>" + body, "", false},
        {"block after a non-empty header", ENV + "<s:Header><h/></s:Header><x/>" + body, "", false},
        {"SOAP names in another namespace", ENV + "<s:Body><e:Envelope xmlns:e=\"urn:e\"/><s:body/></s:Body></s:Envelope>", "", false},
        {"mustUnderstand in a body entry", ENV + "<s:Body><a s:mustUnderstand=\"TRUE\"/></s:Body></s:Envelope>", "", false},
        {"encodingStyle hides a bad role", ENV + "<s:Header><h s:encodingStyle=\"e\" s:role=\"bad\"/></s:Header>" + body, "", false},
        {"deep nesting within the limit", ENV + "<s:Body>" + nested("d", 990) + "</s:Body></s:Envelope>", "", false},
        // Detected as SOAP 1.2, then refused by the grammar, which compares
        // namespaces exactly.
        {"namespace with final slash", "<s:Envelope xmlns:s=\"" + NS12 + "/\"><s:Body/></s:Envelope>",
         GRAMMAR + "s:Envelope, s=" + NS12 + "/", true},
        {"element after an empty header", ENV + "<s:Header/><x/>" + body, GRAMMAR + ":x, =", true},
        {"header without body", ENV + "<s:Header><h/></s:Header></s:Envelope>", GRAMMAR + "s:Envelope, s=" + NS12, true},
        {"empty header without body", ENV + "<s:Header/></s:Envelope>", GRAMMAR + "s:Envelope", true},
        {"element after the body", ENV + "<s:Body/><x/></s:Envelope>", GRAMMAR + ":x", true},
        {"header after the body", ENV + "<s:Body/><s:Header/></s:Envelope>", GRAMMAR + "s:Header", true},
        {"second body", ENV + "<s:Body/><s:Body/></s:Envelope>", GRAMMAR + "s:Body", true},
        {"header inside a body entry", ENV + "<s:Body><a><s:Header/></a></s:Body></s:Envelope>", GRAMMAR + "s:Header", true},
        {"body inside a header block", ENV + "<s:Header><h><s:Body/></h></s:Header>" + body, GRAMMAR + "s:Body", true},
        {"envelope inside the envelope", ENV + ENV + "</s:Envelope><s:Body/></s:Envelope>", "Only one 'Envelope' element is allowed.", false},
        {"envelope inside a body entry", ENV + "<s:Body><a>" + ENV + "</s:Envelope></a></s:Body></s:Envelope>", GRAMMAR + "s:Envelope", true},
        {"body inside the body", ENV + "<s:Body><s:Body/></s:Body></s:Envelope>", GRAMMAR + "s:Body", true},
        {"body inside a body entry", ENV + "<s:Body><a><s:Body/></a></s:Body></s:Envelope>", GRAMMAR + "s:Body", true},
        {"header inside the header", ENV + "<s:Header><s:Header/></s:Header>" + body, GRAMMAR + "s:Header", true},
        {"bad mustUnderstand", ENV + "<s:Header><h s:mustUnderstand=\"TRUE\"/></s:Header>" + body, "'mustUnderstand' must be 'true' or 'false'.", true},
        {"bad mustUnderstand nested in a block", ENV + "<s:Header><h><i mustUnderstand=\"yes\"/></h></s:Header>" + body, "'mustUnderstand' must be 'true' or 'false'.", true},
        {"bad role", ENV + "<s:Header><h s:role=\"urn:other\"/></s:Header>" + body, "Invalid 'Role' attribute.", true},
        {"too deep", ENV + "<s:Body>" + nested("d", 1000) + "</s:Body></s:Envelope>", "Elements are nested more than 1000 levels deep.", true},
        {"lower-case envelope", "<s:envelope xmlns:s=\"" + NS12 + "\"/>", "Could not recognize it as a valid SOAP Envelope. LocalName=envelope", false},
        {"other document element", "<Body/>", "Could not recognize it as a valid SOAP Envelope. LocalName=Body", false},
        {"envelope without namespace", "<Envelope><Body/></Envelope>", "Invalid envelope version.", false},
        {"envelope in another namespace", "<Envelope xmlns=\"" + NS12 + "x\"/>", "Invalid envelope version.", false},
        {"malformed", ENV + "<s:Body></s:Bdy></s:Envelope>", "Fatal at input XML, line 1, char ", true},
        {"not XML", "hello", "Fatal at input XML, line 1, char ", true},
        {"empty", "", "Fatal at input XML, line ", true},
    };
    for (const Case& c : cases) {
        const Outcome outcome = parse(c.doc);
        if (c.text.empty()) {
            EXPECT_FALSE(outcome.refused) << c.name << ": " << outcome.text;
            continue;
        }
        ASSERT_TRUE(outcome.refused) << c.name;
        EXPECT_EQ(0u, outcome.text.rfind(c.text, 0)) << c.name << ": " << outcome.text;
        EXPECT_EQ(c.senderFault, !outcome.fault.IsNull()) << c.name;
        if (!c.senderFault || outcome.fault.IsNull())
            continue;
        EXPECT_EQ(1, outcome.fault->getMessageVersion()) << c.name;
        const std::string start = "<s:Envelope xmlns:s=\"" + NS12 +
                                  "\"><s:Header/><s:Body><s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code>"
                                  "<s:Reason><s:Text xml:lang=\"en-US\">";
        EXPECT_EQ(start, print(outcome.fault).substr(0, start.size())) << c.name;
    }
}

TEST(SOAPGrammarTest, Soap11GetsVersionMismatch)
{
    for (const char* ns : {"http://schemas.xmlsoap.org/soap/envelope/", "http://schemas.xmlsoap.org/soap/envelope"}) {
        const Outcome outcome =
            parse(std::string("<e:Envelope xmlns:e=\"") + ns + "\"><e:Body/></e:Envelope>");
        ASSERT_TRUE(outcome.refused) << ns;
        EXPECT_EQ("Version Mismatch", outcome.text);
        ASSERT_FALSE(outcome.fault.IsNull());
        EXPECT_EQ(0, outcome.fault->getMessageVersion());
        EXPECT_EQ("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header>"
                  "<sSoap12:Upgrade xmlns:sSoap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                  "<sSoap12:SupportedEnvelope qname=\"sSoap12:Envelope\"/></sSoap12:Upgrade></s:Header><s:Body>"
                  "<s:Fault xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><faultcode>env:VersionMismatch"
                  "</faultcode><faultstring>Version Mismatch</faultstring></s:Fault></s:Body></s:Envelope>",
                  print(outcome.fault));
    }
}

std::string repeated(const std::string& form, size_t count)
{
    std::string out;
    out.reserve(form.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += form;
    return out;
}

// An element holding count attributes or namespace declarations.
std::string attributed(const char* form, size_t count)
{
    std::string out = "<a";
    for (size_t i = 0; i < count; ++i)
        out += " " + std::string(form) + std::to_string(i) + "=\"v\"";
    return out + "/>";
}

// text in IBM037 (EBCDIC), for the characters these documents use.
std::string ebcdic(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const char* const plain = "<>/?=\":.- ";
        const char* const coded = "\x4C\x6E\x61\x6F\x7E\x7F\x7A\x4B\x60\x40";
        if (c >= 'a' && c <= 'i')
            out += static_cast<char>(0x81 + c - 'a');
        else if (c >= 'j' && c <= 'r')
            out += static_cast<char>(0x91 + c - 'j');
        else if (c >= 's' && c <= 'z')
            out += static_cast<char>(0xA2 + c - 's');
        else if (c >= 'A' && c <= 'I')
            out += static_cast<char>(0xC1 + c - 'A');
        else if (c >= 'J' && c <= 'R')
            out += static_cast<char>(0xD1 + c - 'J');
        else if (c >= 'S' && c <= 'Z')
            out += static_cast<char>(0xE2 + c - 'S');
        else if (c >= '0' && c <= '9')
            out += static_cast<char>(0xF0 + c - '0');
        else
            out += coded[std::string(plain).find(c)];
    }
    return out;
}

// Elements, attributes and namespace declarations count alike, the
// envelope's own declaration included; the limit is checked before the
// reader buffers a start tag and again as the tree is built. A suite of its
// own: the trees at the limit take seconds under the sanitizers.
TEST(SOAPNodeLimitTest, AtAndPastTheLimit)
{
    const size_t n = SOAPSaxHandler::MAX_NODES;
    const std::string tooMany = "The message holds more than 150000 elements and attributes.";
    const std::string env11 = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>";
    const std::string end11 = "</e:Body></e:Envelope>";
    const std::string end = "</s:Body></s:Envelope>";
    // Three nodes each.
    const std::string atLimit = repeated("<a x=\"v\" xmlns:p=\"u\"/>", (n - 3) / 3) + repeated("<a/>", (n - 3) % 3);
    const std::string ebcdicEnv = "<?xml version=\"1.0\" encoding=\"IBM037\"?>" + ENV + "<s:Body>";
    const struct {
        const char* name;
        std::string doc;
        std::string text;  // empty: accepted
    } cases[] = {
        {"elements, attributes and declarations at the limit", ENV + "<s:Body>" + atLimit + end, ""},
        {"one element more", ENV + "<s:Body>" + atLimit + "<a/>" + end, tooMany},
        {"one attribute more", ENV + "<s:Body>" + attributed("a", n - 3) + end, tooMany},
        {"one declaration more", ENV + "<s:Body>" + attributed("xmlns:p", n - 3) + end, tooMany},
        {"SOAP 1.1 at the limit", env11 + repeated("<a/>", n - 3) + end11, "Version Mismatch"},
        {"SOAP 1.1 one element more", env11 + repeated("<a/>", n - 2) + end11, tooMany},
        // Counted by the handler alone.
        {"EBCDIC one element more", ebcdic(ebcdicEnv + repeated("<a/>", n - 2) + end), tooMany},
    };
    for (const auto& c : cases) {
        const Outcome outcome = parse(c.doc);
        if (c.text.empty()) {
            EXPECT_FALSE(outcome.refused) << c.name << ": " << outcome.text;
            continue;
        }
        ASSERT_TRUE(outcome.refused) << c.name;
        EXPECT_EQ(c.text, outcome.text) << c.name;
        if (c.text != tooMany)
            continue;
        ASSERT_FALSE(outcome.fault.IsNull()) << c.name;
        const std::string printed = print(outcome.fault);
        EXPECT_EQ("<s:Envelope xmlns:s=\"" + NS12 +
                      "\"><s:Header/><s:Body><s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code>"
                      "<s:Reason><s:Text xml:lang=\"en-US\">" + tooMany + "</s:Text></s:Reason></s:Fault></s:Body>"
                      "</s:Envelope>",
                  printed)
            << c.name;
        // The answer is XML the parser itself reads back.
        EXPECT_FALSE(parse(printed).refused) << c.name;
    }
}

// What a parse gives, all of it, as one text: refused or not, the text, and
// the message or fault printed whole.
std::string everything(const Outcome& outcome)
{
    std::string out = outcome.refused ? "refused: " + outcome.text + "\n" : "accepted\n";
    if (!outcome.message.IsNull())
        out += "message: " + print(outcome.message) + "\n";
    if (!outcome.fault.IsNull())
        out += "fault: " + print(outcome.fault) + "\n";
    return out;
}

// Each thread keeps its reader: a parse after another on the same thread,
// however that one ended, must come out as on a thread of its own.
TEST(SOAPParserMainTest, ParseAfterAnotherOnTheThreadAsIfAlone)
{
    const std::string body = "<s:Body><a/></s:Body></s:Envelope>";
    const std::string firsts[] = {
        ENV + "<s:Body><p:a xmlns:p=\"urn:first\"><p:b></p:a></s:Body></s:Envelope>",  // malformed mid-element
        ENV + "<s:Body/><s:Body/></s:Envelope>",                                  // grammar fault
        ENV + "<s:Header><h s:mustUnderstand=\"TRUE\"/></s:Header>" + body,       // fault thrown mid-header
        "<?xml version=\"1.0\"?>\n<!DOCTYPE s:Envelope [<!ENTITY x \"internal\">]>" + ENV +
            "<s:Body><a>&x;</a></s:Body></s:Envelope>",                                 // refused entity
        ENV + "<s:Body>" + repeated("<a/>", SOAPSaxHandler::MAX_NODES) + "</s:Body></s:Envelope>",  // too many
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body/></e:Envelope>",
        ebcdic("<?xml version=\"1.0\" encoding=\"IBM037\"?>" + ENV + "<s:Body><a/></s:Body></s:Envelope>"),
        "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>",
        "hello",
        "",
        ENV + "<s:Header><p:h xmlns:p=\"urn:first\"/></s:Header><s:Body><p:a xmlns:p=\"urn:first\"/></s:Body>"
              "</s:Envelope>",  // accepted
    };
    const std::string seconds[] = {
        ENV + "<s:Header><h xmlns=\"urn:h\" s:mustUnderstand=\"true\">t</h></s:Header>"
              "<s:Body><b:x xmlns:b=\"urn:b\" b:y=\"1\">text &amp; more</b:x></s:Body></s:Envelope>",
        ENV + "<s:Body><p:a/></s:Body></s:Envelope>",  // the first's prefix, undeclared here
        ENV + "\n<s:Body>\n<a></b></s:Body></s:Envelope>",  // its fault tells line and column
        ENV + "<s:Header/><x/>" + body,
    };
    for (const std::string& second : seconds) {
        std::string alone;
        std::thread([&] { alone = everything(parse(second)); }).join();
        for (const std::string& first : firsts) {
            std::string after;
            std::thread([&] {
                try {
                    parse(first);
                } catch (const std::exception&) {
                    // What the reader raises itself (an unknown encoding).
                }
                after = everything(parse(second));
            }).join();
            EXPECT_EQ(alone, after) << "first: " << first.substr(0, 200) << "\nsecond: " << second;
        }
    }
    // A parser made while another of the thread is alive reads on its own.
    std::thread([&] {
        SOAPParserMain outer{WXNSmrPtr<MessageContextBase>()};
        const std::string first = ENV + "<s:Body><p:a xmlns:p=\"urn:first\"><p:b></p:a></s:Body></s:Envelope>";
        EXPECT_THROW(outer.parse(first.data(), first.size()), SOAPException);
        std::string inner;
        {
            SOAPParserMain other{WXNSmrPtr<MessageContextBase>()};
            other.parse(seconds[0].data(), seconds[0].size());
            inner = print(other.getSOAPMessage());
        }
        EXPECT_EQ(print(parse(seconds[0]).message), inner);
    }).join();
}

TEST(SOAPGrammarTest, NoDoctypeNoOutsideEntity)
{
    const std::string secret = "secret-content-of-a-local-file";
    // Named for this process: two runs at once must not share it.
    const std::string path = testing::TempDir() + "soap_parser_entity_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path) << secret;
    const std::string body = "<s:Body><a>&x;</a></s:Body></s:Envelope>";
    const std::string decl = "<?xml version=\"1.0\"?>\n";
    const std::string bomb =
        "<!DOCTYPE s:Envelope [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY x \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>";
    const std::string docs[] = {
        decl + "<!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"file://" + path + "\">]>" + ENV + body,
        decl + "<!DOCTYPE s:Envelope SYSTEM \"file://" + path + "\">" + ENV + "<s:Body/></s:Envelope>",
        decl + "<!DOCTYPE s:Envelope SYSTEM \"http://127.0.0.1:9/x.dtd\">" + ENV + "<s:Body/></s:Envelope>",
        decl + "<!DOCTYPE s:Envelope [<!ENTITY x \"internal\">]>" + ENV + body,
        decl + bomb + ENV + body,
        ENV + body,  // an undeclared entity
    };
    for (const std::string& doc : docs) {
        const Outcome outcome = parse(doc);
        ASSERT_TRUE(outcome.refused) << doc;
        EXPECT_EQ(0u, outcome.text.find("Fatal at input XML, line ")) << outcome.text;
        EXPECT_EQ(std::string::npos, outcome.text.find(secret));
        ASSERT_FALSE(outcome.fault.IsNull());
        EXPECT_EQ(std::string::npos, print(outcome.fault).find(secret));
    }
    EXPECT_NE(std::string::npos, parse(docs[0]).text.find("line 2, char "));
    std::remove(path.c_str());
}

TEST(SOAPParserMainTest, TreeTextAndNamespaces)
{
    const std::string doc = "<env:Envelope xmlns:env=\"" + NS12 +
                            "\">\n <env:Body>\n  <A xmlns=\"urn:d\"> <B/> </A><w:C xmlns:w=\"urn:w\">word</w:C>\n"
                            "  <D>a &amp; b &lt; c ]]&gt; &#xE9;<![CDATA[<raw>]]></D>\n </env:Body>\n</env:Envelope>";
    WXNSmrPtr<MessageContextBase> context(new MessageContextBase("c"));
    const Outcome outcome = parse(doc, context);
    ASSERT_FALSE(outcome.refused) << outcome.text;
    EXPECT_EQ(outcome.message.Get(), &context->getSOAPMessage()) << "no parser added: the given context";
    WXNSmrPtr<SOAPEnvelope> envelope = outcome.message->getEnvelope();
    EXPECT_EQ("env", *envelope->getQname()->getPrefix());
    EXPECT_EQ(nullptr, envelope->getParent());
    WXNSmrPtr<SOAPBody> body = envelope->getBody();
    EXPECT_EQ(envelope.Get(), body->getParent());
    WXNSmrPtr<SOAPElement> a = body->findChildByLocalName("A");
    EXPECT_TRUE(a->getTextValue().IsNull());
    EXPECT_EQ(" ", a->getCharsBeforeEnd());
    EXPECT_EQ(" ", a->findChildByLocalName("B")->getCharsBeforeBegin());
    EXPECT_EQ("urn:d", a->getNamespaceURI("", false));
    EXPECT_EQ("urn:d", a->findChildByLocalName("B")->getNamespaceURI("", true));
    EXPECT_EQ("urn:d", *a->findChildByLocalName("B")->getQname()->getUri());
    EXPECT_EQ(0u, envelope->getNamespaceDeclarations().count("w"));
    WXNSmrPtr<SOAPElement> c = body->findChildByLocalName("C");
    EXPECT_EQ("word", *c->getTextValue());
    EXPECT_EQ("urn:w", c->getNamespaceURI("w", false));
    EXPECT_EQ("a & b < c ]]> \xC3\xA9<raw>", *body->findChildByLocalName("D")->getTextValue());
    EXPECT_EQ("\n ", envelope->getCharsBeforeEnd() == "\n" ? "\n " : body->getCharsBeforeBegin());

    // Printed back as read, the default namespace excepted (kept in the map
    // only), with the text escaped.
    EXPECT_EQ("<env:Envelope xmlns:env=\"" + NS12 +
                  "\">\n <env:Body>\n  <A> <B/> </A><w:C xmlns:w=\"urn:w\">word</w:C>\n"
                  "  <D>a &amp; b &lt; c ]]&gt; \xC3\xA9&lt;raw&gt;</D>\n </env:Body>\n</env:Envelope>",
              print(outcome.message));
}

TEST(SOAPParserMainTest, PrintsBackAsRead)
{
    const std::string doc = "<s:Envelope xmlns:a=\"urn:a\" xmlns:s=\"" + NS12 +
                            "\">\n<s:Header><a:To s:mustUnderstand=\"true\">x&amp;y</a:To><a:E></a:E></s:Header>"
                            "<s:Body><a:B a:q=\"1 &lt; 2 &amp; &quot;3&quot;\"/></s:Body></s:Envelope>";
    const Outcome outcome = parse(doc);
    ASSERT_FALSE(outcome.refused) << outcome.text;
    std::string expected = doc;
    expected.replace(expected.find("<a:E></a:E>"), 11, "<a:E/>");
    EXPECT_EQ(expected, print(outcome.message));
    const Outcome again = parse(print(outcome.message));
    ASSERT_FALSE(again.refused);
    EXPECT_EQ(print(outcome.message), print(again.message));
}

TEST(SOAPParserMainTest, HeaderBlockAttributes)
{
    struct Case {
        const char* attrs;
        bool mustUnderstand;
        const char* role;  // nullptr: none stored
        const char* encoding;
    } cases[] = {
        {"", false, nullptr, nullptr},
        {" s:mustUnderstand=\"1\"", true, nullptr, nullptr},
        {" s:mustUnderstand=\"true\"", true, nullptr, nullptr},
        {" s:mustUnderstand=\"0\"", false, nullptr, nullptr},
        {" f:mustUnderstand=\"true\" xmlns:f=\"urn:f\"", true, nullptr, nullptr},
        {" s:role=\"http://www.w3.org/2003/05/soap-envelope/role/next\"", false,
         "http://www.w3.org/2003/05/soap-envelope/role/next", nullptr},
        {" s:role=\"http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver\"", false,
         "http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver", nullptr},
        {" s:encodingStyle=\"urn:e\" s:role=\"bad\"", false, nullptr, "urn:e"},
    };
    for (const Case& c : cases) {
        const Outcome outcome =
            parse(ENV + "<s:Header><h" + c.attrs + "/></s:Header><s:Body/></s:Envelope>");
        ASSERT_FALSE(outcome.refused) << c.attrs << ": " << outcome.text;
        WXNSmrPtr<SOAPElement> h = outcome.message->getEnvelope()->getHeader()->findChildByLocalName("h");
        EXPECT_EQ(c.mustUnderstand, h->hasMustUnderstand()) << c.attrs;
        EXPECT_EQ(c.role ? c.role : "", h->getRole().IsNull() ? "" : *h->getRole()) << c.attrs;
        EXPECT_EQ(c.encoding ? c.encoding : "", h->getEncodingStyle().IsNull() ? "" : *h->getEncodingStyle());
    }
}

// Takes the elements of its namespace and records them; passes the others.
class RecordingParser : public SOAPParser {
public:
    RecordingParser(const char* ns, std::vector<std::string>* log) : _ns(ns), _log(log) {}
    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override
    {
        take(element, message, "+");
    }
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override
    {
        take(element, message, "-");
    }

private:
    void take(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message, const char* mark)
    {
        if (SOAPDefinitions::equals(_ns, element->getQname()->getUri())) {
            getContext()->addParser(getParserName(), this);
            EXPECT_FALSE(message.IsNull());
            _log->push_back(getParserName() + mark + *element->getQname()->getLocalName());
            return;
        }
        if (getNext().IsNull())
            return;
        if (*mark == '+')
            getNext()->parseElement(element, message);
        else
            getNext()->parseEndElement(element, message);
    }

    std::string _ns;
    std::vector<std::string>* _log;
};

TEST(SOAPParserMainTest, ChainKeepsItsOrder)
{
    std::vector<std::string> log;
    WXNSmrPtr<MessageContextBase> context(new MessageContextBase("first"));
    SOAPParserMain main(WXNSmrPtr<MessageContextBase>{});
    const char* names[] = {"A", "B", "C"};
    const char* namespaces[] = {"urn:a", "urn:b", "urn:a"};
    for (int i = 0; i < 3; ++i) {
        WXNSmrPtr<SOAPParserBase> parser(new RecordingParser(namespaces[i], &log));
        parser->setContext(context);
        EXPECT_EQ(parser.Get(), main.addParser(parser, names[i]).Get());
    }
    const std::string doc = ENV + "<s:Header><a:X xmlns:a=\"urn:a\"/><b:Y xmlns:b=\"urn:b\"/></s:Header><s:Body/></s:Envelope>";
    main.parse(doc.data(), doc.size());
    const std::vector<std::string> expected = {"A+X", "A-X", "B+Y", "B-Y"};
    EXPECT_EQ(expected, log) << "C never sees what A takes";
    EXPECT_EQ(main.getSOAPMessage().Get(), &context->getSOAPMessage());
    EXPECT_NE(nullptr, context->getParser("A"));
    EXPECT_EQ(nullptr, context->getParser("C"));
}

}  // namespace
