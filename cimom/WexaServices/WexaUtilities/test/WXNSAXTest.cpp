#include <gtest/gtest.h>

#include <dirent.h>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "WXNBoundsException.h"
#include "WXNSAX.h"
#include "WXNSAXXercesImpl.h"
#include "WXNXMLError.h"
#include "wxn_test_util.h"
#include "wxn_shared_data.h"

namespace {

using wxntest::TempDir;

std::string str(const WXNString& s)
{
    return std::string(s.buffer(), s.length());
}

std::string attributesText(const WXNXMLAttributeList& attributes)
{
    std::string out;
    for (size_t i = 0; i < attributes.getNumberOfAttributes(); ++i) {
        WXNString name;
        WXNString value;
        attributes.getAttributeAt(i, name, value);
        if (i)
            out += ",";
        out += str(name) + "=" + str(value);
    }
    return out;
}

// Records every event as one line: S:name[attrs], B:text, E:name[attrs].
class Recorder : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override
    {
        events.push_back("S:" + str(name) + "[" + attributesText(attributes) + "]");
        return true;
    }
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes) override
    {
        events.push_back("E:" + str(name) + "[" + attributesText(attributes) + "]");
        return true;
    }
    bool processBody(const WXNString& text) override
    {
        events.push_back("B:" + str(text));
        return true;
    }
    bool wantsUntrimmedText() const override { return untrimmed; }

    bool untrimmed = false;
    std::vector<std::string> events;
};

std::vector<std::string> parseEvents(const std::string& xml, bool untrimmed = false)
{
    std::istringstream in(xml);
    Recorder recorder;
    recorder.untrimmed = untrimmed;
    WXNSAX sax(in);
    sax.setStartElementHandler(recorder);
    sax.setEndElementHandler(recorder);
    sax.setBodyHandler(recorder);
    sax.parse();
    return recorder.events;
}

std::string joined(const std::vector<std::string>& events)
{
    std::string out;
    for (const std::string& e : events)
        out += e + "|";
    return out;
}


} // namespace

TEST(WxnSAXFacade, AttributesArriveInReverseOrderAndMatchIgnoringCase)
{
    std::istringstream in("<a x=\"1\" y=\"2\"/>");
    struct Check : WXNSAXElementHandler {
        bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override
        {
            ++starts;
            EXPECT_EQ("a", str(name));
            EXPECT_EQ(2u, attributes.getNumberOfAttributes());
            WXNString n, v;
            attributes.getAttributeAt(0, n, v);
            EXPECT_EQ("y", str(n));
            EXPECT_EQ("2", str(v));
            attributes.getAttributeAt(1, n, v);
            EXPECT_EQ("x", str(n));
            EXPECT_EQ("1", str(v));
            EXPECT_THROW(attributes.getAttributeAt(2, n, v), WXNBoundsException);

            WXNString found("untouched");
            EXPECT_TRUE(attributes.getAttributeByName(WXNString("X"), found));
            EXPECT_EQ("1", str(found));
            found = WXNString("untouched");
            EXPECT_FALSE(attributes.getAttributeByName(WXNString("z"), found));
            EXPECT_EQ("untouched", str(found));
            return true;
        }
        int starts = 0;
    } check;
    WXNSAX sax(in);
    sax.setStartElementHandler(check);
    sax.parse();
    EXPECT_EQ(1, check.starts);
}

TEST(WxnSAXFacade, AttributeListByNameTakesFirstFromFront)
{
    WXNXMLAttributeList list;
    list.addAttribute(WXNString("Name"), WXNString("old"));
    list.addAttribute(WXNString("NAME"), WXNString("new"));
    WXNString value;
    EXPECT_TRUE(list.getAttributeByName(WXNString("name"), value));
    EXPECT_EQ("new", str(value));
    EXPECT_EQ(2u, list.getNumberOfAttributes());
    WXNXMLAttributeList empty;
    EXPECT_EQ(0u, empty.getNumberOfAttributes());
    WXNString n, v;
    EXPECT_THROW(empty.getAttributeAt(0, n, v), WXNBoundsException);
}

TEST(WxnSAXFacade, EventSequences)
{
    struct Case {
        const char* what;
        std::string xml;
        std::string events;
    } cases[] = {
        {"own text joined around a child, trimmed at the ends only",
         "<a>  hello  <b>in</b>  world </a>",
         "S:a[]|S:b[]|B:in|E:b[]|B:hello    world|E:a[]|"},
        {"white space only and empty elements give no body",
         "<r><s> \t\n </s><e/></r>", "S:r[]|S:s[]|E:s[]|S:e[]|E:e[]|E:r[]|"},
        {"carriage return survives trimming", "<a>\n\tx&#13;\n</a>", "S:a[]|B:x\r|E:a[]|"},
        {"namespace prefix dropped from element name, kept on attribute",
         "<p:item xmlns:p=\"urn:x\" p:k=\"v\"/>", "S:item[p:k=v]|E:item[p:k=v]|"},
        {"end sees the start's attributes", "<a k=\"1\"><b j=\"2\">t</b></a>",
         "S:a[k=1]|S:b[j=2]|B:t|E:b[j=2]|E:a[k=1]|"},
        {"CDATA is plain text, comments and PIs are not reported",
         "<?xml version=\"1.0\"?><!-- c --><a><?pi x?><![CDATA[<x>&]]><!-- d --></a>",
         "S:a[]|B:<x>&|E:a[]|"},
        {"entities and character references", "<a v=\"&lt;&amp;\">&#x41;&gt;</a>",
         "S:a[v=<&]|B:A>|E:a[v=<&]|"},
        {"internal entity of the internal subset",
         "<!DOCTYPE a [<!ENTITY e \"ee\">]><a>&e;</a>", "S:a[]|B:ee|E:a[]|"},
        {"UTF-8 text stays UTF-8", "<a n=\"\xc3\xa9\">\xc3\xbc\xe2\x82\xac\xf0\x9d\x84\x9e</a>",
         "S:a[n=\xc3\xa9]|B:\xc3\xbc\xe2\x82\xac\xf0\x9d\x84\x9e|E:a[n=\xc3\xa9]|"},
        {"Latin-1 input arrives as UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>", "S:a[]|B:\xc3\xa9|E:a[]|"},
        {"siblings refill their depth's attributes: same, fewer and more of them",
         "<r><a x=\"1\" y=\"2\"/><b p=\"3\" q=\"4\"/><c z=\"5\"/><d/><e i=\"6\" j=\"7\" k=\"8\"/></r>",
         "S:r[]|S:a[y=2,x=1]|E:a[y=2,x=1]|S:b[q=4,p=3]|E:b[q=4,p=3]|S:c[z=5]|E:c[z=5]|"
         "S:d[]|E:d[]|S:e[k=8,j=7,i=6]|E:e[k=8,j=7,i=6]|E:r[]|"},
        {"a parent's attributes survive its children's",
         "<a k=\"1\"><b k=\"2\"><c k=\"3\"/></b><b k=\"4\"/></a>",
         "S:a[k=1]|S:b[k=2]|S:c[k=3]|E:c[k=3]|E:b[k=2]|S:b[k=4]|E:b[k=4]|E:a[k=1]|"},
        {"values starting in ASCII and going on in UTF-8",
         "<a v=\"ab\xc3\xa9" "cd\"/>", "S:a[v=ab\xc3\xa9" "cd]|E:a[v=ab\xc3\xa9" "cd]|"},
        {"UTF-16 input arrives as UTF-8",
         std::string("\xff\xfe<\0a\0>\0\xe9\0<\0/\0a\0>\0", 18), "S:a[]|B:\xc3\xa9|E:a[]|"},
    };
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(c.events, joined(parseEvents(c.xml))) << c.what;
        } catch (const WXNXMLError& e) {
            ADD_FAILURE() << c.what << ": " << str(e.GetErrorMessage());
        }
    }
}

TEST(WxnSAXFacade, UntrimmedTextOnRequest)
{
    const struct {
        const char* what;
        const char* xml;
        const char* events;
    } cases[] = {
        {"own text joined around a child, ends kept", "<a>  hello  <b>in</b>  world </a>",
         "S:a[]|S:b[]|B:in|E:b[]|B:  hello    world |E:a[]|"},
        {"white space alone is delivered, empty elements still are not",
         "<r><s> \t\n </s><e/><f></f></r>",
         "S:r[]|S:s[]|B: \t\n |E:s[]|S:e[]|E:e[]|S:f[]|E:f[]|E:r[]|"},
        {"line feeds and tabs at the ends, references resolved",
         "<a>\n\tx&#13;&#32;\n</a>", "S:a[]|B:\n\tx\r \n|E:a[]|"},
        {"blank lines between children are the parent's text",
         "<r>\n  <v>1</v>\n</r>", "S:r[]|S:v[]|B:1|E:v[]|B:\n  \n|E:r[]|"},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(c.events, joined(parseEvents(c.xml, true))) << c.what;
        } catch (const WXNXMLError& e) {
            ADD_FAILURE() << c.what << ": " << str(e.GetErrorMessage());
        }
    }
}

TEST(WxnSAXFacade, UntrimmedTextOfChosenElementsOnly)
{
    // Asks for the text of <v> as read; every other element's stays trimmed.
    struct OnlyV : Recorder {
        bool wantsUntrimmedTextOf(const WXNString& name) const override { return str(name) == "v"; }
    } recorder;
    std::istringstream in("<r>\n <v> a\t</v>\n <w> b </w>\n <v>\n</v>\n</r>");
    WXNSAX sax(in);
    sax.setStartElementHandler(recorder);
    sax.setEndElementHandler(recorder);
    sax.setBodyHandler(recorder);
    sax.parse();
    EXPECT_EQ("S:r[]|S:v[]|B: a\t|E:v[]|S:w[]|B:b|E:w[]|S:v[]|B:\n|E:v[]|E:r[]|",
              joined(recorder.events));
}

// Elements nested `depth` deep, each holding the next.
std::string nested(size_t depth)
{
    std::string xml;
    for (size_t i = 0; i < depth; ++i)
        xml += "<e>";
    for (size_t i = 0; i < depth; ++i)
        xml += "</e>";
    return xml;
}

TEST(WxnSAXFacade, NestingIsLimited)
{
    const size_t limit = WXNSAXXercesImpl::kMaxElementDepth;
    EXPECT_EQ(512u, limit);
    struct Case {
        size_t depth;
        bool refused;
    } cases[] = {{limit, false}, {limit + 1, true}, {120000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        std::istringstream in(nested(c.depth));
        Recorder recorder;
        WXNSAX sax(in);
        sax.setStartElementHandler(recorder);
        try {
            sax.parse();
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(c.depth, recorder.events.size());
        } catch (const WXNXMLError& e) {
            EXPECT_TRUE(c.refused) << str(e.GetErrorMessage());
            EXPECT_EQ("Elements nest deeper than 512 levels", str(e.GetErrorMessage()));
            // Refused at the first element too deep: nothing past it was read.
            EXPECT_EQ(limit, recorder.events.size());
        }
    }
}

TEST(WxnSAXFacade, BadDocumentsRaiseXMLError)
{
    struct Case {
        const char* what;
        std::string xml;
        const char* prefix;
    } cases[] = {
        {"breaks off inside an element", "<a><b>text", "Fatal Error @ column "},
        {"breaks off inside a tag", "<a><b x=\"1", "Fatal Error @ column "},
        {"mismatched end tag", "<a></b>", "Fatal Error @ column "},
        {"empty input", "", "Fatal Error @ column "},
        {"two roots", "<a/><b/>", "Fatal Error @ column "},
        {"undeclared entity", "<a>&nope;</a>", "Fatal Error @ column "},
        {"invalid UTF-8 sequence", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>x\xc3\x28y</a>", ""},
        {"truncated UTF-8 sequence at the end", "<a>\xe2\x82", ""},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><a/>", ""},
        {"odd UTF-16 byte count", std::string("\xff\xfe<\0a\0/\0>", 9), ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.xml);
        Recorder recorder;
        WXNSAX sax(in);
        sax.setStartElementHandler(recorder);
        sax.setEndElementHandler(recorder);
        sax.setBodyHandler(recorder);
        try {
            sax.parse();
            ADD_FAILURE() << c.what << ": parsed as a success: " << joined(recorder.events);
        } catch (const WXNXMLError& e) {
            std::string msg = str(e.GetErrorMessage());
            EXPECT_EQ(0u, msg.find(c.prefix)) << c.what << ": " << msg;
            EXPECT_GT(msg.size(), std::string(c.prefix).size()) << c.what << ": no message";
        }
    }
}

TEST(WxnSAXFacade, ErrorMessageCarriesPositionAndXercesText)
{
    try {
        parseEvents("<a>\n<b></c>");
        FAIL() << "mismatched tag parsed";
    } catch (const WXNXMLError& e) {
        std::string msg = str(e.GetErrorMessage());
        EXPECT_NE(std::string::npos, msg.find(" line 2. Message = ")) << msg;
        EXPECT_NE(std::string::npos, msg.find("c")) << msg;
        WXNXMLError copy(e);
        EXPECT_EQ(msg, str(copy.GetErrorMessage()));
    }
}

// Proves the fixture: a reader left at Xerces's defaults does read the file.
static std::string bareXercesBody(const std::string& xml)
{
    XERCES_CPP_NAMESPACE_USE
    struct Collect : DefaultHandler {
        void characters(const XMLCh* const chars, const XMLSize_t length) override
        {
            for (XMLSize_t i = 0; i < length; ++i)
                text += static_cast<char>(chars[i]);
        }
        std::string text;
    } collect;
    XMLPlatformUtils::Initialize();
    SAX2XMLReader* reader = XMLReaderFactory::createXMLReader();
    reader->setContentHandler(&collect);
    reader->setErrorHandler(&collect);
    MemBufInputSource src(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "mem");
    try {
        reader->parse(src);
    } catch (...) {
    }
    delete reader;
    return collect.text;
}

TEST(WxnSAXFacade, ExternalEntitiesAndDTDsAreNeverRead)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string marker = "SECRET-9f3c1b";
    std::string secret = dir.write("secret.txt", marker);
    std::string dtd = dir.write("ext.dtd", "<!ENTITY leak \"" + marker + "\">");
    std::string pe = dir.write("pe.ent", "<!ENTITY leak \"" + marker + "\">");

    const std::string general = "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret +
                                "\">]><a>&x;</a>";
    ASSERT_NE(std::string::npos, bareXercesBody(general).find(marker))
        << "fixture: default Xerces should have read the file";

    const std::string docs[] = {
        general,
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + secret + "\">]><a v=\"1\">&x;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + pe + "\"> %p;]><a>&leak;</a>",
        "<!DOCTYPE a SYSTEM \"file://" + dtd + "\"><a>&leak;</a>",
        "<!DOCTYPE a PUBLIC \"-//x//y\" \"file://" + dtd + "\"><a>&leak;</a>",
    };
    for (const std::string& doc : docs) {
        std::string outcome;
        try {
            outcome = joined(parseEvents(doc));
        } catch (const WXNXMLError& e) {
            outcome = str(e.GetErrorMessage());
        }
        EXPECT_EQ(std::string::npos, outcome.find(marker)) << doc << " -> " << outcome;
    }
    // A general external entity resolves to nothing; the document still parses.
    EXPECT_EQ("S:a[]|E:a[]|", joined(parseEvents(general)));
}

TEST(WxnSAXFacade, EntityExpansionIsCapped)
{
    std::string doc = "<!DOCTYPE a [<!ENTITY e0 \"xxxxxxxxxx\">";
    for (int i = 1; i <= 5; ++i) {
        doc += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            doc += "&e" + std::to_string(i - 1) + ";";
        doc += "\">";
    }
    doc += "]><a>&e5;</a>";
    std::istringstream in(doc);
    struct Count : WXNSAXBodyHandler {
        bool processBody(const WXNString& text) override
        {
            bytes += text.length();
            return true;
        }
        size_t bytes = 0;
    } count;
    WXNSAX sax(in);
    sax.setBodyHandler(count);
    EXPECT_THROW(sax.parse(), WXNXMLError);
    EXPECT_EQ(0u, count.bytes);
}

TEST(WxnSAXFacade, InternalSubsetIsRefusedOnlyWhenAsked)
{
    const std::string docs[] = {
        "<!DOCTYPE a [<!ENTITY e \"ee\">]><a>&e;</a>",
        "<!DOCTYPE a [ ]><a>ee</a>",
        "<!DOCTYPE a SYSTEM \"a.dtd\" [<!ATTLIST a k CDATA #IMPLIED>]><a>ee</a>",
    };
    for (const std::string& doc : docs) {
        EXPECT_EQ("S:a[]|B:ee|E:a[]|", joined(parseEvents(doc))) << doc;
        std::istringstream in(doc);
        Recorder recorder;
        WXNSAX sax(in);
        sax.setStartElementHandler(recorder);
        sax.setBodyHandler(recorder);
        sax.setInternalSubsetRefused(true);
        try {
            sax.parse();
            ADD_FAILURE() << "read: " << doc;
        } catch (const WXNXMLError& e) {
            EXPECT_EQ("The document type declaration has an internal subset",
                      str(e.GetErrorMessage()));
        }
        EXPECT_TRUE(recorder.events.empty()) << doc;
    }
    std::istringstream in("<!DOCTYPE a SYSTEM \"a.dtd\"><a>ee</a>");
    Recorder recorder;
    WXNSAX sax(in);
    sax.setStartElementHandler(recorder);
    sax.setEndElementHandler(recorder);
    sax.setBodyHandler(recorder);
    sax.setInternalSubsetRefused(true);
    sax.parse();
    EXPECT_EQ("S:a[]|B:ee|E:a[]|", joined(recorder.events));
}

TEST(WxnSAXFacade, HandlersAreHandedOverFromInsideCallbacks)
{
    // The outer reader gives each <item> to a sub-reader, which gives
    // control back at the item's end.
    struct Sub : WXNSAXElementHandler, WXNSAXBodyHandler {
        bool processStartElement(const WXNString& name, const WXNXMLAttributeList&) override
        {
            seen.push_back("S:" + str(name));
            return true;
        }
        bool processEndElement(const WXNString& name, const WXNXMLAttributeList&) override
        {
            seen.push_back("E:" + str(name));
            if (str(name) == "item") {
                sax->setStartElementHandler(*outerElements);
                sax->setEndElementHandler(*outerElements);
                sax->setBodyHandler(*outerBody);
            }
            return true;
        }
        bool processBody(const WXNString& text) override
        {
            seen.push_back("B:" + str(text));
            return true;
        }
        WXNSAX* sax = nullptr;
        WXNSAXElementHandler* outerElements = nullptr;
        WXNSAXBodyHandler* outerBody = nullptr;
        std::vector<std::string> seen;
    } sub;
    struct Outer : WXNSAXElementHandler, WXNSAXBodyHandler {
        bool processStartElement(const WXNString& name, const WXNXMLAttributeList&) override
        {
            seen.push_back("S:" + str(name));
            if (str(name) == "item") {
                sax->setStartElementHandler(*sub);
                sax->setEndElementHandler(*sub);
                sax->setBodyHandler(*sub);
            }
            return true;
        }
        bool processEndElement(const WXNString& name, const WXNXMLAttributeList&) override
        {
            seen.push_back("E:" + str(name));
            return true;
        }
        bool processBody(const WXNString& text) override
        {
            seen.push_back("B:" + str(text));
            return true;
        }
        WXNSAX* sax = nullptr;
        Sub* sub = nullptr;
        std::vector<std::string> seen;
    } outer;

    std::istringstream in("<list>head<item><v>1</v>i</item><other>o</other></list>");
    WXNSAX sax(in);
    outer.sax = &sax;
    outer.sub = &sub;
    sub.sax = &sax;
    sub.outerElements = &outer;
    sub.outerBody = &outer;
    sax.setStartElementHandler(outer);
    sax.setEndElementHandler(outer);
    sax.setBodyHandler(outer);
    sax.parse();

    EXPECT_EQ("S:list|S:item|S:other|B:o|E:other|B:head|E:list|", joined(outer.seen));
    EXPECT_EQ("S:v|B:1|E:v|B:i|E:item|", joined(sub.seen));
}

TEST(WxnSAXFacade, HandlerExceptionsPassThroughUnchanged)
{
    struct Thrower : WXNSAXElementHandler {
        bool processEndElement(const WXNString& name, const WXNXMLAttributeList&) override
        {
            if (str(name) == "b")
                throw std::runtime_error("reader refused b");
            return true;
        }
    } thrower;
    std::istringstream in("<a><b/></a>");
    WXNSAX sax(in);
    sax.setEndElementHandler(thrower);
    try {
        sax.parse();
        FAIL() << "handler exception lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("reader refused b", e.what());
    }
}

TEST(WxnSAXFacade, NoHandlersAndOptions)
{
    std::istringstream in("<a x=\"1\">t<b/></a>");
    WXNSAX sax(in);
    EXPECT_FALSE(sax.isCompatibilityMode());
    EXPECT_TRUE(sax.isStdOutputMode());
    sax.setCompatibilityMode(true);
    sax.setStdOutputMode(false);
    EXPECT_TRUE(sax.isCompatibilityMode());
    EXPECT_FALSE(sax.isStdOutputMode());
    EXPECT_NO_THROW(sax.parse());
    EXPECT_TRUE(in.eof());
}

TEST(WxnSAXFacade, FacadesSharingAnImplementationDriveOneParse)
{
    std::istringstream in("<a><b>t</b></a>");
    WXNSmrPtr<WXNSAXImpl> impl(new WXNSAXXercesImpl(in));
    WXNSAX first(impl);
    WXNSAX second(impl);
    Recorder recorder;
    first.setStartElementHandler(recorder);
    first.setEndElementHandler(recorder);
    first.setBodyHandler(recorder);
    second.setCompatibilityMode(true);
    EXPECT_TRUE(first.isCompatibilityMode());
    second.parse();
    EXPECT_EQ("S:a[]|S:b[]|B:t|E:b[]|E:a[]|", joined(recorder.events));
}

TEST(WxnSAXFacade, ReadsLargeDocumentsAcrossReadChunks)
{
    // Text split across many 2048-byte reads and Xerces chunks still
    // arrives as one body per element.
    std::string text(100000, 'x');
    text[50000] = 'y';
    std::vector<std::string> events = parseEvents("<a>" + text + "<b/>" + text + "</a>");
    ASSERT_EQ(5u, events.size());
    EXPECT_EQ("B:" + text + text, events[3]);
}

TEST(WxnSAXFacade, ReadsCIMXMLRequestVectors)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    ASSERT_NE(nullptr, build);
    std::string dirName = std::string(build) + "/source/../shared/testdata/cimxml/vectors";
    if (!wxntest::needSharedData(dirName))
        return;
    DIR* dir = opendir(dirName.c_str());
    if (dir == nullptr)
        FAIL() << "no CIM-XML vectors at " << dirName;
    std::vector<std::string> names;
    while (dirent* ent = readdir(dir)) {
        std::string name = ent->d_name;
        if (name.size() > 12 && name.compare(name.size() - 12, 12, ".request.xml") == 0)
            names.push_back(name);
    }
    closedir(dir);
    ASSERT_FALSE(names.empty());

    for (const std::string& name : names) {
        std::ifstream file(dirName + "/" + name, std::ios::binary);
        struct Check : WXNSAXElementHandler {
            bool processStartElement(const WXNString& n, const WXNXMLAttributeList& attrs) override
            {
                if (depth++ == 0) {
                    root = str(n);
                    WXNString v;
                    hasVersion = attrs.getAttributeByName(WXNString("cimversion"), v);
                }
                return true;
            }
            bool processEndElement(const WXNString&, const WXNXMLAttributeList&) override
            {
                --depth;
                return true;
            }
            int depth = 0;
            std::string root;
            bool hasVersion = false;
        } check;
        WXNSAX sax(file);
        sax.setStartElementHandler(check);
        sax.setEndElementHandler(check);
        try {
            sax.parse();
        } catch (const WXNXMLError& e) {
            ADD_FAILURE() << name << ": " << str(e.GetErrorMessage());
            continue;
        }
        EXPECT_EQ("CIM", check.root) << name;
        EXPECT_TRUE(check.hasVersion) << name;
        EXPECT_EQ(0, check.depth) << name;
    }
}

namespace {

// Reads xml with the thread's kept reader, as a request is read.
std::vector<std::string> threadReaderEvents(const std::string& xml, bool refuseSubset = false)
{
    std::istringstream in(xml);
    WXNSAXThreadReader reader(in);
    Recorder recorder;
    WXNSAX sax(reader.get());
    sax.setStartElementHandler(recorder);
    sax.setEndElementHandler(recorder);
    sax.setBodyHandler(recorder);
    sax.setInternalSubsetRefused(refuseSubset);
    sax.parse();
    return recorder.events;
}

class ThrowingRecorder : public Recorder
{
public:
    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override
    {
        Recorder::processStartElement(name, attributes);
        if (str(name) == "IMETHODCALL")
            throw std::runtime_error("handler refuses");
        return true;
    }
};

} // namespace

TEST(WxnSAXThreadReader, AFailedDocumentLeavesNothingForTheNext)
{
    const std::string good =
        "<?xml version=\"1.0\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"9\" "
        "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"GetClass\"><LOCALNAMESPACEPATH>"
        "<NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"ClassName\">"
        "<CLASSNAME NAME=\"CIM_Two\"/></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
    const std::vector<std::string> alone = parseEvents(good);
    ASSERT_EQ("S:CIM[DTDVERSION=2.0,CIMVERSION=2.0]|S:MESSAGE[PROTOCOLVERSION=1.0,ID=9]|"
              "S:SIMPLEREQ[]|S:IMETHODCALL[NAME=GetClass]|S:LOCALNAMESPACEPATH[]|"
              "S:NAMESPACE[NAME=root]|E:NAMESPACE[NAME=root]|E:LOCALNAMESPACEPATH[]|"
              "S:IPARAMVALUE[NAME=ClassName]|S:CLASSNAME[NAME=CIM_Two]|E:CLASSNAME[NAME=CIM_Two]|"
              "E:IPARAMVALUE[NAME=ClassName]|E:IMETHODCALL[NAME=GetClass]|E:SIMPLEREQ[]|"
              "E:MESSAGE[PROTOCOLVERSION=1.0,ID=9]|E:CIM[DTDVERSION=2.0,CIMVERSION=2.0]|",
              joined(alone));

    // Each first document stops its parse part-way, with elements open,
    // text gathered and attribute lists filled at every depth.
    struct Case {
        const char* what;
        std::string first;
        bool refuseSubset;
        bool handlerThrows;
    } const cases[] = {
        {"breaks off inside text",
         "<CIM CIMVERSION=\"1.0\" DTDVERSION=\"1.1\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">"
         "<SIMPLEREQ>left over text",
         false, false},
        {"breaks off inside a tag",
         "<CIM CIMVERSION=\"1.0\" DTDVERSION=\"1.1\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">"
         "<SIMPLEREQ><IMETHODCALL NAME=\"Enum",
         false, false},
        {"mismatched end tag",
         "<CIM CIMVERSION=\"1.0\"><MESSAGE ID=\"1\">text<SIMPLEREQ></MESSAGE></CIM>", false, false},
        {"internal subset refused",
         "<!DOCTYPE CIM [<!ENTITY x \"yyyy\">]><CIM CIMVERSION=\"2.0\">&x;</CIM>", true, false},
        {"too deep", nested(WXNSAXXercesImpl::kMaxElementDepth + 1), false, false},
        {"a handler throws",
         "<CIM CIMVERSION=\"1.0\"><MESSAGE ID=\"1\"><SIMPLEREQ>text<IMETHODCALL NAME=\"X\">"
         "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>",
         false, true},
    };
    for (const Case& c : cases) {
        ThrowingRecorder throwing;
        Recorder plain;
        Recorder& first = c.handlerThrows ? throwing : plain;
        {
            std::istringstream in(c.first);
            WXNSAXThreadReader reader(in);
            WXNSAX sax(reader.get());
            sax.setStartElementHandler(first);
            sax.setEndElementHandler(first);
            sax.setBodyHandler(first);
            sax.setCompatibilityMode(true);
            sax.setStdOutputMode(false);
            sax.setInternalSubsetRefused(c.refuseSubset);
            bool failed = false;
            try {
                sax.parse();
            } catch (const WXNXMLError&) {
                failed = true;
            } catch (const std::runtime_error&) {
                failed = true;
            }
            ASSERT_TRUE(failed) << c.what;
        }
        const size_t firstEvents = first.events.size();

        std::istringstream in(good);
        WXNSAXThreadReader reader(in);
        WXNSAX sax(reader.get());
        EXPECT_FALSE(sax.isCompatibilityMode()) << c.what;
        EXPECT_TRUE(sax.isStdOutputMode()) << c.what;
        // The first document's handlers hear nothing of the second.
        sax.parse();
        EXPECT_EQ(firstEvents, first.events.size()) << c.what;
        EXPECT_EQ(joined(alone), joined(threadReaderEvents(good))) << c.what;
        // A document with an internal subset is read whole when not refused.
        const std::string withSubset =
            "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>";
        EXPECT_EQ("S:a[]|B:y|E:a[]|", joined(threadReaderEvents(withSubset))) << c.what;
    }
}

TEST(WxnSAXThreadReader, OneThreadKeepsOneReaderAndADocumentInsideAnotherGetsItsOwn)
{
    std::istringstream outer("<a/>");
    std::istringstream inner("<b/>");
    WXNSAXImpl* kept = nullptr;
    {
        WXNSAXThreadReader first(outer);
        kept = first.get().Get();
        WXNSAXThreadReader nested(inner);
        EXPECT_NE(kept, nested.get().Get());
        EXPECT_EQ("S:b[]|E:b[]|", joined(threadReaderEvents("<b/>")));
    }
    std::istringstream again("<c/>");
    WXNSAXThreadReader later(again);
    EXPECT_EQ(kept, later.get().Get());
    // Another thread has a reader of its own.
    WXNSAXImpl* other = nullptr;
    std::thread([&other] {
        std::istringstream in("<d/>");
        WXNSAXThreadReader reader(in);
        other = reader.get().Get();
    }).join();
    EXPECT_NE(kept, other);
}
