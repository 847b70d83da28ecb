#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include "IWexaObject.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"
#include "WexaDOMParser.h"
#include "wxn_test_util.h"

XERCES_CPP_NAMESPACE_USE

namespace {

using wxntest::TempDir;


struct Outcome {
    bool parsed;
    std::string saved;
    std::string err;
};

// Parses content from a file and saves the tree again.
Outcome roundTrip(WexaDOMParser& parser, TempDir& dir, const std::string& content,
                  const std::string& name = "doc.xml")
{
    Outcome out;
    const std::string file = dir.write(name, content);
    testing::internal::CaptureStderr();
    out.parsed = parser.parse(WXNString(file.c_str()));
    std::ostringstream saved;
    parser.saveDOMTree(saved);
    out.err = testing::internal::GetCapturedStderr();
    out.saved = saved.str();
    return out;
}

Outcome roundTrip(TempDir& dir, const std::string& content)
{
    WexaDOMParser parser;
    parser.createParser();
    return roundTrip(parser, dir, content);
}

// One object per element, remembering the object of its enclosing element.
class Visit : public IWexaObject
{
public:
    Visit(const std::string& n, const WXNSmrPtr<IWexaObject>& p) : name(n), parent(p) {}
    std::string name;
    WXNSmrPtr<IWexaObject> parent;
};

class RecordingParser : public WexaDOMParser
{
public:
    WXNSmrPtr<IWexaObject> handleDOMElement(DOMNode* node, WXNSmrPtr<IWexaObject> parent) override
    {
        char* name = XMLString::transcode(node->getNodeName());
        WXNSmrPtr<IWexaObject> object(new Visit(name, parent));
        XMLString::release(&name);
        seen.push_back(object);
        return object;
    }
    std::vector<WXNSmrPtr<IWexaObject> > seen;
};

std::string path(const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull())
        return "-";
    const Visit* v = dynamic_cast<const Visit*>(object.Get());
    return path(v->parent) + "/" + v->name;
}

} // namespace

TEST(WxnDOMParser, SavesEveryNodeKindByteForByte)
{
    TempDir dir;
    const Outcome o = roundTrip(
        dir,
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
        "<!DOCTYPE r [<!ENTITY e \"ent\">]>\n"
        "<!-- c --><?pi some data?><?nodata?>\n"
        "<r x=\"a&amp;b&lt;c&quot;d&gt;\">t&amp;&lt;&gt;\"<![CDATA[<&>]]><e/>&e;<f></f></r>\n");
    EXPECT_TRUE(o.parsed) << o.err;
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<!DOCTYPE r[<!ENTITY e \"ent\">]>"
              "<!-- c --><?pi some data?><?nodata?>"
              "<r x=\"a&amp;b&lt;c&quot;d>\">t&amp;&lt;&gt;\"<![CDATA[<&>]]><e/>&e;<f/></r>",
              o.saved);
    EXPECT_EQ("", o.err);
}

TEST(WxnDOMParser, DoctypeIdentifiers)
{
    TempDir dir;
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<!DOCTYPE a PUBLIC \"-//X//Y\" \"x.dtd\"><a/>", "<!DOCTYPE a PUBLIC \"-//X//Y\" \"x.dtd\"><a/>"},
        {"<!DOCTYPE a SYSTEM \"x.dtd\"><a/>", "<!DOCTYPE a SYSTEM \"x.dtd\"><a/>"},
        {"<!DOCTYPE a><a/>", "<!DOCTYPE a><a/>"},
    };
    for (const Case& c : cases) {
        const Outcome o = roundTrip(dir, c.in);
        EXPECT_TRUE(o.parsed) << c.in << "\n" << o.err;
        EXPECT_EQ(c.out, o.saved) << c.in;
    }
}

TEST(WxnDOMParser, SavesInTheDeclaredEncoding)
{
    TempDir dir;
    // Latin-1 in, Latin-1 out, and the declaration line ends in CR LF.
    Outcome o = roundTrip(dir, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xe9</a>");
    EXPECT_TRUE(o.parsed) << o.err;
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a>caf\xe9</a>", o.saved);

    // Without a declaration: UTF-8, and no declaration is made up.
    o = roundTrip(dir, "<a>caf\xc3\xa9</a>");
    EXPECT_TRUE(o.parsed) << o.err;
    EXPECT_EQ("<a>caf\xc3\xa9</a>", o.saved);

    // A declaration without encoding is written with the one used.
    o = roundTrip(dir, "<?xml version=\"1.0\"?><a/>");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>", o.saved);
}

TEST(WxnDOMParser, DeclarationBelongsToItsOwnDocument)
{
    TempDir dir;
    WexaDOMParser parser;
    parser.createParser();
    Outcome o = roundTrip(parser, dir, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "one.xml");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a/>", o.saved);
    o = roundTrip(parser, dir, "<b>\xc3\xa9</b>", "two.xml");
    EXPECT_TRUE(o.parsed) << o.err;
    EXPECT_EQ("<b>\xc3\xa9</b>", o.saved);
}

TEST(WxnDOMParser, UnrepresentableCharacterRaisesXMLError)
{
    TempDir dir;
    WexaDOMParser parser;
    parser.createParser();
    const std::string file =
        dir.write("euro.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>&#x20AC;</a>");
    ASSERT_TRUE(parser.parse(WXNString(file.c_str())));
    std::ostringstream out;
    try {
        parser.saveDOMTree(out);
        FAIL() << "saved: " << out.str();
    } catch (const WXNXMLError& e) {
        EXPECT_GT(e.GetErrorMessage().length(), 0u);
    }
}

TEST(WxnDOMParser, FailedParsesReportAndReturnFalse)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
        {"missing file", dir.path() + "/nowhere.xml", "nowhere.xml"},
        {"truncated", dir.write("cut.xml", "<a><b>"), "Fatal Error at file \"\", line 1, column 7\n   Message: "},
        {"not well-formed", dir.write("bad.xml", "<a></b>"), "Fatal Error at file \"\", line 1"},
        {"undecodable", dir.write("enc.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xff\xfe</a>"),
         "Fatal Error at file"},
        {"empty", dir.write("empty.xml", ""), "Fatal Error at file"},
        {"URL is not fetched", "http://127.0.0.1:9/x.xml", "An error occured during parsing\n"},
    };
    for (const Case& c : cases) {
        WexaDOMParser parser;
        parser.createParser();
        testing::internal::CaptureStderr();
        const bool parsed = parser.parse(WXNString(c.file.c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(parsed) << c.name;
        EXPECT_NE(std::string::npos, err.find(c.message)) << c.name << ": " << err;
        EXPECT_NE(std::string::npos, err.find("An error occured during parsing\n")) << c.name << ": " << err;
    }
}

TEST(WxnDOMParser, NothingOutsideTheFileIsRead)
{
    TempDir dir;
    const std::string secret = dir.write("secret.txt", "SECRET-TEXT");
    const std::string dtd =
        dir.write("outside.dtd", "<!ENTITY leak \"SECRET-ENTITY\">\n<!ATTLIST a d CDATA \"SECRET-DEFAULT\">\n");

    const std::string general = "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret + "\">]><a>&x;</a>";
    {
        // Fixture check: Xerces left to its defaults does read the file.
        WexaDOMParser keepsXercesInitialised;
        XercesDOMParser bare;
        const std::string file = dir.write("bare.xml", general);
        bare.parse(file.c_str());
        ASSERT_NE(nullptr, bare.getDocument());
        char* text = XMLString::transcode(bare.getDocument()->getDocumentElement()->getTextContent());
        const std::string content = text ? text : "";
        XMLString::release(&text);
        ASSERT_EQ("SECRET-TEXT", content);
    }

    // An external DTD is neither loaded nor its defaults applied.
    Outcome o = roundTrip(dir, "<!DOCTYPE a SYSTEM \"outside.dtd\"><a/>");
    EXPECT_TRUE(o.parsed) << o.err;
    EXPECT_EQ("<!DOCTYPE a SYSTEM \"outside.dtd\"><a/>", o.saved);

    const std::string docs[] = {
        general,
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"secret.txt\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><a>&leak;</a>",
        "<!DOCTYPE a SYSTEM \"file://" + dtd + "\"><a>&leak;</a>",
        "<!DOCTYPE a PUBLIC \"-//x//y\" \"file://" + dtd + "\"><a>&leak;</a>",
    };
    for (const std::string& doc : docs) {
        o = roundTrip(dir, doc);
        EXPECT_EQ(std::string::npos, o.saved.find("SECRET")) << doc << "\n" << o.saved;
        EXPECT_EQ(std::string::npos, o.err.find("SECRET")) << doc << "\n" << o.err;
    }
    // A general external entity resolves to nothing; the document still parses.
    o = roundTrip(dir, general);
    EXPECT_TRUE(o.parsed) << o.err;
    EXPECT_NE(std::string::npos, o.saved.find("<a>&x;</a>")) << o.saved;
}

TEST(WxnDOMParser, EntityExpansionIsCapped)
{
    WexaDOMParser parser;
    parser.createParser();
    // The library's default cap is in force...
    SecurityManager* security = parser.getParser()->getSecurityManager();
    ASSERT_NE(nullptr, security);
    EXPECT_EQ(SecurityManager().getEntityExpansionLimit(), security->getEntityExpansionLimit());

    // ...and enforced. Reaching the default cap costs tens of thousands of
    // entity readers, far too slow under the sanitizers, so lower it here.
    security->setEntityExpansionLimit(500);
    auto laughs = [](int depth) {
        std::string doc = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
        for (int i = 1; i <= depth; ++i) {
            doc += "<!ENTITY l" + std::to_string(i) + " \"";
            for (int j = 0; j < 10; ++j)
                doc += "&l" + std::to_string(i - 1) + ";";
            doc += "\">";
        }
        return doc + "]><a>&l" + std::to_string(depth) + ";</a>";
    };
    TempDir dir;
    const std::string small = dir.write("small.xml", laughs(2));
    const std::string large = dir.write("large.xml", laughs(9));
    testing::internal::CaptureStderr();
    const bool smallParsed = parser.parse(WXNString(small.c_str()));
    const bool largeParsed = parser.parse(WXNString(large.c_str()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(smallParsed) << err;
    EXPECT_FALSE(largeParsed);
    EXPECT_NE(std::string::npos, err.find("Fatal Error at file")) << err;
}

TEST(WxnDOMParser, WalkHandsEveryElementItsParentsObject)
{
    TempDir dir;
    RecordingParser parser;
    parser.createParser();
    const std::string file = dir.write(
        "walk.xml",
        "<!DOCTYPE r [<!ENTITY e \"<hidden/>\">]>"
        "<r><!-- <no/> --><a>text<b/><c><d/></c></a><?pi <no/>?><e2/>&e;<![CDATA[<no/>]]></r>");
    ASSERT_TRUE(parser.parse(WXNString(file.c_str())));
    parser.walkDOMTree(parser.getDOMDocument(), WXNSmrPtr<IWexaObject>());
    std::string paths;
    for (const WXNSmrPtr<IWexaObject>& o : parser.seen)
        paths += path(o) + " ";
    // Elements below an entity reference are skipped with it.
    EXPECT_EQ("-/r -/r/a -/r/a/b -/r/a/c -/r/a/c/d -/r/e2 ", paths);

    // The base hook builds nothing, and the walk still reaches the end.
    WexaDOMParser plain;
    plain.createParser();
    ASSERT_TRUE(plain.parse(WXNString(file.c_str())));
    plain.walkDOMTree(plain.getDOMDocument(), WXNSmrPtr<IWexaObject>());
    EXPECT_TRUE(plain.handleDOMElement(nullptr, WXNSmrPtr<IWexaObject>()).IsNull());
}

TEST(WxnDOMParser, LifecycleWithoutADocument)
{
    TempDir dir;
    WexaDOMParser parser;
    // No parser yet: nothing to parse with, nothing to save.
    EXPECT_EQ(nullptr, parser.getParser());
    EXPECT_FALSE(parser.parse(WXNString(dir.write("a.xml", "<a/>").c_str())));
    std::ostringstream out;
    parser.saveDOMTree(out);
    EXPECT_EQ("", out.str());

    parser.createParser();
    XercesDOMParser* first = parser.getParser();
    parser.createParser();
    EXPECT_EQ(first, parser.getParser());
    ASSERT_TRUE(parser.parse(WXNString((dir.path() + "/a.xml").c_str())));
    EXPECT_NE(nullptr, parser.getDOMDocument());

    parser.resetParser();
    EXPECT_EQ(nullptr, parser.getDOMDocument());
    parser.saveDOMTree(out);
    EXPECT_EQ("", out.str());

    parser.destroyParser();
    EXPECT_EQ(nullptr, parser.getParser());
    EXPECT_EQ(nullptr, parser.getDOMDocument());
}

TEST(WxnDOMParser, LeavesTheSAXFacadeWorking)
{
    // Each wrapper takes and gives back one initialisation of Xerces; the
    // facade's readers must not notice either before or after.
    auto saxParses = [] {
        std::istringstream in("<a>x</a>");
        WXNSAX sax(in);
        sax.parse();
    };
    {
        WexaDOMParser first;
        first.createParser();
    }
    EXPECT_NO_THROW(saxParses());
    {
        WexaDOMParser second;
        second.createParser();
        EXPECT_NO_THROW(saxParses());
    }
    EXPECT_NO_THROW(saxParses());
    TempDir dir;
    EXPECT_EQ("<a/>", roundTrip(dir, "<a></a>").saved);
}
