// The Atom visitor: golden documents of an instance entry with every kind
// of value, a feed with its self and next links, type entries with their
// hierarchy and PR_Create form, edit and action links by qualifier,
// relationship links with inline expansion (unpaged and paged) and a
// method result; texts holding markup characters, control characters
// and non-ASCII UTF-8 that read back from the parsed document; and long
// feeds, their tags filled in by batches and their entries shared out over
// threads, that read as entries written one by one.
#include <gtest/gtest.h>

#include <stdexcept>

#include "AtomVisitor.h"
#include "AtomVisitorTestSupport.h"
#include "CIMUtil.h"
#include "FeedEntryChecks.h"
#include "TavraExtrinsicResponse.h"
#include "WXNdatetime.h"

namespace {

using namespace avtest;
using tavra::visitors::AtomVisitor;
using tavra::visitors::TavraExtrinsicResponse;
using tavra::visitors::VisitorConfig;

class AtomVisitorTest : public ::testing::Test, protected VisitorFixture<AtomVisitor> {
protected:
    void SetUp() override { reset(); }

    Answer atom(const std::string& target, const std::function<void(AtomVisitor&)>& fill,
                const std::function<void(VisitorConfig&)>& prepare = nullptr)
    {
        return show(target, fill, prepare);
    }
    // Renders through this fixture's visitor for the shared feed checks.
    feedchecks::Render feedRender()
    {
        return [this](const char* target, const std::function<void(tavra::visitors::TavraVisitor&)>& fill) {
            return atom(target, [&](AtomVisitor& v) { fill(v); });
        };
    }
};

// The href of the first link with that relation, or "none".
std::string link(const std::string& document, const std::string& rel)
{
    std::smatch m;
    if (std::regex_search(document, m, std::regex("<atom:link rel=\"" + rel + "\" href=\"([^\"]*)\"")))
        return m[1];
    return "none";
}

TEST_F(AtomVisitorTest, InstanceEntryHoldsEveryKindOfValue)
{
    WXNSmrPtr<IWexaObject> box =
        instance("Tav_Box", {prop("Item", WXNSmrPtr<IWexaValue>(new CWexaValue(other("inner"))))});
    WXNSmrPtr<IWexaObject> object = instance(
        "Tav_Thing",
        {prop("Name", str("a b"), true), prop("Note", str("x<y&z")),
         prop("Count", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNuint64(7), CWexaType::uint64))),
         prop("Flag", WXNSmrPtr<IWexaValue>(new CWexaValue(true, CWexaType::boolean))),
         prop("When", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNdatetime("20240102030405.000000+000")))),
         prop("List", array({str("p"), WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::string)), str("q"), str(""),
                             str("r")},
                            CWexaType::string)),
         prop("Peer", refValue(other("o1"))), prop("Peer2", refValue(other("o2"))),
         prop("Inside", WXNSmrPtr<IWexaValue>(new CWexaValue(box))),
         prop("Refs", array({WXNSmrPtr<IWexaValue>(new CWexaValue(refTo("Tav_Other"))), refValue(other("o3"))},
                            refTo("Tav_Other"))),
         prop("Missing", WXNSmrPtr<IWexaValue>()),
         prop("Tail", str("t"))});
    const Answer answer =
        atom("/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b", [&](AtomVisitor& v) { v.visit(*object); });

    EXPECT_NE(std::string::npos, answer.head.find("Content-Type: application/atom+xml")) << answer.head;
    // A property without a value writes nothing; references and embedded
    // objects take the prefixes e0, e1, ... and the properties after them
    // are in the instance's namespace again; a NULL element of an array, a
    // reference's too, is marked xsi:nil in its place, apart from an empty
    // string.
    EXPECT_EQ(oneLine(R"(<?xml version="1.0" encoding="utf-8"?>
        <atom:feed xmlns:atom="http://www.w3.org/2005/Atom" xmlns:gd="http://schemas.google.com/g/2005">
        <atom:title type="text">/qumo/tavra/root/tav/instances/Tav_Thing/Name::a b</atom:title>
        <atom:updated>TIME</atom:updated>
        <atom:author><atom:name>QUMO TAVRA Atom Feed Generator</atom:name></atom:author>
        <atom:id>ID</atom:id>
        <atom:link rel="self" href="BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b" type="text/xml"></atom:link>
        <atom:entry gd:etag="ETAG">
        <atom:title type="text">root/tav:Tav_Thing</atom:title>
        <atom:updated>TIME</atom:updated>
        <atom:id>ID</atom:id>
        <atom:link rel="self" href="BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b" type="text/xml"></atom:link>
        <atom:content type="application/xml">
        <i:Tav_Thing xmlns:i="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing">
        <atom:link rel="edit" href="BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b" type="text/xml"></atom:link>
        <atom:link rel="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Reset" href="BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b/action/Reset" type="text/xml"></atom:link>
        <atom:link rel="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Stop" href="BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b/action/Stop" type="text/xml"></atom:link>
        <i:Name>a b</i:Name>
        <i:Note>x&lt;y&amp;z</i:Note>
        <i:Count>7</i:Count>
        <i:Flag>true</i:Flag>
        <i:When>2024-01-02T03:04:05</i:When>
        <i:List><i:List>p</i:List><i:List xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true"></i:List>
        <i:List>q</i:List><i:List></i:List><i:List>r</i:List></i:List>
        <i:Peer><e0:Tav_Other xmlns:e0="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other"><e0:Id>o1</e0:Id></e0:Tav_Other></i:Peer>
        <i:Peer2><e1:Tav_Other xmlns:e1="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other"><e1:Id>o2</e1:Id></e1:Tav_Other></i:Peer2>
        <i:Inside><e2:Tav_Box xmlns:e2="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Box">
        <e2:Item><e3:Tav_Other xmlns:e3="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other"><e3:Id>inner</e3:Id></e3:Tav_Other></e2:Item>
        </e2:Tav_Box></i:Inside>
        <i:Refs><i:Refs xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true"></i:Refs>
        <i:Refs><e4:Tav_Other xmlns:e4="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other"><e4:Id>o3</e4:Id></e4:Tav_Other></i:Refs></i:Refs>
        <i:Tail>t</i:Tail>
        </i:Tav_Thing></atom:content></atom:entry></atom:feed>)"),
              golden(answer));
}

TEST_F(AtomVisitorTest, FeedLinksCarryPageSizeFieldsAndContext)
{
    const char* const Others = "/qumo/tavra/root/tav/types/Tav_Other/instances";
    const struct {
        std::string query;
        std::string uri;  // the configuration's URI without query, when set
        int perPage;      // the configuration's page size
        std::string context;
        std::string self;
        std::string next;
    } cases[] = {
        {"", "", 0, "", std::string("BASE") + Others, "none"},
        {"?per_page=2&fields=Id,Note", "", 0, "c1", std::string("BASE") + Others + "?per_page=2&amp;fields=Id,Note",
         std::string("BASE") + Others + "?per_page=2&amp;fields=Id,Note&amp;enumctx=c1"},
        {"", "", 4, "", std::string("BASE") + Others + "?per_page=4", "none"},
        {"?per_page=2", "http://h/x?per_page=3", 0, "c2", "http://h/x?per_page=3",
         "http://h/x?per_page=3&amp;enumctx=c2"},
        {"", "http://h/x?enumctx=old", 0, "c3", "http://h/x?enumctx=old", "none"},
        {"", "HTTP://h/y", 0, "", "HTTP://h/y", "none"},
    };
    for (const auto& c : cases) {
        const Answer answer = atom(std::string(Others) + c.query, [](AtomVisitor&) {},
                                   [&](VisitorConfig& config) {
                                       if (!c.uri.empty())
                                           config.setUriWithoutQuery(c.uri);
                                       config.setPerPage(c.perPage);
                                       config.setEnumerationContext(c.context);
                                   });
        const std::string document = golden(answer);
        EXPECT_EQ(c.self, link(document, "self")) << c.query << " " << c.uri;
        EXPECT_EQ(c.next, link(document, "next")) << c.query << " " << c.uri;
    }
}

TEST_F(AtomVisitorTest, FieldsLimitTheProperties)
{
    const struct {
        const char* query;
        const char* properties;
    } cases[] = {
        {"", "<i:Name>a</i:Name><i:Note>n</i:Note>"},
        {"?fields=Note", "<i:Note>n</i:Note>"},
        {"?fields=note", ""},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaObject> object = thing("a");
        const std::string document = golden(atom(std::string("/qumo/tavra/root/tav/instances/Tav_Thing/Name::a") +
                                                     c.query,
                                                 [&](AtomVisitor& v) { v.visit(*object); }));
        std::smatch m;
        ASSERT_TRUE(std::regex_search(document, m, std::regex("action/Stop\" type=\"text/xml\"></atom:link>(.*)</i:Tav_Thing>")))
            << document;
        EXPECT_EQ(c.properties, m[1].str()) << c.query;
    }
}

TEST_F(AtomVisitorTest, TypeEntriesShowHierarchyRelationshipsAndCreationForm)
{
    settings()->setBool("QUMO", "TavraGenerateRelationshipLinks", true);
    context.relations.references["Tav_Thing"] = {"Tav_Link"};
    const struct {
        const char* target;
        const char* entry;
    } cases[] = {
        {"/qumo/tavra/root/tav/types/Tav_Thing", R"(<atom:entry>
            <atom:title type="text">Tav_Thing</atom:title>
            <atom:id>BASE/qumo/tavra/root/tav/types/Tav_Thing</atom:id>
            <atom:updated>TIME</atom:updated>
            <atom:link rel="self" href="BASE/qumo/tavra/root/tav/types/Tav_Thing" type="text/xml"></atom:link>
            <atom:content type="application/xml">
            <vsc:Type xmlns:vsc="http://schemas.qumo.org/vs-xml/namespace/Common/1.0" xmlns:atom="http://www.w3.org/2005/Atom" xmlns:inst="http://schemas.qumo.org/vs-xml/tavra/qumo/1.0">
            <vsc:typeName namespace="http://schemas.qumo.org/vs-xml/tavra/qumo/1.0">Tav_Thing</vsc:typeName>
            <atom:link rel="http://schemas.qumo.org/tavra/common/reln/PR_Create" href="BASE/qumo/tavra/root/tav/types/Tav_Thing" type="text/xml"></atom:link>
            <atom:link rel="http://schemas.qumo.org/tavra/common/reln/PR_Update" href="BASE/qumo/tavra/root/tav/types/Tav_Thing" type="text/xml"></atom:link>
            <atom:link rel="http://schemas.qumo.org/tavra/common/reln/instances" href="BASE/qumo/tavra/root/tav/types/Tav_Thing/instances" type="text/xml"></atom:link>
            <vsc:action rel="edit"></vsc:action>
            <vsc:action rel="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Reset"></vsc:action>
            <vsc:action rel="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Stop"></vsc:action>
            <atom:link rel="http://schemas.qumo.org/vesk/common/reln/parent" href="BASE/qumo/tavra/root/tav/types/Tav_Base" type="text/xml"></atom:link>
            <vsc:relationship name="Tav_Other" relType="Tav_Link" type="http://schemas.qumo.org/tavra/common/root/tav/Tav_Link/Right" description="Tav_Link">Tav_Other</vsc:relationship>
            <vsc:attribute type="http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:string">Name</vsc:attribute>
            <vsc:attribute type="http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:string">Note</vsc:attribute>
            <vsc:attribute type="http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:uint64">Count</vsc:attribute>
            <vsc:attribute type="http://www.w3.org/2001/XMLSchema-datatypes:Tav_Other">Peer</vsc:attribute>
            </vsc:Type></atom:content></atom:entry>)"},
        {"/qumo/tavra/root/tav/types/Tav_Thing/PR_Create", R"(<atom:entry>
            <atom:title type="text">Tav_Thing Create Partial Representation</atom:title>
            <atom:id>BASE/qumo/tavra/root/tav/types/Tav_Thing/PR_Create</atom:id>
            <atom:updated>TIME</atom:updated>
            <atom:link rel="self" href="BASE/qumo/tavra/root/tav/types/Tav_Thing/PR_Create" type="text/xml"></atom:link>
            <atom:content type="application/xml">
            <vsc:Type xmlns:vsc="http://schemas.qumo.org/vs-xml/namespace/Common/1.0" xmlns:atom="http://www.w3.org/2005/Atom" xmlns:inst="http://schemas.qumo.org/vs-xml/tavra/qumo/1.0">
            <vsc:typeName namespace="http://schemas.qumo.org/vs-xml/tavra/qumo/1.0">Tav_Thing_PR_CREATE</vsc:typeName>
            <atom:link rel="http://schemas.qumo.org/tavra/common/reln/PR_Create" href="BASE/qumo/tavra/root/tav/types/Tav_Thing" type="text/xml"></atom:link>
            <atom:link rel="http://schemas.qumo.org/tavra/common/reln/PR_Update" href="BASE/qumo/tavra/root/tav/types/Tav_Thing" type="text/xml"></atom:link>
            <atom:link rel="http://schemas.qumo.org/tavra/common/reln/instances" href="BASE/qumo/tavra/root/tav/types/Tav_Thing/instances" type="text/xml"></atom:link>
            <vsc:action rel="edit"></vsc:action>
            <vsc:action rel="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Reset"></vsc:action>
            <vsc:action rel="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Stop"></vsc:action>
            <atom:link rel="http://schemas.qumo.org/vesk/common/reln/parent" href="BASE/qumo/tavra/root/tav/types/Tav_Base" type="text/xml"></atom:link>
            <vsc:relationship name="Tav_Other" relType="Tav_Link" type="http://schemas.qumo.org/tavra/common/root/tav/Tav_Link/Right" description="Tav_Link">Tav_Other</vsc:relationship>
            <vsc:attribute type="http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:string">Name</vsc:attribute>
            </vsc:Type></atom:content></atom:entry>)"},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaClass> cls = classes().getClass(NS, "Tav_Thing");
        const std::string document = golden(atom(c.target, [&](AtomVisitor& v) { v.visit(*cls); }));
        const size_t entry = document.find("<atom:entry>");
        ASSERT_NE(std::string::npos, entry) << document;
        EXPECT_EQ(oneLine(c.entry), document.substr(entry, document.size() - entry - 12)) << c.target;
    }

    // Without relationship links: neither the parent link nor relationships.
    settings()->setBool("QUMO", "TavraGenerateRelationshipLinks", false);
    WXNSmrPtr<IWexaClass> cls = classes().getClass(NS, "Tav_Thing");
    const std::string plain = golden(atom("/qumo/tavra/root/tav/types/Tav_Thing", [&](AtomVisitor& v) { v.visit(*cls); }));
    EXPECT_EQ(0u, count(plain, "reln/parent")) << plain;
    EXPECT_EQ(0u, count(plain, "vsc:relationship")) << plain;
    EXPECT_EQ(1u, count(plain, "<vsc:action rel=\"edit\">")) << plain;
}

TEST_F(AtomVisitorTest, EditAndActionLinksFollowTheQualifiers)
{
    const struct {
        const char* className;
        size_t edit;
        size_t actions;
    } cases[] = {{"Tav_Thing", 1, 2}, {"Tav_Other", 0, 0}, {"Tav_Base", 0, 0}};
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaObject> object = instance(c.className, {prop("Name", str("k"), true)});
        const std::string entry = golden(atom(std::string("/qumo/tavra/root/tav/instances/") + c.className +
                                                  "/Name::k",
                                              [&](AtomVisitor& v) { v.visit(*object); }));
        EXPECT_EQ(c.edit, count(entry, "<atom:link rel=\"edit\"")) << c.className;
        EXPECT_EQ(2 * c.actions, count(entry, "/action/")) << c.className << ": rel and href name it";
        EXPECT_EQ(c.actions, count(entry, "href=\"BASE/qumo/tavra/root/tav/instances/" + std::string(c.className) +
                                              "/Name::k/action/"))
            << c.className;

        WXNSmrPtr<IWexaClass> cls = classes().getClass(NS, c.className);
        const std::string type = golden(atom(std::string("/qumo/tavra/root/tav/types/") + c.className,
                                             [&](AtomVisitor& v) { v.visit(*cls); }));
        EXPECT_EQ(c.edit, count(type, "<vsc:action rel=\"edit\">")) << c.className;
        EXPECT_EQ(c.actions, count(type, "<vsc:action rel=\"http")) << c.className;
    }
}

TEST_F(AtomVisitorTest, RelationshipsExpandInlineUnpagedAndPaged)
{
    settings()->setBool("QUMO", "TavraGenerateRelationshipLinks", true);
    context.relations.token = Token(new CallerToken());
    context.relations.associated["Tav_Thing"] = {"Tav_Other"};
    const std::string relation = "http://schemas.qumo.org/tavra/qumo/relationship/Tav_Other";
    const std::string linkUri = "BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a/relationships/Tav_Other";
    const struct {
        const char* query;
        int pageSize;
        size_t related;
        const char* outerContext;
        std::string inlineFeed;  // the nested feed's self and next hrefs, "" for no inline element
        std::string calls;
    } cases[] = {
        {"", 0, 2, "", "", "AssociatorNames Tav_Thing"},
        {"?expand=Tav_Other", 0, 2, "", linkUri + "|none",
         "AssociatorNames Tav_Thing,Associators Tav_Thing Tav_Other as caller,AssociatorNames Tav_Other"},
        {"?expand=*", 0, 0, "", "", "AssociatorNames Tav_Thing,Associators Tav_Thing Tav_Other as caller"},
        // The nested feed of a paged outer feed keeps no outer context.
        {"?expand=*", 0, 1, "outer", linkUri + "|none",
         "AssociatorNames Tav_Thing,Associators Tav_Thing Tav_Other as caller,AssociatorNames Tav_Other"},
        {"?expand=*", 2, 2, "", linkUri + "?per_page=2|" + linkUri + "?per_page=2&amp;enumctx=ctx-Tav_Other",
         "AssociatorNames Tav_Thing,Open Tav_Other max 0 no timeout as caller,Pull ctx-Tav_Other max 2 as caller,AssociatorNames Tav_Other"},
        {"?expand=*", 2, 3, "outer", linkUri + "?per_page=2|" + linkUri + "?per_page=2&amp;enumctx=ctx-Tav_Other",
         "AssociatorNames Tav_Thing,Open Tav_Other max 0 no timeout as caller,Pull ctx-Tav_Other max 2 as caller,AssociatorNames Tav_Other"},
        {"?expand=*", 2, 1, "outer", linkUri + "|none",
         "AssociatorNames Tav_Thing,Open Tav_Other max 0 no timeout as caller,Pull ctx-Tav_Other max 2 as caller,AssociatorNames Tav_Other"},
        {"?expand=Tav_Others", 2, 1, "", "", "AssociatorNames Tav_Thing"},
    };
    for (const auto& c : cases) {
        settings()->setSint32("QUMO", "TavraExpandedFeedPagination", c.pageSize);
        context.relations.log.clear();
        context.relations.related["Tav_Other"].clear();
        for (size_t i = 0; i < c.related; ++i)
            context.relations.related["Tav_Other"].push_back(other(("r" + std::to_string(i)).c_str()));
        WXNSmrPtr<IWexaObject> object = thing("a");
        const std::string document = golden(atom(std::string("/qumo/tavra/root/tav/instances/Tav_Thing/Name::a") +
                                                     c.query,
                                                 [&](AtomVisitor& v) { v.visit(*object); },
                                                 [&](VisitorConfig& config) {
                                                     config.setEnumerationContext(c.outerContext);
                                                 }));
        std::string calls;
        for (const std::string& call : context.relations.log)
            calls += (calls.empty() ? "" : ",") + call;
        EXPECT_EQ(c.calls, calls) << c.query << " page " << c.pageSize;
        EXPECT_EQ(1u, count(document, "<atom:link rel=\"" + relation + "\" href=\"" + linkUri + "\" type=\"text/xml\">"))
            << document;

        const std::string inlineTag = "<ae:inline xmlns:ae=\"http://schemas.qumo.org/atom/ext/\">";
        const size_t begin = document.find(inlineTag);
        if (c.inlineFeed.empty()) {
            EXPECT_EQ(std::string::npos, begin) << c.query << " page " << c.pageSize << ": " << document;
            continue;
        }
        ASSERT_NE(std::string::npos, begin) << c.query << " page " << c.pageSize << ": " << document;
        const size_t end = document.find("</ae:inline>", begin);
        const std::string nested = document.substr(begin + inlineTag.size(), end - begin - inlineTag.size());
        // A nested feed: no XML declaration, its own Atom declaration, one
        // entry per related instance (at most a page), no further inline.
        EXPECT_EQ(0u, count(nested, "<?xml"));
        EXPECT_EQ(1u, count(nested, "<atom:feed xmlns:atom=\"http://www.w3.org/2005/Atom\" xmlns:gd="));
        EXPECT_EQ(c.pageSize == 0 ? c.related : std::min<size_t>(c.related, 2), count(nested, "<atom:entry "));
        EXPECT_EQ(1u, count(nested, "<atom:title type=\"text\">" + linkUri + "</atom:title>")) << nested;
        EXPECT_EQ(c.inlineFeed, link(nested, "self") + "|" + link(nested, "next")) << c.query << " page " << c.pageSize;
        EXPECT_EQ(0u, count(nested, "ae:inline"));
        EXPECT_EQ(0u, count(nested, "enumctx=outer")) << "the outer context belongs to the outer feed only";
    }
}

TEST_F(AtomVisitorTest, MethodResultEntryHoldsOutputParametersAndReturnValue)
{
    WXNSmrPtr<IWexaObject> target = thing("m");
    TavraExtrinsicResponse::ParameterListPtr parameters(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    parameters->append(WXNSmrPtr<IWexaActualParameter>(
        new CWexaActualParameter("Code", WXNSmrPtr<IWexaValue>(new CWexaValue(5, CWexaType::sint32)))));
    parameters->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Empty", WXNSmrPtr<IWexaValue>())));
    parameters->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Text", str("\"q\""))));
    TavraExtrinsicResponse response(target->getInstanceName(), "Reset",
                                    WXNSmrPtr<IWexaValue>(new CWexaValue(0u, CWexaType::uint32)), parameters);
    const std::string document = golden(
        atom("/qumo/tavra/root/tav/instances/Tav_Thing/Name::m/action/Reset", [&](AtomVisitor& v) { v.visit(response); }));
    const size_t entry = document.find("<atom:entry>");
    ASSERT_NE(std::string::npos, entry) << document;
    EXPECT_EQ(oneLine(R"(<atom:entry>
        <atom:title type="text">root/tav:Tav_Thing</atom:title>
        <atom:updated>TIME</atom:updated>
        <atom:id>ID</atom:id>
        <atom:link rel="self" href="BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::m" type="text/xml"></atom:link>
        <atom:content type="application/xml">
        <i:Tav_Thing xmlns:i="http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing">
        <i:parameters><i:Code>5</i:Code><i:Text>&quot;q&quot;</i:Text></i:parameters>
        <i:returnValue>0</i:returnValue>
        </i:Tav_Thing></atom:content></atom:entry></atom:feed>)"),
              document.substr(entry));
}

// The adapter drops a begun document after a failure by turning the
// configuration to append output before it ends the visitor: nothing is
// sent then.
TEST_F(AtomVisitorTest, SendsNothingWhenTheDocumentIsTakenBackBeforeItsEnd)
{
    const Answer answer = takenBackBeforeItsEnd();
    EXPECT_EQ("", answer.head + answer.body);
}

// Reads the document with lxml: each element's text and each href
// (percent-decoded), one JSON-quoted line each.
const char* const ReadBack =
    "import sys, json\n"
    "from lxml import etree\n"
    "from urllib.parse import unquote\n"
    "sys.stdout.reconfigure(encoding=\"utf-8\")\n"
    "for e in etree.parse(sys.argv[1]).iter():\n"
    "    if e.get(\"href\") is not None: print(\"href\", json.dumps(unquote(e.get(\"href\")), ensure_ascii=False))\n"
    "    if e.text is not None and len(e) == 0: print(etree.QName(e).localname, json.dumps(e.text, ensure_ascii=False))\n";

TEST_F(AtomVisitorTest, MarkupControlAndNonAsciiTextsReadBack)
{
    // The control character 0x01 has no XML form: it is dropped.
    const std::string sent = std::string("a&<b\"c") + '\x01' + "\xC3\xA9\xE2\x82\xAC";
    const std::string kept = "a&<b\"c\xC3\xA9\xE2\x82\xAC";
    // The request path: the HTTP layer refuses "<", ">" and control
    // characters in it.
    const std::string escapedPath = "a%26b%22c%C3%A9%E2%82%AC";
    const std::string path = "a&b\"c\xC3\xA9\xE2\x82\xAC";

    WXNSmrPtr<IWexaObject> object = instance("Tav_Other", {prop("Id", str(sent), true), prop("Note", str(sent))});
    const Answer answer =
        atom("/qumo/tavra/root/tav/instances/Tav_Other/Id::" + escapedPath, [&](AtomVisitor& v) { v.visit(*object); });
    const std::string lines = python(ReadBack, answer.body);
    EXPECT_EQ(0u, count(lines, "Error")) << lines << answer.body;
    // The title is the request path, decoded.
    EXPECT_NE(std::string::npos, lines.find("title " + quoted("/qumo/tavra/root/tav/instances/Tav_Other/Id::" + path)))
        << lines;
    EXPECT_NE(std::string::npos,
              lines.find("href " + quoted(loopback.base + "/qumo/tavra/root/tav/instances/Tav_Other/Id::" + path)))
        << lines;
    EXPECT_NE(std::string::npos,
              lines.find("href " + quoted(loopback.base + "/qumo/tavra/root/tav/instances/Tav_Other/Id::" + sent)))
        << lines;
    EXPECT_NE(std::string::npos, lines.find("Id " + quoted(kept))) << lines;
    EXPECT_NE(std::string::npos, lines.find("Note " + quoted(kept))) << lines;

    // A class name, in a type entry.
    Class& odd = classes().add("Tav_&<\"\xC3\xA9");
    odd.property("P", CWexaType::string);
    WXNSmrPtr<IWexaClass> cls = classes().getClass(NS, odd.getName());
    const Answer type = atom("/qumo/tavra/root/tav/types/Tav_Odd", [&](AtomVisitor& v) { v.visit(*cls); });
    const std::string typeLines = python(ReadBack, type.body);
    EXPECT_NE(std::string::npos, typeLines.find("typeName " + quoted("Tav_&<\"\xC3\xA9"))) << typeLines;
    EXPECT_NE(std::string::npos,
              typeLines.find("id " + quoted(loopback.base + "/qumo/tavra/root/tav/types/Tav_&<\"\xC3\xA9")))
        << typeLines;
}

TEST_F(AtomVisitorTest, ValueTextsAreEscapedOnlyWhenTheyNeedIt)
{
    // A value with nothing to escape is written as it stands, an apostrophe
    // included; one with markup or a control character has every special
    // character replaced, the apostrophe then too, and forbidden bytes
    // dropped. A NUL ends the value.
    const std::string clean(1000, 'x');
    const struct {
        const char* name;
        std::string value;
        std::string written;
    } cases[] = {
        {"plain", "abc", "abc"},
        {"apostrophe alone", "it's", "it's"},
        {"apostrophe beside markup", "it's <b>", "it&apos;s &lt;b&gt;"},
        {"quote and ampersand", "\"a&b\"", "&quot;a&amp;b&quot;"},
        {"white space characters", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"forbidden bytes dropped", std::string("a\x01") + "b\x7f" + "c", "abc"},
        {"UTF-8 kept", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"long clean text", clean, clean},
        {"markup after the first blocks", clean + "<", clean + "&lt;"},
        {"markup at the end of a block", std::string(63, 'y') + "&" + "z", std::string(63, 'y') + "&amp;z"},
        {"control between two blocks", std::string(40, 'w') + "\x02" + std::string(40, 'w'), std::string(80, 'w')},
        {"NUL ends the text", std::string("ab\0<c", 5), "ab"},
        {"NUL after a long clean text", clean + std::string("\0<", 2), clean},
        {"NUL first", std::string("\0ab", 3), ""},
        {"markup in the last block's overlap", std::string(69, 'v') + ">", std::string(69, 'v') + "&gt;"},
        {"DEL past four wide blocks", std::string(130, 'u') + "\x7f" + "u", std::string(131, 'u')},
        {"control in a wide block", std::string(33, 't') + "\x1f" + std::string(60, 't'), std::string(93, 't')},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaObject> object =
            instance("Tav_Other", {prop("Id", str("k"), true), prop("Note", str(c.value))});
        const Answer answer =
            atom("/qumo/tavra/root/tav/instances/Tav_Other/Id::k", [&](AtomVisitor& v) { v.visit(*object); });
        EXPECT_NE(std::string::npos, answer.body.find("<i:Note>" + c.written + "</i:Note>")) << c.name;
    }
}

TEST_F(AtomVisitorTest, EveryByteAtEveryKindOfPlaceIsWrittenAsTheEscapeGivesIt)
{
    // Each byte value in texts of the lengths around the scans' steps, at
    // their start, middle and end: written as the escape gives it (a text
    // with nothing to escape, as it stands).
    for (size_t length : {1, 16, 31, 32, 33, 64, 65, 127, 129, 1000}) {
        std::vector<WXNSmrPtr<IWexaProperty> > properties = {prop("Id", str("k"), true)};
        std::vector<std::pair<std::string, std::string> > expected;
        for (size_t at : {size_t(0), length / 2, length - 1}) {
            for (int b = 1; b < 256; ++b) {
                std::string text(length, 'a');
                text[at] = static_cast<char>(b);
                const std::string name = "P" + std::to_string(b) + "_" + std::to_string(at);
                properties.push_back(prop(name.c_str(), str(text)));
                const WXNString escaped = CIMUtil::xmlEncode(WXNString(text.c_str()));
                expected.emplace_back(name, std::string(escaped.data(), escaped.length()));
            }
        }
        WXNSmrPtr<IWexaObject> object = instance("Tav_Other", properties);
        const Answer answer =
            atom("/qumo/tavra/root/tav/instances/Tav_Other/Id::k", [&](AtomVisitor& v) { v.visit(*object); });
        for (const auto& e : expected) {
            const std::string element = "<i:" + e.first + ">" + e.second + "</i:" + e.first + ">";
            ASSERT_NE(std::string::npos, answer.body.find(element)) << e.first << " of " << length;
        }
    }
}

TEST_F(AtomVisitorTest, EntryTagsAreEachInstancesOwnDigest)
{
    feedchecks::entryTagsAreEachInstancesOwnDigest(feedRender());
}

TEST_F(AtomVisitorTest, EntryTagsReadEveryValueWrittenOrNot)
{
    feedchecks::entryTagsReadEveryValueWrittenOrNot(feedRender());
}

TEST_F(AtomVisitorTest, ManyEntriesWrittenOnSeveralThreadsReadAsWrittenOnOne)
{
    feedchecks::manyEntriesReadAsWrittenOnOne(feedRender());
}

TEST_F(AtomVisitorTest, ModelAndOtherInstancesReadAlike)
{
    feedchecks::modelAndOtherInstancesReadAlike(feedRender());
}

TEST_F(AtomVisitorTest, ASourceThatFailsHasTheEntriesBeforeItWrittenFirst)
{
    feedchecks::aFailingSourceHasTheEntriesBeforeItWrittenFirst(feedRender());
}

TEST_F(AtomVisitorTest, TheFirstUnwritableInstanceFailsTheFeed)
{
    feedchecks::theFirstUnwritableInstanceFailsTheFeed(feedRender());
}

}  // namespace
