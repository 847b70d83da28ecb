// tavra::parsers::JsonParser: reading errors with their line and column,
// the document-level refusals, the translation of a body into the entry,
// content and "JsonObject" elements the Atom element parser turns into a
// feed (name order, "$" prefixes and their scopes, arrays, nulls, numbers
// as written), the "@type" and content rules, the nesting bound, and the
// refusal of bodies that are not UTF-8.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "Constants.h"
#include "Content.h"
#include "Element.h"
#include "Entry.h"
#include "Feed.h"
#include "JsonParser.h"
#include "TavraException.h"

namespace {

using tavra::TavraException;
using tavra::parsers::JsonParser;
typedef WXNSmrPtr<tavra::xml::Element> ElementPtr;

const std::string SCHEMA = tavra::atom::Constants::QUMO_SCHEMA_URI;
const std::string THING = SCHEMA + "root/test/Thing";
const std::string OTHER = SCHEMA + "root/test/Other";

// "where|message" of the TavraException that parsing body throws, "" when
// it passes.
std::string failure(const std::string& body)
{
    JsonParser parser;
    try {
        parser.parse(body);
    } catch (const TavraException& e) {
        return std::string(e.getWhere().data(), e.getWhere().length()) + "|" + e.what();
    }
    return std::string();
}

std::string shortUri(const std::string& uri)
{
    if (uri == THING)
        return "T";
    if (uri == OTHER)
        return "O";
    return uri;
}

// name[{namespace}][ nil=value][="text"][(children)], namespaces
// shortened; nil is the xsi:nil attribute.
std::string dump(const ElementPtr& element)
{
    const WXNSmrPtr<tavra::xml::QName> name = element->getQName();
    std::string out = name->getQualifiedName();
    if (!name->getNamespaceUri().empty())
        out += "{" + shortUri(name->getNamespaceUri()) + "}";
    const WXNSmrPtr<std::string> nil = element->getAttributeValue("http://www.w3.org/2001/XMLSchema-instance", "nil");
    if (!nil.IsNull())
        out += " nil=" + *nil;
    if (!element->getText().empty())
        out += "=\"" + element->getText() + "\"";
    const std::list<ElementPtr> children = element->getChilds();
    if (children.empty())
        return out;
    out += "(";
    bool first = true;
    for (const ElementPtr& child : children) {
        out += (first ? "" : " ") + dump(child);
        first = false;
    }
    return out + ")";
}

// The elements under the model content of the body's one entry.
std::string contentOf(JsonParser& parser)
{
    const WXNSmrPtr<tavra::atom::Feed> feed = parser.getFeed();
    if (feed.IsNull())
        return "no feed";
    const std::list<WXNSmrPtr<tavra::atom::Entry> > entries = feed->getEntries();
    if (entries.size() != 1)
        return "entries: " + std::to_string(entries.size());
    const WXNSmrPtr<tavra::atom::Content> content = entries.front()->getContent();
    if (content.IsNull())
        return "no content";
    std::string out;
    for (const ElementPtr& child : content->getElement()->getChilds())
        out += (out.empty() ? "" : " ") + dump(child);
    return out;
}

std::string content(const std::string& members)
{
    return "{\"content\":{\"@type\":\"" + THING + "\"" + (members.empty() ? "" : ",") + members + "}}";
}

TEST(JsonParserReading, ErrorsNameTheirLineAndColumn)
{
    const std::string E = "JsonParser::error|";
    const std::string MALFORMED = E + "The document is malformed, value, object or array is expected";
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {"", MALFORMED + ": line 1, column 1"},
        {"   ", MALFORMED + ": line 1, column 4"},
        {" \r\n \n\t", MALFORMED + ": line 3, column 2"},
        {"[1,]", MALFORMED + ": line 1, column 4"},
        {"[ /* c */ ]", MALFORMED + ": line 1, column 11"},
        {"{\"a\":/* open", MALFORMED + ": line 1, column 6"},
        {"{\"a\":TRUE}", MALFORMED + ": line 1, column 6"},
        {"{\"a\":nul}", MALFORMED + ": line 1, column 6"},
        {"{\"a\":+1}", MALFORMED + ": line 1, column 6"},
        {"{\"a\":'x'}", MALFORMED + ": line 1, column 6"},
        {"{\r\n\"a\":1,\n\"b\":tru}", MALFORMED + ": line 3, column 5"},
        {"{\r\r\"a\":x}", MALFORMED + ": line 3, column 5"},
        {"[1 2]", E + "Array is missing ',' or ']': line 1, column 4"},
        {"[1:2]", E + "Array is missing ',' or ']': line 1, column 3"},
        {"{\"a\":1,}", E + "JSON object member name or '}' is missing: line 1, column 8"},
        {"{1:2}", E + "JSON object member name or '}' is missing: line 1, column 2"},
        {"{\"a", E + "JSON object member name or '}' is missing: line 1, column 2"},
        {"{\"a\" /*c*/ : 1}", E + "JSON object member is missing ':' after name: line 1, column 6"},
        {"{\"a\",1}", E + "JSON object member is missing ':' after name: line 1, column 5"},
        {"{\"a\":1 \"b\":2}", E + "JSON object is Missing ',' or '}': line 1, column 8"},
        {"{\"a\":\"\\x\"}", E + "Invalid character escape sequence in string: line 1, column 6"},
        {"{\"a\\q\":1}", E + "Invalid character escape sequence in string: line 1, column 2"},
        {"{\"a\":\"\\u12\"}", E + "Invalid unicode escape sequence: line 1, column 6"},
        {"{\"a\":\"\\u12G4\"}", E + "Invalid unicode escape sequence: line 1, column 6"},
        // A surrogate alone is no character: the member is named.
        {"{\"a\":\"\\uD83Dx\"}", E + "second part of the unicode surrogate pair is invalid in member \"a\": line 1, column 6"},
        {"{\"a\":\"\\uD83D\\u0041\"}",
         E + "second part of the unicode surrogate pair is invalid in member \"a\": line 1, column 6"},
        {"{\"a\":\"\\uD83D\\uDE0\"}",
         E + "second part of the unicode surrogate pair is invalid in member \"a\": line 1, column 6"},
        {"{\"a\":\"\\uD83D\\uDE0G\"}", E + "Invalid unicode escape sequence: line 1, column 6"},
        // A second surrogate half alone has no UTF-8 form.
        {"{\"a\":\"\\uDC00\"}", E + "Invalid unicode escape sequence in member \"a\": line 1, column 6"},
        {"{\"a\":\"\\uDFFFx\"}", E + "Invalid unicode escape sequence in member \"a\": line 1, column 6"},
        // XML carries no C0 control but TAB, LF and CR: a string holding
        // another, escaped or raw, is refused by the member it is in.
        {"{\"a\":\"x\\u0000tail\"}",
         E + "The string in member \"a\" holds the control character U+0000, which a CIM string cannot carry: "
             "line 1, column 6"},
        {"{\"o\":{\"b\":[\"ok\",\"\\u001F\"]}}",
         E + "The string in member \"b\" holds the control character U+001F, which a CIM string cannot carry: "
             "line 1, column 17"},
        {"{\"a\":\"\\b\"}",
         E + "The string in member \"a\" holds the control character U+0008, which a CIM string cannot carry: "
             "line 1, column 6"},
        {"{\"a\":\"\\f\"}",
         E + "The string in member \"a\" holds the control character U+000C, which a CIM string cannot carry: "
             "line 1, column 6"},
        {"{\"a\":\"x\x01\"}",
         E + "The string in member \"a\" holds the control character U+0001, which a CIM string cannot carry: "
             "line 1, column 6"},
        {"[\"\\u0007\"]",
         E + "The string holds the control character U+0007, which a CIM string cannot carry: line 1, column 2"},
        {"{\"a\\u0002\":1}",
         E + "A member name holds the control character U+0002, which a CIM string cannot carry: line 1, column 2"},
        // Bodies that are not UTF-8 are refused at their first bad byte,
        // wherever it stands.
        {"{\"a\":\"x\x80\"}", E + "Invalid UTF-8 byte sequence: line 1, column 8"},
        {"{\"a\":\"\xC0\xAF\"}", E + "Invalid UTF-8 byte sequence: line 1, column 7"},
        {"{\"a\":\"\xE0\x80\xAF\"}", E + "Invalid UTF-8 byte sequence: line 1, column 7"},
        {"{\"a\":\"\xED\xA0\x80\"}", E + "Invalid UTF-8 byte sequence: line 1, column 7"},
        {"{\"a\":\"\xF4\x90\x80\x80\"}", E + "Invalid UTF-8 byte sequence: line 1, column 7"},
        {"{\"a\":\"\xE2\x82\"}", E + "Invalid UTF-8 byte sequence: line 1, column 7"},
        {"{\r\n\"\xC3\xA9\xFF\":1}", E + "Invalid UTF-8 byte sequence: line 2, column 4"},
        {"{\"a\":1} // \xC3", E + "Invalid UTF-8 byte sequence: line 1, column 12"},
        {"{\"a\":1.2.3}", E + "'1.2.3' is not a number!: line 1, column 6"},
        {"{\"a\":-}", E + "'-' is not a number!: line 1, column 6"},
        {"{\"a\":1e999}", E + "'1e999' is not a number!: line 1, column 6"},
        {"{\n \"p$x\":1, \"xmlns$p\":\"urn:p\"}",
         E + "Invalid JSON/XML namespace prefix for property: \"p$x\": line 2, column 2"},
        {"{\"xmlns$p\":\"urn:p\",\"o\":{\"q$x\":1}}",
         E + "Invalid JSON/XML namespace prefix for property: \"q$x\": line 1, column 25"},
        {"\"text\"", "JsonParser::parse()|A JSON document must start with an array or object"},
        {"12", "JsonParser::parse()|A JSON document must start with an array or object"},
        {"true", "JsonParser::parse()|A JSON document must start with an array or object"},
        {"{} x", "JsonParser::parse()|Invalid JSON document, please check that the syntax is correct"},
        {"{}{}", "JsonParser::parse()|Invalid JSON document, please check that the syntax is correct"},
        {"{} /", "JsonParser::parse()|Invalid JSON document, please check that the syntax is correct"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(c.error, failure(c.body));
    }
}

TEST(JsonParserReading, NestingDeeperThanTheBoundIsMalformed)
{
    const int max = JsonParser::MAX_NESTING;
    const std::string tavra =
        "JsonParser::translateJsonToXml|The JSON syntax is correct, but the request is invalid for TAVRA, please "
        "check the syntax (constructs such as nested arrays for instance are not allowed).";
    const std::string malformed =
        "JsonParser::error|The document is malformed, value, object or array is expected: line 1, column ";
    EXPECT_EQ(tavra, failure(std::string(max, '[') + std::string(max, ']')));
    EXPECT_EQ(malformed + std::to_string(max + 1), failure(std::string(max + 1, '[') + std::string(max + 1, ']')));
    EXPECT_EQ(malformed + std::to_string(max + 1), failure(std::string(100000, '[')));

    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    EXPECT_EQ(malformed + std::to_string(5 * max + 1), failure(objects));
}

TEST(JsonParserTranslation, DocumentShapeAndTypeRefusals)
{
    const std::string contentMessage =
        "JsonParser::populateObjectModel|\"content\" property not found on root json object. Please make sure to "
        "define the request's instance object inside that tag";
    const std::string typeMessage =
        "JsonParser::translateJsonToXml|\"@type\" parameter not found, type of instance object unknown. Make "
        "sure to define it as an object property - \"@type\" : \"<class-uri>\"";
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {"[]", "JsonParser::translateJsonToXml|The JSON syntax is correct, but the request is invalid for TAVRA, "
               "please check the syntax (constructs such as nested arrays for instance are not allowed)."},
        {"{}", contentMessage},
        {"{ /* c */ }", contentMessage},
        {"{\"content\":\"x\"}", contentMessage},
        {"{\"content\":null}", contentMessage},
        {"{\"a\":{\"@type\":\"urn:a\",\"content\":{\"@type\":\"urn:b\"}}}", contentMessage},
        // "content" in a foreign default namespace is an ordinary member.
        {"{\"xmlns\":\"urn:x\",\"content\":{\"@type\":\"urn:b\"}}", contentMessage},
        {"{\"content\":{}}", typeMessage},
        {"{\"content\":{\"@type\":1}}", typeMessage},
        {"{\"content\":{\"@type\":null}}", typeMessage},
        {content("\"o\":{\"a\":1}"), typeMessage},
        {content("\"o\":{}"), typeMessage},
        {content("\"l\":[{\"a\":1}]"), typeMessage},
        {"{\"xmlns$p\":\"urn:p\",\"content\":{\"@type\":\"urn:b\"},\"p$x\":{\"@type\":\"urn:c\",\"q$y\":1}}",
         "JsonParser::error|Invalid JSON/XML namespace prefix for property: \"q$y\": line 1, column 71"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(c.error, failure(c.body));
    }
}

TEST(JsonParserTranslation, BodiesBecomeTheElementsOfTheContent)
{
    const std::string T = "\"" + THING + "\"";
    const std::string O = "\"" + OTHER + "\"";
    const struct {
        std::string body;
        std::string elements;
    } cases[] = {
        {content(""), "JsonObject{T}"},
        // Members in byte order; numbers as written; null members dropped.
        {content("\"b\":\"x\",\"B\":true,\"a\":false,\"n\":null,\"_\":1"),
         "JsonObject{T}(B=\"true\" _=\"1\" a=\"false\" b=\"x\")"},
        {content("\"u\":4294967295,\"big\":4294967296,\"neg\":-9223372036854775808,"
                 "\"max\":18446744073709551615,\"d\":2.5,\"e\":-1.50E+3,\"z\":0"),
         "JsonObject{T}(big=\"4294967296\" d=\"2.5\" e=\"-1.50E+3\" max=\"18446744073709551615\" "
         "neg=\"-9223372036854775808\" u=\"4294967295\" z=\"0\")"},
        // Escapes, UTF-8 from \u escapes and surrogate pairs.
        {content("\"s\":\"a\\\"b\\\\c\\/d\\te\\u00e9\\uD83D\\uDE00\\u0041\""),
         "JsonObject{T}(s=\"a\"b\\c/d\te\xC3\xA9\xF0\x9F\x98\x80\x41\")"},
        // The controls XML carries, as escapes of either form.
        {content("\"s\":\"\\t\\n\\r\\u0009\\u000A\\u000D\""), "JsonObject{T}(s=\"\t\n\r\t\n\r\")"},
        // The later of two members of one name wins.
        {content("\"a\":1,\"a\":2"), "JsonObject{T}(a=\"2\")"},
        // Arrays: a wrapper and one element per item, a null in its place
        // as an element with xsi:nil; a null member is no element.
        {content("\"l\":[1,\"a\",null,true,null]"),
         "JsonObject{T}(l(l=\"1\" l=\"a\" l nil=true l=\"true\" l nil=true))"},
        {content("\"l\":[null]"), "JsonObject{T}(l(l nil=true))"},
        {content("\"n\":null,\"a\":1"), "JsonObject{T}(a=\"1\")"},
        {content("\"l\":[]"), "JsonObject{T}(l)"},
        {content("\"l\":[[1]]"), "JsonObject{T}(l(l(l=\"1\")))"},
        // Objects below the content: the member, then JsonObject of "@type".
        {content("\"r\":{\"@type\":" + O + ",\"k\":\"v\",\"c\":{\"@type\":" + T + "}}"),
         "JsonObject{T}(r(JsonObject{O}(c(JsonObject{T}) k=\"v\")))"},
        {content("\"l\":[{\"@type\":" + O + ",\"k\":1}]"), "JsonObject{T}(l(l(JsonObject{O}(k=\"1\"))))"},
        {content("\"l\":[null,{\"@type\":" + O + ",\"k\":1}]"),
         "JsonObject{T}(l(l nil=true l(JsonObject{O}(k=\"1\"))))"},
        // Prefixes name namespaces in their object and below; arrays pass
        // theirs to their items.
        {"{\"xmlns$t\":" + T + ",\"content\":{\"@type\":" + T +
             ",\"t$a\":1,\"xmlns$o\":" + O + ",\"o$b\":[2,null],\"r\":{\"@type\":" + O + ",\"o$c\":3,\"t$d\":4}}}",
         "JsonObject{T}(o:b{O}(o:b{O}=\"2\" o:b{O} nil=true) r(JsonObject{O}(o:c{O}=\"3\" t:d{T}=\"4\")) "
         "t:a{T}=\"1\")"},
        {content("\"xmlns\":" + O + ",\"a\":1,\"r\":{\"@type\":" + O + ",\"b\":2}"),
         "JsonObject{T}(a{O}=\"1\" r{O}(JsonObject{O}(b{O}=\"2\")))"},
        // A leading "$" is the empty prefix.
        {content("\"$a\":1"), "JsonObject{T}(a=\"1\")"},
        // Comments stand wherever blanks may, also in empty braces.
        {"/* head */ {\"content\" : // line\n { /* x */ \"@type\" : /* v */ " + T +
             " , \"o\" : { /* in */ \"@type\" : " + O + " } } } // tail",
         "JsonObject{T}(o(JsonObject{O}))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        JsonParser parser;
        try {
            parser.parse(c.body);
        } catch (const TavraException& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(0, parser.getErrorCount());
        EXPECT_EQ(c.elements, contentOf(parser));
    }
}

TEST(JsonParserTranslation, PrefixedContentAndNamespaceDeclarations)
{
    JsonParser parser;
    parser.parse("{\"xmlns$atom\":\"" + std::string(tavra::atom::Constants::ATOM_URI) +
                 "\",\"xmlns$t\":\"" + THING + "\",\"atom$content\":{\"@type\":\"" + THING +
                 "\",\"xmlns$o\":\"" + OTHER + "\",\"t$a\":1}}");
    ASSERT_EQ("JsonObject{T}(t:a{T}=\"1\")", contentOf(parser));
    const ElementPtr object = parser.getFeed()->getFirstEntry()->getContent()->getElement()->getFirstChild();
    // JsonObject carries its own object's bindings, not the root's.
    EXPECT_EQ(OTHER, object->getNamespaceURI("o", false));
    EXPECT_EQ("", object->getNamespaceURI("t", false));
}

TEST(JsonParserTranslation, AFailedSecondParseLeavesNoFeed)
{
    JsonParser parser;
    EXPECT_TRUE(parser.getFeed().IsNull());
    parser.parse(content("\"a\":1"));
    EXPECT_FALSE(parser.getFeed().IsNull());
    EXPECT_THROW(parser.parse(std::string("{\"a\":")), TavraException);
    EXPECT_TRUE(parser.getFeed().IsNull());
    parser.parse(content("\"b\":2"));
    EXPECT_EQ("JsonObject{T}(b=\"2\")", contentOf(parser));
}

}  // namespace
