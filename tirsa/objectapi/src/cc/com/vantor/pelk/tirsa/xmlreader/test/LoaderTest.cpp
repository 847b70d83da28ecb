// The DOM wrapper, the class-definition loader and the performance-data
// reader, on small fixture files (test/fixtures) and on documents written
// by the tests. The loaders' registries are process-wide: every fixture has
// a namespace of its own, and results are compared from where a call began.
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PDCConfigDataParser.h"
#include "PRGParser.h"
#include "XMLWrapper.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/log/Write.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"

namespace xr = com::vantor::pelk::tirsa::xmlreader;
namespace api = com::vantor::pelk::tirsa::api;
namespace blog = com::vantor::pelk::bexl::log;
using api::Type;

namespace {

const std::string FIXTURES = XMLSIM_TEST_DIR "/fixtures/";
const char* const MODULE = "com.vantor.pelk.tirsa.xmlreader ";

// Every record of the default logger goes to one stream for the whole
// program, so that changing its settings does not fill the output.
std::stringstream& sink()
{
    static std::stringstream* const lines = [] {
        auto* stream = new std::stringstream;
        blog::Write& logger = blog::default_write_instance();
        logger.setStream(*stream);
        logger.setOutputMask(blog::Mask_MODULENAME | blog::Mask_SEVERITY);
        logger.setSeverity(blog::Severity_INFO);
        return stream;
    }();
    return *lines;
}

// Set up before the first record.
const bool SINK_READY = (sink(), true);

// The xmlreader module's records from its making on, each "SEVERITY text".
class LogCapture {
public:
    LogCapture() : start(SINK_READY ? sink().str().size() : 0) {}
    // A line that does not open a record continues the one before.
    std::vector<std::string> records() const
    {
        std::vector<std::string> found;
        std::istringstream in(sink().str().substr(start));
        std::string line;
        bool ours = false;
        while (std::getline(in, line)) {
            if (line.compare(0, std::strlen(MODULE), MODULE) == 0) {
                std::string rest = line.substr(std::strlen(MODULE));
                const size_t colon = rest.find(" : ");
                if (colon != std::string::npos)
                    rest = rest.substr(0, colon) + " " + rest.substr(colon + 3);
                found.push_back(rest);
                ours = true;
            } else if (ours && !found.empty() && line.find(" : ") == std::string::npos) {
                found.back() += "\n" + line;
            } else {
                ours = false;
            }
        }
        return found;
    }

private:
    size_t start;
};

// The lines, each without trailing blanks, as the logger writes them.
std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (std::string line : lines) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        all += line + "\n";
    }
    return all;
}

// A file of the test's own, removed with it.
class TempFile {
public:
    explicit TempFile(const std::string& content)
    {
        char templ[] = "/tmp/xmlsimXXXXXX";
        const int fd = ::mkstemp(templ);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(ssize_t(content.size()), ::write(fd, content.data(), content.size()));
            ::close(fd);
        }
        path = templ;
    }
    ~TempFile() { ::unlink(path.c_str()); }
    std::string path;
};

// ---------------------------------------------------------------- wrapper

const char* const WALK =
    "<?xml version=\"1.0\"?>\n"
    "<Top Kind=\"t\">\n"
    "  <!-- a comment first -->\n"
    "  <First Name=\"one\" Type=\"a\">text</First>\n"
    "  <Mixed>\n<Inner/>\n</Mixed>\n"
    "  <Blank> padded </Blank>\n"
    "  <Feed>\n</Feed>\n"
    "  <Indent>\n    </Indent>\n"
    "  <Item Name=\"x\" Type=\"b\"/>\n"
    "  <Item Name=\"y\" Type=\"a\"/>\n"
    "  <Item Name=\"x\" Type=\"a\">&amp;<![CDATA[<raw>]]>&#65;</Item>\n"
    "</Top>\n";

TEST(XMLWrapperTest, WalksChildrenAttributesAndText)
{
    const TempFile file(WALK);
    xr::XMLInterface xml;
    ASSERT_EQ(0, xml.Initialize(file.path, "root"));
    ASSERT_EQ(0, xml.ReadFromFile());
    const xr::XMLNode root = xml.GetRoot();
    ASSERT_TRUE(root());
    EXPECT_EQ("Top", root.GetTag());
    EXPECT_EQ("Top", root.GetName());

    // Text and comment children are skipped; an empty tag takes any element.
    EXPECT_EQ("First", root.GetFirstChild("").GetTag());
    std::vector<std::string> tags;
    for (const xr::XMLNode& child : root.GetChildren(""))
        tags.push_back(child.GetTag());
    EXPECT_EQ((std::vector<std::string>{"First", "Mixed", "Blank", "Feed", "Indent", "Item",
                                        "Item", "Item"}),
              tags);
    EXPECT_TRUE(root.GetChildren("Value").empty());
    EXPECT_EQ(3u, root.GetChildren("Item").size());
    EXPECT_FALSE(root.GetFirstChild("first")());

    EXPECT_EQ("text", root.GetFirstChild("First").GetText());
    EXPECT_EQ("", root.GetFirstChild("Mixed").GetText());
    EXPECT_EQ(" padded ", root.GetFirstChild("Blank").GetText());
    EXPECT_EQ("", root.GetFirstChild("Feed").GetText());
    EXPECT_EQ("\n    ", root.GetFirstChild("Indent").GetText());
    // Entity, CDATA and character reference make one text.
    EXPECT_EQ("&<raw>A", root.GetChildren("Item")[2].GetText());

    const xr::XMLNode first = root.GetFirstChild("First");
    EXPECT_EQ("one", first.GetAttribute("Name"));
    EXPECT_EQ("", first.GetAttribute("name"));
    EXPECT_EQ("", first.GetAttribute("Missing"));
    EXPECT_EQ((xr::XMLNode::AttributeMap{{"Name", "one"}, {"Type", "a"}}), first.GetAttributes());
    EXPECT_TRUE(root.GetFirstChild("Mixed").GetAttributes().empty());

    // Every required attribute must match: the first Item has Name x but
    // Type b, the second Type a but Name y.
    const xr::XMLNode found = root.FindChild("Item", {{"Name", "x"}, {"Type", "a"}});
    ASSERT_TRUE(found());
    EXPECT_EQ(root.GetChildren("Item")[2].getInternalNode(), found.getInternalNode());
    EXPECT_EQ(root.GetChildren("Item")[0].getInternalNode(), root.FindChild("Item").getInternalNode());
    EXPECT_FALSE(root.FindChild("Item", {{"Name", "z"}})());
    EXPECT_FALSE(root.FindChild("")());
}

// Reading and merging texts need no stack in proportion to the nesting.
TEST(XMLWrapperTest, DeeplyNestedDocument)
{
    const size_t depth = 100000;
    std::string content;
    for (size_t i = 0; i < depth; ++i)
        content += "<a>";
    content += "x<![CDATA[y]]>z";
    for (size_t i = 0; i < depth; ++i)
        content += "</a>";
    const TempFile file(content);
    xr::XMLInterface xml;
    ASSERT_EQ(0, xml.Initialize(file.path, "root"));
    ASSERT_EQ(0, xml.ReadFromFile());
    xr::XMLNode node = xml.GetRoot();
    for (size_t i = 1; i < depth; ++i)
        node = node.GetFirstChild("a");
    EXPECT_EQ("xyz", node.GetText());
}

TEST(XMLWrapperTest, BuildsRemovesAndWritesBack)
{
    const TempFile file("<Doc><Keep/></Doc>");
    {
        xr::XMLInterface xml;
        ASSERT_EQ(0, xml.Initialize(file.path, "root"));
        ASSERT_EQ(0, xml.ReadFromFile());
        xr::XMLNode root = xml.GetRoot();
        const xr::XMLNode a = root.AddChild("Entry", {{"Name", "a"}}, false);
        EXPECT_EQ(a.getInternalNode(), root.AddChild("Entry", {{"Name", "a"}}, true).getInternalNode());
        EXPECT_NE(a.getInternalNode(), root.AddChild("Entry", {{"Name", "a"}}, false).getInternalNode());
        root.AddChild("Empty", true);
        root.AddChild("Empty", true);
        root.AddProperty("Value", {{"Type", "string"}}, "x < y");
        root.AddProperty("Plain", "p");
        EXPECT_EQ(6u, root.GetChildren("").size());

        xr::XMLNode keep = root.GetFirstChild("Keep");
        root.RemoveChild(keep);
        EXPECT_FALSE(keep());
        EXPECT_EQ(nullptr, keep.getInternalNode());
        EXPECT_THROW(keep.GetTag(), xr::XMLWrapperNullNodeException);
        EXPECT_THROW(keep.GetText(), xr::XMLWrapperNullNodeException);
        EXPECT_THROW(root.RemoveChild(keep), xr::XMLWrapperNullNodeException);
        EXPECT_EQ(0, xml.WriteToFile());
    }
    xr::XMLInterface again;
    ASSERT_EQ(0, again.Initialize(file.path, "root"));
    ASSERT_EQ(0, again.ReadFromFile());
    const xr::XMLNode root = again.GetRoot();
    std::vector<std::string> tags;
    for (const xr::XMLNode& child : root.GetChildren(""))
        tags.push_back(child.GetTag() + "/" + child.GetAttribute("Name") + "/" + child.GetText());
    EXPECT_EQ((std::vector<std::string>{"Entry/a/", "Entry/a/", "Empty//", "Value//x < y",
                                        "Plain//p"}),
              tags);
    EXPECT_EQ("string", root.GetFirstChild("Value").GetAttribute("Type"));
}

TEST(XMLWrapperTest, NullNodesAndEmptyDocuments)
{
    const xr::XMLNode none;
    EXPECT_FALSE(none());
    EXPECT_THROW(none.GetTag(), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(none.GetName(), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(none.GetText(), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(none.GetFirstChild(""), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(none.GetChildren(""), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(none.GetAttribute("a"), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(none.GetAttributes(), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(none.FindChild("a"), xr::XMLWrapperNullNodeException);
    xr::XMLNode mutableNone;
    EXPECT_THROW(mutableNone.AddChild("a", false), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(mutableNone.AddProperty("a", "b"), xr::XMLWrapperNullNodeException);
    EXPECT_THROW(mutableNone.RemoveChild(mutableNone), xr::XMLWrapperNullNodeException);

    xr::XMLInterface unread;
    EXPECT_EQ(1, unread.WriteToFile());
    EXPECT_FALSE(unread.GetRoot()());
    ASSERT_EQ(0, unread.Initialize("/nonexistent/never-written.xml", "root"));
    // Before any read: the empty document, named by the root tag.
    EXPECT_EQ("root", unread.GetRoot().GetTag());
    EXPECT_TRUE(unread.GetRoot().GetChildren("").empty());
}

// Unreadable documents throw; nothing outside the file is loaded, and
// entity expansion is bounded.
TEST(XMLWrapperTest, RefusedDocuments)
{
    const std::string laughs =
        "<!DOCTYPE a [<!ENTITY a \"x\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
        "<a>&e;</a>";
    const TempFile secret("<s>secret</s>");
    const std::string external = "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + secret.path +
                                 "\">]><a>&x;</a>";
    const std::string schema =
        "<a xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"" + secret.path + "\">ok</a>";
    struct Case {
        const char* what;
        std::string content;
        const char* message;
    } cases[] = {
        {"empty", "", "invalid document structure"},
        {"not well-formed", "<a><b></a>", "expected end of tag 'b'"},
        {"two roots", "<a/><b/>", "comment or processing instruction expected"},
        {"external entity", external, "unable to open external entity"},
        {"entity expansion", laughs, "entity expansions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFile file(c.content);
        const LogCapture log;
        xr::XMLInterface xml;
        ASSERT_EQ(0, xml.Initialize(file.path, "root"));
        EXPECT_THROW(xml.ReadFromFile(), xr::XMLWrapperParseFailedException);
        EXPECT_FALSE(xml.GetRoot()());
        const std::vector<std::string> records = log.records();
        ASSERT_EQ(1u, records.size()) << joined(records);
        EXPECT_EQ(0u, records[0].find("ERROR Error at file " + file.path + ", line 1, char "))
            << records[0];
        EXPECT_NE(std::string::npos, records[0].find("\n  Message: ")) << records[0];
        EXPECT_NE(std::string::npos, records[0].find(c.message)) << records[0];
    }
    // An external DTD is not read and a schema location is not followed.
    for (const std::string& content :
         {"<!DOCTYPE a SYSTEM \"" + secret.path + "\"><a>ok</a>", schema}) {
        const TempFile file(content);
        xr::XMLInterface xml;
        ASSERT_EQ(0, xml.Initialize(file.path, "root"));
        ASSERT_EQ(0, xml.ReadFromFile());
        EXPECT_EQ("ok", xml.GetRoot().GetText());
    }

    const LogCapture log;
    xr::XMLInterface missing;
    ASSERT_EQ(0, missing.Initialize("/nonexistent/missing.xml", "root"));
    EXPECT_THROW(missing.ReadFromFile(), xr::XMLWrapperParseFailedException);
    EXPECT_FALSE(missing.GetRoot()());
    EXPECT_EQ("ERROR Error at file /nonexistent/missing.xml, line 0, char 0\n"
              "  Message: unable to open primary document entity '/nonexistent/missing.xml'\n",
              joined(log.records()));
}

// ------------------------------------------------------ class definitions

typedef std::vector<const api::ClassDef*> Defs;

Defs load(const std::string& path, std::string* ns = nullptr)
{
    std::string ignored;
    return xr::PRGParser().processPRGXML(path, ns != nullptr ? ns : &ignored);
}

Defs since(const Defs& all, size_t from)
{
    return Defs(all.begin() + std::min(from, all.size()), all.end());
}

size_t loadedSoFar()
{
    return load("/nonexistent/nothing.xml").size();
}

// "ns:Name<parent" for each class.
std::vector<std::string> outline(const Defs& defs)
{
    std::vector<std::string> lines;
    for (const api::ClassDef* def : defs) {
        const api::ClassDef* parent = def->findSuperClass();
        lines.push_back(def->getFqName() + "<" +
                        (parent == nullptr ? "-"
                         : parent->isAbstract() ? parent->getName()
                                                : parent->getFqName()));
    }
    return lines;
}

const api::ClassDef* byName(const Defs& defs, const std::string& fq)
{
    for (const api::ClassDef* def : defs)
        if (def->getFqName() == fq)
            return def;
    return nullptr;
}

// "name:type" of the local properties, in the class's own order.
std::string properties(const api::ClassDef& def)
{
    std::string text;
    CI_AutoPtr_U<api::ConstPropertyDefIterator> all = def.getProperties(true);
    while (all->hasNext()) {
        const api::PropertyDef& p = all->next();
        text += (text.empty() ? "" : " ") + p.getName() + ":" +
                std::to_string(p.getType().getType());
    }
    return text;
}

TEST(ClassLoaderTest, BuildsClassesMembersAndQualifiers)
{
    const size_t before = loadedSoFar();
    const LogCapture log;
    std::string ns = "unchanged";
    const Defs defs = since(load(FIXTURES + "prg/basic.xml", &ns), before);
    EXPECT_EQ("t/basic", ns);
    EXPECT_EQ(joined({"INFO PRG XML Parsing Started", "INFO  Namespace => t/basic",
                      "INFO   PRG XML Parsing Completed "}),
              joined(log.records()));
    EXPECT_EQ((std::vector<std::string>{"t/basic:Base<Instance", "t/basic:Derived<t/basic:Base",
                                        "t/basic:Leaf<t/basic:Derived", "t/basic:Odd<t/basic:Base",
                                        "t/basic:Link<Association",
                                        "t/basic:LinkMore<t/basic:Link"}),
              outline(defs));
    ASSERT_EQ(6u, defs.size());
    const api::ClassDef& base = *defs[0];
    EXPECT_FALSE(base.isAbstract());
    EXPECT_EQ("t/basic", base.getNamespace());
    EXPECT_EQ(&api::Instance::classDef(), base.findSuperClass());
    EXPECT_EQ(&api::Association::classDef(), defs[4]->findSuperClass());
    EXPECT_EQ(0u, static_cast<const api::meta::ClassDef&>(base).classFlags());

    const api::Qualifier* description = base.findQualifier("Description", true);
    ASSERT_NE(nullptr, description);
    EXPECT_EQ("The root of the test classes", description->getValue().getString());

    // Types: string, an array, a date-time; a reference and an array of one.
    EXPECT_EQ("Born:74 Sizes:138 Id:65", properties(base));
    EXPECT_EQ("Right:203 Left:75", properties(*defs[4]));
    const api::Qualifier* sizes = base.getProperty("Sizes", true).findQualifier("ValueMap");
    ASSERT_NE(nullptr, sizes);
    const api::Value::ValueArray& map = sizes->getValue().getArray();
    ASSERT_EQ(2u, map.size());
    EXPECT_EQ("1", map[0].getString());
    EXPECT_EQ("2", map[1].getString());
    // A boolean qualifier without a value holds true.
    const api::Qualifier* leftKey = defs[4]->getProperty("Left", true).findQualifier("Key");
    ASSERT_NE(nullptr, leftKey);
    EXPECT_TRUE(leftKey->getValue().getBoolean());
    EXPECT_TRUE(defs[4]->getProperty("Left", true).isKey());

    const api::MethodDef& reset = base.getMethod("Reset", true);
    EXPECT_EQ(Type::TYPE_UINT32, reset.getType().getType());
    ASSERT_NE(nullptr, reset.findQualifier("Description"));
    const api::ParameterDef* force = reset.findParameter("Force");
    ASSERT_NE(nullptr, force);
    EXPECT_EQ(Type::TYPE_BOOLEAN, force->getType().getType());
    ASSERT_NE(nullptr, force->findQualifier("In"));
    EXPECT_EQ(nullptr, reset.findParameter("Id")->findQualifier("Key"));

    // The Key qualifier of Base.Id is carried to Derived.Id and on to
    // Leaf.Id, one shared qualifier; "base" in other case finds the class
    // but no key to inherit.
    const api::Qualifier* ownKey = base.getProperty("Id", true).findQualifier("Key");
    const api::Qualifier* derivedKey = defs[1]->getProperty("Id", true).findQualifier("Key");
    const api::Qualifier* leafKey = defs[2]->getProperty("Id", true).findQualifier("Key");
    ASSERT_NE(nullptr, ownKey);
    ASSERT_NE(nullptr, derivedKey);
    EXPECT_NE(ownKey, derivedKey);
    EXPECT_EQ(derivedKey, leafKey);
    EXPECT_TRUE(derivedKey->getValue().getBoolean());
    ASSERT_NE(nullptr, defs[2]->getProperty("Id", true).findQualifier("Description"));
    EXPECT_EQ(nullptr, defs[3]->getProperty("Id", true).findQualifier("Key"));
    EXPECT_EQ(nullptr,
              defs[1]->getMethod("Probe", true).findParameter("Id")->findQualifier("Key"));
    EXPECT_EQ(Type::TYPE_VOID, defs[1]->getMethod("Probe", true).getType().getType());
}

TEST(ClassLoaderTest, EachClassIsBuiltOncePerProcess)
{
    const size_t before = loadedSoFar();
    const Defs first = load(FIXTURES + "prg/chain.xml");
    const Defs added = since(first, before);
    // B is read before its base A: A is built for it, once, and B's P
    // inherits no key; C, after A, does.
    EXPECT_EQ((std::vector<std::string>{"t/chain:A<Instance", "t/chain:B<t/chain:A",
                                        "t/chain:C<t/chain:A"}),
              outline(added));
    ASSERT_EQ(3u, added.size());
    EXPECT_EQ(nullptr, added[1]->getProperty("P", true).findQualifier("Key"));
    EXPECT_NE(nullptr, added[2]->getProperty("P", true).findQualifier("Key"));

    // A second call: the same objects, nothing new.
    const Defs second = load(FIXTURES + "prg/chain.xml");
    EXPECT_EQ(first, second);
    // A file with new classes adds only those.
    const Defs third = load(FIXTURES + "prg/lowercase_namespace.xml");
    EXPECT_EQ(first, Defs(third.begin(), third.begin() + first.size()));
    EXPECT_EQ((std::vector<std::string>{"t/lower:Only<Instance"}),
              outline(since(third, first.size())));
}

TEST(ClassLoaderTest, ChainsRunInReverseDocumentOrder)
{
    const TempFile file(
        "<C><Property Name=\"P1\" Type=\"uint8\"/><Property Name=\"P2\" Type=\"sint64\"/>"
        "<Property Name=\"P3\" Type=\"real32[]\"/></C>");
    xr::XMLInterface xml;
    ASSERT_EQ(0, xml.Initialize(file.path, "root"));
    ASSERT_EQ(0, xml.ReadFromFile());
    std::vector<xr::XMLNode> elements = xml.GetRoot().GetChildren("Property");
    xr::PRGParser parser;
    std::vector<std::string> chain;
    for (const api::meta::PropertyDef* p = parser.processProperty(&elements); p != nullptr;
         p = p->getNext())
        chain.push_back(p->getName() + ":" + std::to_string(p->getType().getType()));
    EXPECT_EQ((std::vector<std::string>{"P3:143", "P2:17", "P1:6"}), chain);
    std::vector<xr::XMLNode> none;
    EXPECT_EQ(nullptr, parser.processProperty(&none));
    EXPECT_EQ(nullptr, parser.processMethod(&none));
    EXPECT_EQ(nullptr, parser.processParameter(&none));
    EXPECT_EQ(nullptr, parser.processQualifier(none));
}

TEST(ClassLoaderTest, TypeNames)
{
    struct Case {
        const char* text;
        int code;
        bool unknown;
    } cases[] = {
        {"uint16[]", 138, false},        {"uint16", 10, false},
        {"boolean", 80, false},          {"char16", 72, false},
        {"datetime", 74, false},         {"real32", 15, false},
        {"real64", 19, false},           {"reference", 75, false},
        {"sint8", 5, false},             {"sint16", 9, false},
        {"sint32", 13, false},           {"sint64", 17, false},
        {"string[]", 193, false},        {"uint8", 6, false},
        {"uint32", 14, false},           {"uint64[]", 146, false},
        {"REF CIM_System", 75, false},   {"Ref CIM_System[]", 203, false},
        {"embedded Foo", 75, false},     {"void", 0, false},
        {"void[]", 0, false},            {"String", 81, true},
        {"", 81, true},                  {"refx", 81, true},
    };
    xr::PRGParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LogCapture log;
        EXPECT_EQ(c.code, parser.getPropertyDataType(c.text));
        std::string name = c.text;
        if (name.size() >= 2 && name.substr(name.size() - 2) == "[]")
            name.resize(name.size() - 2);
        EXPECT_EQ(c.unknown ? joined({"WARNING ERROR: Type not found - " + name}) : "",
                  joined(log.records()));
    }
    const LogCapture log;
    EXPECT_EQ(Type::TYPE_VOID, parser.getDefDataType("void", "true"));
    EXPECT_EQ(Type::TYPE_UINT8, parser.getDefDataType("uint8", "TRUE"));
    EXPECT_EQ(Type::TYPE_UINT8_ARRAY, parser.getDefDataType("uint8", "true"));
    EXPECT_EQ(Type::TYPE_UNKNOWN, parser.getDefDataType("Uint8", "true"));
    EXPECT_EQ("WARNING ERROR: Type not found - Uint8\n", joined(log.records()));
}

TEST(ClassLoaderTest, ScopeAndFlavorWords)
{
    const TempFile file(
        "<Q>"
        "<Scope><V>class</V><V>association</V><V>Class</V></Scope>"
        "<Flavor><V>tosubclass</V></Flavor>"
        "<Any><V>any</V></Any>"
        "<Mixed><V>ENABLEOVERRIDE</V><V>method</V><V>restricted</V></Mixed>"
        "<Each><V>indication</V><V>reference</V><V>property</V><V>parameter</V><V>mask</V>"
        "<V>DisableOverride</V><V>Translatable</V><V> class</V></Each>"
        "</Q>");
    xr::XMLInterface xml;
    ASSERT_EQ(0, xml.Initialize(file.path, "root"));
    ASSERT_EQ(0, xml.ReadFromFile());
    const xr::XMLNode root = xml.GetRoot();
    xr::PRGParser parser;
    EXPECT_EQ(0x003u, parser.processQFlags(root.GetFirstChild("Scope").GetChildren("")));
    EXPECT_EQ(0x1000u, parser.processQFlags(root.GetFirstChild("Flavor").GetChildren("")));
    EXPECT_EQ(0x1FFu, parser.processQFlags(root.GetFirstChild("Any").GetChildren("")));
    EXPECT_EQ(0x1E40u, parser.processQFlags(root.GetFirstChild("Mixed").GetChildren("")));
    EXPECT_EQ(0x1FFu | 0x400u | 0x800u,
              parser.processQFlags(root.GetFirstChild("Each").GetChildren("")));
}

TEST(ClassLoaderTest, QualifierValues)
{
    xr::PRGParser parser;
    const api::Value none = parser.processQDefValue("", Type::TYPE_STRING);
    EXPECT_FALSE(none.isAssigned());
    EXPECT_EQ(Type::TYPE_VOID, none.getType().getType());
    EXPECT_EQ(7u, parser.processQDefValue("7", Type::TYPE_UINT32).getUint32());

    const TempFile file("<Q><V>1</V><V>2</V><V>3</V></Q>");
    xr::XMLInterface xml;
    ASSERT_EQ(0, xml.Initialize(file.path, "root"));
    ASSERT_EQ(0, xml.ReadFromFile());
    const std::vector<xr::XMLNode> values = xml.GetRoot().GetChildren("V");
    const api::Value three = parser.processClassValues("q", values, Type::TYPE_UINT16_ARRAY);
    ASSERT_EQ(3u, three.getArray().size());
    EXPECT_EQ(3u, three.getArray()[2].getUint16());
    const api::Value one = parser.processClassValues("q", {values[1]}, Type::TYPE_UINT16_ARRAY);
    ASSERT_EQ(1u, one.getArray().size());
    EXPECT_EQ(2u, one.getArray()[0].getUint16());
    EXPECT_EQ(Type::TYPE_VOID, parser.processClassValues("q", {}, Type::TYPE_UINT16).getType().getType());
    EXPECT_ANY_THROW(parser.processClassValues("q", values, Type::TYPE_UINT16));
}

// Bad input: each file gives its diagnostic, keeps what was built before
// it and builds what the rest of the file allows.
TEST(ClassLoaderTest, BadInputTable)
{
    struct Case {
        const char* file;
        std::vector<std::string> lines;  // between the start and end records
        std::vector<std::string> classes;
    };
    const std::string dir = FIXTURES + "prg/";
    const Case cases[] = {
        {"missing.xml",
         {"ERROR Error at file " + dir + "missing.xml, line 0, char 0\n  Message: unable to open "
          "primary document entity '" + dir + "missing.xml'",
          "ERROR Exception: std::exception"},
         {}},
        {"empty.xml",
         {"ERROR Error at file " + dir + "empty.xml, line 1, char 1\n  Message: invalid document "
          "structure",
          "ERROR Exception: std::exception"},
         {}},
        {"not_well_formed.xml",
         {"ERROR Error at file " + dir + "not_well_formed.xml, line 6, char 10\n  Message: "
          "unterminated end tag 'Class'",
          "ERROR Exception: std::exception"},
         {}},
        {"external_entity.xml",
         {"ERROR Error at file " + dir + "external_entity.xml, line 7, char 72\n  Message: unable "
          "to open external entity '/etc/hostname'",
          "ERROR Exception: std::exception"},
         {}},
        {"wrong_root.xml", {"INFO  Invalid Namespace, " + dir + "wrong_root.xml not loaded."}, {}},
        {"no_namespace.xml",
         {"INFO  Invalid Namespace, " + dir + "no_namespace.xml not loaded."},
         {}},
        {"unknown_type.xml",
         {"INFO  Namespace => t/type", "WARNING ERROR: Type not found - String",
          "WARNING ERROR: Type not found - Void"},
         {"t/type:Typed<Instance", "t/type:After<Instance"}},
        {"undefined_qualifier.xml",
         {"INFO  Namespace => t/qual", "INFO Definition not found for Qualifier nosuchqualifier",
          "INFO Definition not found for Qualifier alsomissing"},
         {"t/qual:Q<Instance"}},
        {"base_missing.xml",
         {"INFO  Namespace => t/nobase", "WARNING Base class Nowhere of Orphan not found; using "
          "Instance"},
         {"t/nobase:Orphan<Instance", "t/nobase:Child<t/nobase:Orphan"}},
        {"base_cycle.xml",
         {"INFO  Namespace => t/cycle", "WARNING Base class X of Y not found; using Instance",
          "WARNING Base class self of Self not found; using Instance"},
         {"t/cycle:Y<Instance", "t/cycle:X<t/cycle:Y", "t/cycle:Self<Instance"}},
        {"duplicate.xml", {"INFO  Namespace => t/dup"}, {"t/dup:DUP<Instance", "t/dup:Other<Instance"}},
        {"bad_value.xml",
         {"INFO  Namespace => t/badvalue",
          "ERROR Exception: C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_TYPE_MISMATCH "
          "X:ERROR_FLAG_LOGICAL Instance does not contain an array value."},
         {"t/badvalue:Good<Instance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Defs previous = load("/nonexistent/nothing.xml");
        const size_t before = previous.size();
        const LogCapture log;
        std::string ns = "kept";
        const Defs all = load(dir + c.file, &ns);
        // Nothing built before is lost or replaced.
        ASSERT_GE(all.size(), before);
        EXPECT_EQ(previous, Defs(all.begin(), all.begin() + before));
        std::vector<std::string> expected{"INFO PRG XML Parsing Started"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("INFO   PRG XML Parsing Completed ");
        EXPECT_EQ(joined(expected), joined(log.records()));
        EXPECT_EQ(c.classes, outline(since(all, before)));
        if (c.classes.empty()) {
            EXPECT_EQ("kept", ns);
        }
    }
    // What the table's files built.
    const Defs all = load("/nonexistent/nothing.xml");
    const api::ClassDef* typed = byName(all, "t/type:Typed");
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ("Count:14 Label:81", properties(*typed));
    EXPECT_EQ(Type::TYPE_UNKNOWN, typed->getMethod("Go", true).getType().getType());
    EXPECT_EQ(Type::TYPE_SINT8_ARRAY,
              typed->getMethod("Go", true).findParameter("How")->getType().getType());
    const api::ClassDef* q = byName(all, "t/qual:Q");
    ASSERT_NE(nullptr, q);
    ASSERT_NE(nullptr, q->findQualifier("Note", true));
    EXPECT_EQ("kept", q->findQualifier("Note", true)->getValue().getString());
    EXPECT_EQ("also kept",
              q->getProperty("P", true).findQualifier("Note")->getValue().getString());
    const api::ClassDef* dup = byName(all, "t/dup:DUP");
    ASSERT_NE(nullptr, dup);
    EXPECT_EQ("Second:65", properties(*dup));
    EXPECT_EQ(nullptr, byName(all, "t/dup:Dup"));
    // A file that is not loaded registers none of its qualifier definitions.
    const TempFile uses("<P><NameSpace Value=\"t/uses\"/><ClassList><C Name=\"U\">"
                        "<Qualifier name=\"NeverRegistered\"/></C></ClassList></P>");
    const LogCapture log;
    load(uses.path);
    const std::vector<std::string> records = log.records();
    ASSERT_EQ(4u, records.size()) << joined(records);
    EXPECT_EQ("INFO Definition not found for Qualifier neverregistered", records[2]);
}

// ---------------------------------------------------------- statistics rules

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/xmlsimcacheXXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(templ));
        dir = templ;
        settings.setProperty("db.dir", dir);
        simulated = new xr::Session("t:simarray", settings);
        session = api::SessionRef(simulated);
    }
    void TearDown() override
    {
        session = api::SessionRef();
        ::unlink(xr::Session::session_persist_path("t:simarray", settings).c_str());
        ::rmdir(dir.c_str());
    }
    // "key=name,type,from,to,latency,counter,initial,max" of every rule.
    std::string rules() const
    {
        std::string text;
        for (const auto& entry : simulated->getPerformanceDataConfiguraionsMap()) {
            const xr::PerformanceDataConfiguration& r = *entry.second;
            text += entry.first + "=" + r.getPropertyName() + "," +
                    std::to_string(r.getElementType()) + "," + std::to_string(r.getRangeFrom()) +
                    "," + std::to_string(r.getRangeTo()) + "," + std::to_string(r.getLatency()) +
                    "," + (r.isCounter() ? "yes" : "no") + "," +
                    std::to_string(r.getInitialValue()) + "," + std::to_string(r.getMaxValue()) +
                    "\n";
        }
        return text;
    }
    std::string dir;
    com::vantor::pelk::bexl::io::Properties settings;
    xr::Session* simulated = nullptr;
    api::SessionRef session;
};

TEST_F(RulesTest, ReadsEveryRule)
{
    const std::string path = FIXTURES + "pdc/rules.xml";
    const LogCapture log;
    xr::PDCConfigDataParser().parsePDCConfigData(session, path);
    EXPECT_EQ(joined({"INFO   PDC Config Data XML Parsing Started " + path,
                      "WARNING Error in PDC Config Data for elementType: -1 property: TotalIOs",
                      "WARNING Error in PDC Config Data for elementType: 8 property: ",
                      "INFO   PDC Config Data XML Parsing Completed "}),
              joined(log.records()));
    EXPECT_EQ("0:ReadIOs=ReadIOs,0,0,0,0,no,0,18446744073709551615\n"
              "12:KBytesWritten=KBytesWritten,12,0,18446744073709551615,-3,no,0,"
              "18446744073709551615\n"
              "8:KBytesRead=KBytesRead,8,0,7,0,no,0,18446744073709551615\n",
              rules());

    // A second reading replaces the rules of the same keys.
    const TempFile again("<R><X><Property>ReadIOs</Property><ElementType>0</ElementType>"
                         "<RangeFrom>0x10</RangeFrom><RangeTo>020</RangeTo><Latency>5</Latency>"
                         "<Counter>YeS</Counter><InitialValue>100</InitialValue>"
                         "<MaxValue>1000</MaxValue></X></R>");
    xr::PDCConfigDataParser().parsePDCConfigData(session, again.path);
    EXPECT_EQ("0:ReadIOs=ReadIOs,0,16,16,5,yes,100,1000\n"
              "12:KBytesWritten=KBytesWritten,12,0,18446744073709551615,-3,no,0,"
              "18446744073709551615\n"
              "8:KBytesRead=KBytesRead,8,0,7,0,no,0,18446744073709551615\n",
              rules());
}

TEST_F(RulesTest, BadInputTable)
{
    const std::string dir = FIXTURES + "pdc/";
    struct Case {
        const char* file;
        std::vector<std::string> lines;
        std::string rules;
    } cases[] = {
        {"missing.xml",
         {"ERROR Error at file " + dir + "missing.xml, line 0, char 0\n  Message: unable to open "
          "primary document entity '" + dir + "missing.xml'",
          "ERROR Unknown failure"},
         ""},
        {"empty.xml",
         {"ERROR Error at file " + dir + "empty.xml, line 1, char 1\n  Message: invalid document "
          "structure",
          "ERROR Unknown failure"},
         ""},
        {"not_well_formed.xml",
         {"ERROR Error at file " + dir + "not_well_formed.xml, line 5, char 3\n  Message: "
          "expected end of tag 'Rule'",
          "ERROR Unknown failure"},
         ""},
        {"wrong_root.xml", {"WARNING Error in PDC Config Data for elementType: -1 property: "}, ""},
        {"trailing.xml", {"ERROR Unknown failure"}, "2:ReadIOs=ReadIOs,2,0,10,0,no,0,18446744073709551615\n"},
        {"overflow.xml", {"ERROR Unknown failure"}, "3:ReadIOs=ReadIOs,3,0,0,0,no,0,18446744073709551615\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TearDown();
        SetUp();
        const LogCapture log;
        xr::PDCConfigDataParser().parsePDCConfigData(session, dir + c.file);
        std::vector<std::string> expected{"INFO   PDC Config Data XML Parsing Started " + dir +
                                          c.file};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("INFO   PDC Config Data XML Parsing Completed ");
        EXPECT_EQ(joined(expected), joined(log.records()));
        EXPECT_EQ(c.rules, rules());
    }
}

TEST(RandomGeneratorTest, Bounds)
{
    xr::RandomGenerator random;
    const LogCapture log;
    EXPECT_EQ(42u, random.getRandomNumber(42, 42, 0));
    EXPECT_EQ(UINT64_MAX, random.getRandomNumber(43, 42, 0));
    EXPECT_EQ(-1, random.getRandomNumberInt(5, 4, 0));
    EXPECT_EQ(-7, random.getRandomNumberInt(-7, -7, 0));
    EXPECT_EQ("INFO IllegalArgument for getRandomNumber method: max should be greater than min!\n"
              "INFO IllegalArgument for getRandomNumber method: max should be greater than min!\n",
              joined(log.records()));
    std::set<uint64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const uint64_t small = random.getRandomNumber(10, 13, 0);
        EXPECT_GE(small, 10u);
        EXPECT_LE(small, 13u);
        seen.insert(small);
        // The whole range, and a range wider than the generator's.
        EXPECT_LE(random.getRandomNumber(0, UINT64_MAX, 0), uint64_t(RAND_MAX));
        const uint64_t wide = random.getRandomNumber(UINT64_MAX - 5, UINT64_MAX, 0);
        EXPECT_GE(wide, UINT64_MAX - 5);
        const int32_t all = random.getRandomNumberInt(INT32_MIN, INT32_MAX, 0);
        EXPECT_LE(int64_t(all), int64_t(INT32_MIN) + RAND_MAX);
        const int32_t around = random.getRandomNumberInt(-2, 1, 0);
        EXPECT_GE(around, -2);
        EXPECT_LE(around, 1);
    }
    EXPECT_EQ((std::set<uint64_t>{10, 11, 12, 13}), seen);
}

}  // namespace
