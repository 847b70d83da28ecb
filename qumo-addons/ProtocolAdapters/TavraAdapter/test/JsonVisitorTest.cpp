// The JSON visitor: golden documents of an instance entry with every kind
// of value (JSON types, nulls, arrays of values and of references,
// embedded objects), a feed with its self and next links, type entries
// with their hierarchy and PR_Create form, edit and action links by
// qualifier, relationship links with the member "inline" (unpaged and
// paged) and a method result; texts holding markup characters, control
// characters and non-ASCII UTF-8 that read back from the parsed document;
// and long feeds, their tags filled in by batches and their entries shared
// out over threads, that read as entries written one by one.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "AtomVisitorTestSupport.h"
#include "FeedEntryChecks.h"
#include "JsonVisitor.h"
#include "TavraExtrinsicResponse.h"
#include "WXNdatetime.h"

namespace {

using namespace avtest;
using tavra::visitors::JsonVisitor;
using tavra::visitors::TavraExtrinsicResponse;
using tavra::visitors::VisitorConfig;

// Parses the document with Python's json module; "ok" when it parses.
const char* const Parses = "import sys, json\njson.load(open(sys.argv[1], encoding=\"utf-8\"))\nprint(\"ok\")\n";

class JsonVisitorTest : public ::testing::Test, protected VisitorFixture<JsonVisitor> {
protected:
    void SetUp() override { reset(); }

    Answer json(const std::string& target, const std::function<void(JsonVisitor&)>& fill,
                const std::function<void(VisitorConfig&)>& prepare = nullptr)
    {
        return show(target, fill, prepare);
    }
    // Renders through this fixture's visitor for the shared feed checks.
    feedchecks::Render feedRender()
    {
        return [this](const char* target, const std::function<void(tavra::visitors::TavraVisitor&)>& fill) {
            return json(target, [&](JsonVisitor& v) { fill(v); });
        };
    }
};

WXNSmrPtr<IWexaValue> value(CWexaValue* v) { return WXNSmrPtr<IWexaValue>(v); }

// The href of the first link object with that relation, or "none".
std::string link(const std::string& document, const std::string& rel)
{
    std::smatch m;
    if (std::regex_search(document, m, std::regex("\"rel\" : \"" + rel + "\",\n *\"href\" : \"([^\"]*)\"")))
        return m[1];
    return "none";
}

TEST_F(JsonVisitorTest, InstanceEntryHoldsEveryKindOfValue)
{
    WXNSmrPtr<IWexaObject> box = instance("Tav_Box", {prop("Item", value(new CWexaValue(other("inner"))))});
    WXNSmrPtr<IWexaObject> object = instance(
        "Tav_Thing",
        {prop("Name", str("a b"), true), prop("Note", str("x\"y\\z\n")),
         prop("Count", value(new CWexaValue(WXNuint64(7), CWexaType::uint64))),
         prop("Level", value(new CWexaValue(-5, CWexaType::sint32))),
         prop("Flag", value(new CWexaValue(true, CWexaType::boolean))),
         prop("Ratio", value(new CWexaValue(1.5, CWexaType::real64))),
         prop("Bad", value(new CWexaValue(std::numeric_limits<double>::quiet_NaN(), CWexaType::real64))),
         prop("Empty", str("")), prop("Unset", value(new CWexaValue(CWexaType::sint32))),
         prop("When", value(new CWexaValue(WXNdatetime("20240102030405.000000+000")))),
         prop("List", array({str("p"), value(new CWexaValue(CWexaType::string)), str("5")}, CWexaType::string)),
         prop("Refs", array({refValue(other("o1")), value(new CWexaValue(refTo("Tav_Other"))), refValue(other("o2"))},
                            refTo("Tav_Other"))),
         prop("Peer", refValue(other("o1"))), prop("Inside", value(new CWexaValue(box))),
         prop("Missing", WXNSmrPtr<IWexaValue>()), prop("Tail", str("t"))});
    const Answer answer =
        json("/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b", [&](JsonVisitor& v) { v.visit(*object); });

    EXPECT_NE(std::string::npos, answer.head.find("Content-Type: application/json")) << answer.head;
    EXPECT_EQ("ok\n", python(Parses, answer.body));
    // Numbers unquoted, an empty string and an unassigned value null, NaN
    // (no JSON number) as a string; a property without a value is left out;
    // a NULL element of an array, a reference's too, is null in its place.
    EXPECT_EQ(R"({
  "xmlns$gd" : "http://schemas.google.com/g/2005",
  "updated" : "TIME",
  "id" : "ID",
  "links" : [
    {
      "rel" : "self",
      "href" : "BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b"
    }
  ],
  "entries" : [
    {
      "gd$etag" : "ETAG",
      "updated" : "TIME",
      "links" : [
        {
          "rel" : "self",
          "href" : "BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b"
        }
      ],
      "content-type" : "application/json",
      "content" : {
        "@type" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing",
        "xmlns$i" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing",
        "links" : [
          {
            "rel" : "edit",
            "href" : "BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b"
          },
          {
            "rel" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Reset",
            "href" : "BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b/action/Reset"
          },
          {
            "rel" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Stop",
            "href" : "BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a%20b/action/Stop"
          }
        ],
        "i$Name" : "a b",
        "i$Note" : "x\"y\\z\n",
        "i$Count" : 7,
        "i$Level" : -5,
        "i$Flag" : true,
        "i$Ratio" : 1.500000000000000E+00,
        "i$Bad" : "NAN",
        "i$Empty" : null,
        "i$Unset" : null,
        "i$When" : "2024-01-02T03:04:05",
        "i$List" : [
          "p",
          null,
          "5"
        ],
        "i$Refs" : [
          {
            "@type" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other",
            "xmlns$e0" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other",
            "e0$Id" : "o1"
          },
          null,
          {
            "@type" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other",
            "xmlns$e1" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other",
            "e1$Id" : "o2"
          }
        ],
        "i$Peer" : {
          "@type" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other",
          "xmlns$e2" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other",
          "e2$Id" : "o1"
        },
        "i$Inside" : {
          "@type" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Box",
          "xmlns$e3" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Box",
          "e3$Item" : {
            "@type" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other",
            "xmlns$e4" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Other",
            "e4$Id" : "inner"
          }
        },
        "i$Tail" : "t"
      }
    }
  ]
})",
              golden(answer));
}

TEST_F(JsonVisitorTest, FeedLinksCarryPageSizeFieldsAndContext)
{
    const std::string others = "/qumo/tavra/root/tav/types/Tav_Other/instances";
    const struct {
        std::string query;
        std::string uri;
        int perPage;
        std::string context;
        std::string self;
        std::string next;
    } cases[] = {
        {"", "", 0, "", "BASE" + others, "none"},
        {"?per_page=2&fields=Id,Note", "", 0, "c1", "BASE" + others + "?per_page=2&fields=Id,Note",
         "BASE" + others + "?per_page=2&fields=Id,Note&enumctx=c1"},
        {"", "", 4, "", "BASE" + others + "?per_page=4", "none"},
        {"?per_page=2", "http://h/x?per_page=3", 0, "c2", "http://h/x?per_page=3", "http://h/x?per_page=3&enumctx=c2"},
        {"", "http://h/x?enumctx=old", 0, "c3", "http://h/x?enumctx=old", "none"},
    };
    for (const auto& c : cases) {
        const Answer answer = json(others + c.query, [](JsonVisitor&) {}, [&](VisitorConfig& config) {
            if (!c.uri.empty())
                config.setUriWithoutQuery(c.uri);
            config.setPerPage(c.perPage);
            config.setEnumerationContext(c.context);
        });
        const std::string document = golden(answer);
        EXPECT_EQ(c.self, link(document, "self")) << c.query << " " << c.uri;
        EXPECT_EQ(c.next, link(document, "next")) << c.query << " " << c.uri;
        EXPECT_EQ(0u, count(document, "&amp;"));
    }
}

TEST_F(JsonVisitorTest, TypeEntriesShowHierarchyRelationshipsAndCreationForm)
{
    context.relations.references["Tav_Thing"] = {"Tav_Link"};
    const std::string links = R"(        "links" : [
          {
            "rel" : "http://schemas.qumo.org/vesk/common/reln/parent",
            "href" : "BASE/qumo/tavra/root/tav/types/Tav_Base"
          },
          {
            "rel" : "http://schemas.qumo.org/tavra/common/reln/PR_Create",
            "href" : "BASE/qumo/tavra/root/tav/types/Tav_Thing"
          },
          {
            "rel" : "http://schemas.qumo.org/tavra/common/reln/PR_Update",
            "href" : "BASE/qumo/tavra/root/tav/types/Tav_Thing"
          },
          {
            "rel" : "http://schemas.qumo.org/tavra/common/reln/instances",
            "href" : "BASE/qumo/tavra/root/tav/types/Tav_Thing/instances"
          }
        ],
        "actions" : [
          {
            "rel" : "edit"
          },
          {
            "rel" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Reset"
          },
          {
            "rel" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing/action/Stop"
          }
        ],
)";
    const std::string relationship = R"(        "relationships" : [
          {
            "name" : "Tav_Other",
            "relType" : "Tav_Link",
            "type" : "http://schemas.qumo.org/tavra/common/root/tav/Tav_Link/Right",
            "description" : "Tav_Link"
          }
        ],
)";
    const std::string noRelationship = "        \"relationships\" : [\n\n        ],\n";
    const std::string keyOnly = R"(        "attributes" : [
          {
            "name" : "Name",
            "type" : "http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:string"
          }
        ]
)";
    const std::string allAttributes = R"(        "attributes" : [
          {
            "name" : "Name",
            "type" : "http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:string"
          },
          {
            "name" : "Note",
            "type" : "http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:string"
          },
          {
            "name" : "Count",
            "type" : "http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:uint64"
          },
          {
            "name" : "Peer",
            "type" : "http://www.w3.org/2001/XMLSchema-datatypes:Tav_Other"
          }
        ]
)";
    const auto entry = [&](const std::string& self, const std::string& typeName, const std::string& relationships,
                           const std::string& attributes) {
        return R"(    {
      "updated" : "TIME",
      "links" : [
        {
          "rel" : "self",
          "href" : "BASE/qumo/tavra/root/tav/types/)" +
               self + R"("
        }
      ],
      "content-type" : "application/json",
      "content" : {
        "xmlns$vsc" : "http://schemas.qumo.org/vs-xml/namespace/Common/1.0",
        "xmlns$atom" : "http://www.w3.org/2005/Atom",
        "xmlns$inst" : "http://schemas.qumo.org/vs-xml/tavra/qumo/1.0",
        "name" : ")" +
               typeName + R"(",
        "namespace" : "http://schemas.qumo.org/vs-xml/tavra/qumo/1.0",
)" + links + relationships +
               attributes + "      }\n    }\n";
    };
    const struct {
        const char* target;
        bool relationshipLinks;
        std::string entry;
    } cases[] = {
        {"/qumo/tavra/root/tav/types/Tav_Thing", true, entry("Tav_Thing", "Tav_Thing", relationship, allAttributes)},
        {"/qumo/tavra/root/tav/types/Tav_Thing/PR_Create", true,
         entry("Tav_Thing/PR_Create", "Tav_Thing_PR_CREATE", relationship, keyOnly)},
        // The parent link stays without relationship links.
        {"/qumo/tavra/root/tav/types/Tav_Thing", false, entry("Tav_Thing", "Tav_Thing", noRelationship, allAttributes)},
    };
    for (const auto& c : cases) {
        settings()->setBool("QUMO", "TavraGenerateRelationshipLinks", c.relationshipLinks);
        WXNSmrPtr<IWexaClass> cls = classes().getClass(NS, "Tav_Thing");
        const Answer answer = json(c.target, [&](JsonVisitor& v) { v.visit(*cls); });
        EXPECT_EQ("ok\n", python(Parses, answer.body));
        const std::string document = golden(answer);
        const size_t begin = document.find("  \"entries\" : [\n") + 16;
        ASSERT_LT(begin, document.size()) << document;
        EXPECT_EQ(c.entry, document.substr(begin, document.size() - begin - 5)) << c.target;
    }
}

TEST_F(JsonVisitorTest, EditAndActionLinksFollowTheQualifiers)
{
    const struct {
        const char* className;
        size_t edit;
        size_t actions;
    } cases[] = {{"Tav_Thing", 1, 2}, {"Tav_Other", 0, 0}, {"Tav_Base", 0, 0}};
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaObject> object = instance(c.className, {prop("Name", str("k"), true)});
        const std::string entry = golden(json(std::string("/qumo/tavra/root/tav/instances/") + c.className +
                                                  "/Name::k",
                                              [&](JsonVisitor& v) { v.visit(*object); }));
        EXPECT_EQ(c.edit, count(entry, "\"rel\" : \"edit\",")) << c.className;
        EXPECT_EQ(c.actions, count(entry, "\"href\" : \"BASE/qumo/tavra/root/tav/instances/" +
                                              std::string(c.className) + "/Name::k/action/"))
            << c.className;

        WXNSmrPtr<IWexaClass> cls = classes().getClass(NS, c.className);
        const std::string type = golden(json(std::string("/qumo/tavra/root/tav/types/") + c.className,
                                             [&](JsonVisitor& v) { v.visit(*cls); }));
        EXPECT_EQ(c.edit, count(type, "\"rel\" : \"edit\"\n")) << c.className;
        EXPECT_EQ(c.actions, count(type, "/action/")) << c.className;
    }
}

TEST_F(JsonVisitorTest, RelationshipsCarryTheInlineFeedUnpagedAndPaged)
{
    settings()->setBool("QUMO", "TavraGenerateRelationshipLinks", true);
    context.relations.token = Token(new CallerToken());
    context.relations.associated["Tav_Thing"] = {"Tav_Other"};
    const std::string linkUri = "BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::a/relationships/Tav_Other";
    const struct {
        const char* query;
        int pageSize;
        size_t related;
        const char* outerContext;
        std::string inlineFeed;  // the nested feed's self and next hrefs, "" for no member "inline"
    } cases[] = {
        {"", 0, 2, "", ""},
        {"?expand=Tav_Other", 0, 2, "", linkUri + "|none"},
        {"?expand=*", 0, 0, "", ""},
        {"?expand=*", 0, 1, "outer", linkUri + "|none"},
        {"?expand=*", 2, 2, "", linkUri + "?per_page=2|" + linkUri + "?per_page=2&enumctx=ctx-Tav_Other"},
        {"?expand=*", 2, 3, "outer", linkUri + "?per_page=2|" + linkUri + "?per_page=2&enumctx=ctx-Tav_Other"},
        {"?expand=*", 2, 1, "outer", linkUri + "|none"},
    };
    for (const auto& c : cases) {
        settings()->setSint32("QUMO", "TavraExpandedFeedPagination", c.pageSize);
        context.relations.related["Tav_Other"].clear();
        for (size_t i = 0; i < c.related; ++i)
            context.relations.related["Tav_Other"].push_back(other(("r" + std::to_string(i)).c_str()));
        WXNSmrPtr<IWexaObject> object = thing("a");
        const Answer answer = json(std::string("/qumo/tavra/root/tav/instances/Tav_Thing/Name::a") + c.query,
                                   [&](JsonVisitor& v) { v.visit(*object); },
                                   [&](VisitorConfig& config) { config.setEnumerationContext(c.outerContext); });
        EXPECT_EQ("ok\n", python(Parses, answer.body)) << c.query;
        const std::string document = golden(answer);
        EXPECT_EQ(1u, count(document, "\"rel\" : \"http://schemas.qumo.org/tavra/qumo/relationship/Tav_Other\",\n"
                                      "            \"href\" : \"" + linkUri + "\""))
            << document;

        const std::string member = "\"inline\" : {\n";
        const size_t begin = document.find(member);
        if (c.inlineFeed.empty()) {
            EXPECT_EQ(std::string::npos, begin) << c.query << " page " << c.pageSize << ": " << document;
            continue;
        }
        ASSERT_NE(std::string::npos, begin) << c.query << " page " << c.pageSize << ": " << document;
        // The nested document is copied as it was written (the whole
        // document parsed above): it ends with a "}" at the start of a line.
        const size_t end = document.find("\n}", begin);
        const std::string nested = document.substr(begin + member.size() - 2, end + 2 - begin - member.size() + 2);
        EXPECT_EQ(c.pageSize == 0 ? c.related : std::min<size_t>(c.related, 2), count(nested, "\"gd$etag\""));
        EXPECT_EQ(0u, count(nested, tavra::InstanceTagDigest::PLACEHOLDER)) << "every nested tag filled in";
        EXPECT_EQ(c.inlineFeed, link(nested, "self") + "|" + link(nested, "next")) << c.query << " page " << c.pageSize;
        EXPECT_EQ(0u, count(nested, "\"inline\"")) << "nested feeds never expand further";
        EXPECT_EQ(0u, count(nested, "enumctx=outer"));
    }
}

TEST_F(JsonVisitorTest, MethodResultEntryHoldsOutputParametersAndReturnValue)
{
    WXNSmrPtr<IWexaObject> target = thing("m");
    TavraExtrinsicResponse::ParameterListPtr parameters(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    parameters->append(
        WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Code", value(new CWexaValue(5, CWexaType::sint32)))));
    parameters->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Empty", WXNSmrPtr<IWexaValue>())));
    parameters->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Text", str("\"q\""))));
    TavraExtrinsicResponse response(target->getInstanceName(), "Reset", value(new CWexaValue(0u, CWexaType::uint32)),
                                    parameters);
    const Answer answer = json("/qumo/tavra/root/tav/instances/Tav_Thing/Name::m/action/Reset",
                               [&](JsonVisitor& v) { v.visit(response); });
    EXPECT_EQ("ok\n", python(Parses, answer.body));
    const std::string document = golden(answer);
    const size_t begin = document.find("  \"entries\" : [\n");
    ASSERT_NE(std::string::npos, begin) << document;
    EXPECT_EQ(R"(  "entries" : [
    {
      "updated" : "TIME",
      "links" : [
        {
          "rel" : "self",
          "href" : "BASE/qumo/tavra/root/tav/instances/Tav_Thing/Name::m"
        }
      ],
      "content-type" : "application/json",
      "content" : {
        "@type" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing",
        "xmlns$i" : "http://schemas.qumo.org/tavra/qumo/root/tav/Tav_Thing",
        "i$parameters" : {
          "i$Code" : 5,
          "i$Text" : "\"q\""
        },
        "i$returnValue" : 0
      }
    }
  ]
})",
              document.substr(begin));
}

// The adapter drops a begun document after a failure by turning the
// configuration to append output before it ends the visitor: nothing is
// sent then.
TEST_F(JsonVisitorTest, SendsNothingWhenTheDocumentIsTakenBackBeforeItsEnd)
{
    const Answer answer = takenBackBeforeItsEnd();
    EXPECT_EQ("", answer.head + answer.body);
}

// Every string of the document with its path, one JSON-quoted line each;
// hrefs percent-decoded.
const char* const ReadBack =
    "import sys, json\n"
    "from urllib.parse import unquote\n"
    "sys.stdout.reconfigure(encoding=\"utf-8\")\n"
    "def walk(path, v):\n"
    "    if isinstance(v, dict):\n"
    "        for k in v: walk(path + \"/\" + k, v[k])\n"
    "    elif isinstance(v, list):\n"
    "        for x in v: walk(path, x)\n"
    "    elif isinstance(v, str):\n"
    "        print(path.split(\"/\")[-1], json.dumps(unquote(v) if path.endswith(\"href\") else v, ensure_ascii=False))\n"
    "walk(\"\", json.load(open(sys.argv[1], encoding=\"utf-8\")))\n";

TEST_F(JsonVisitorTest, MarkupControlAndNonAsciiTextsReadBack)
{
    // JSON keeps every control character.
    const std::string sent = std::string("a&<b\"c\\d") + '\x01' + '\x1f' + "\t\xC3\xA9\xE2\x82\xAC";
    // The HTTP layer refuses "<", ">" and control characters in a path.
    const std::string path = "a&b\"c\xC3\xA9\xE2\x82\xAC";
    const std::string escapedPath = "a%26b%22c%C3%A9%E2%82%AC";

    WXNSmrPtr<IWexaObject> object = instance("Tav_&<\"\xC3\xA9", {prop("Id", str(sent), true), prop("Note", str(sent))});
    Class& odd = classes().add("Tav_&<\"\xC3\xA9");
    odd.property("P", CWexaType::string);
    const Answer answer =
        json("/qumo/tavra/root/tav/instances/Tav_Other/Id::" + escapedPath, [&](JsonVisitor& v) { v.visit(*object); });
    const std::string lines = python(ReadBack, answer.body);
    EXPECT_EQ(0u, count(lines, "Error")) << lines << answer.body;
    EXPECT_NE(std::string::npos,
              lines.find("href " + quoted(loopback.base + "/qumo/tavra/root/tav/instances/Tav_Other/Id::" + path)))
        << lines;
    EXPECT_NE(std::string::npos, lines.find("href " + quoted(loopback.base + "/qumo/tavra/root/tav/instances/Tav_&<\"\xC3\xA9/Id::" + sent)))
        << lines;
    EXPECT_NE(std::string::npos, lines.find("i$Id " + quoted(sent))) << lines;
    EXPECT_NE(std::string::npos, lines.find("i$Note " + quoted(sent))) << lines;
    EXPECT_NE(std::string::npos, lines.find("@type " + quoted("http://schemas.qumo.org/tavra/qumo/root/tav/Tav_&<\"\xC3\xA9")))
        << lines;

    WXNSmrPtr<IWexaClass> cls = classes().getClass(NS, odd.getName());
    const Answer type = json("/qumo/tavra/root/tav/types/Tav_Odd", [&](JsonVisitor& v) { v.visit(*cls); });
    const std::string typeLines = python(ReadBack, type.body);
    EXPECT_NE(std::string::npos, typeLines.find("name " + quoted("Tav_&<\"\xC3\xA9"))) << typeLines;
}

TEST_F(JsonVisitorTest, ValueTextsAreEscapedOnlyWhenTheyNeedIt)
{
    // A value with nothing to escape is written as it stands; anything else
    // is escaped whole. A NUL ends the value.
    const std::string clean(1000, 'x');
    const struct {
        const char* name;
        std::string value;
        std::string written;
    } cases[] = {
        {"plain", "abc", "\"abc\""},
        {"markup needs nothing", "<a href='x'>&amp;", "\"<a href='x'>&amp;\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"long clean text", clean, "\"" + clean + "\""},
        {"quote after the first blocks", clean + "\"", "\"" + clean + "\\\"\""},
        {"NUL ends the text", std::string("ab\0\"c", 5), "\"ab\""},
        {"NUL after a long clean text", clean + std::string("\0\"", 2), "\"" + clean + "\""},
        {"NUL first is null", std::string("\0ab", 3), "null"},
        {"empty text is null", "", "null"},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaObject> object =
            instance("Tav_Other", {prop("Id", str("k"), true), prop("Note", str(c.value))});
        const Answer answer =
            json("/qumo/tavra/root/tav/instances/Tav_Other/Id::k", [&](JsonVisitor& v) { v.visit(*object); });
        EXPECT_NE(std::string::npos, answer.body.find("\"i$Note\" : " + c.written)) << c.name << answer.body;
    }
}

TEST_F(JsonVisitorTest, EntryTagsAreEachInstancesOwnDigest)
{
    feedchecks::entryTagsAreEachInstancesOwnDigest(feedRender());
}

TEST_F(JsonVisitorTest, EntryTagsReadEveryValueWrittenOrNot)
{
    feedchecks::entryTagsReadEveryValueWrittenOrNot(feedRender());
}

TEST_F(JsonVisitorTest, ManyEntriesWrittenOnSeveralThreadsReadAsWrittenOnOne)
{
    feedchecks::manyEntriesReadAsWrittenOnOne(feedRender());
}

TEST_F(JsonVisitorTest, ModelAndOtherInstancesReadAlike)
{
    feedchecks::modelAndOtherInstancesReadAlike(feedRender());
}

TEST_F(JsonVisitorTest, ASourceThatFailsHasTheEntriesBeforeItWrittenFirst)
{
    feedchecks::aFailingSourceHasTheEntriesBeforeItWrittenFirst(feedRender());
}

TEST_F(JsonVisitorTest, TheFirstUnwritableInstanceFailsTheFeed)
{
    feedchecks::theFirstUnwritableInstanceFailsTheFeed(feedRender());
}

}  // namespace
