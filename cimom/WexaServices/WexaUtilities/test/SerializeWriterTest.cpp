// The instance document writer: the exact bytes of a document, the
// advertised-host token, the three escapes and replace, and the failures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Serialize.h"
#include "SerialTestSupport.h"
#include "WXNXMLError.h"
#include "WexaBaseException.h"

using namespace serialtest;
using qumo::serial::Serialize;

namespace {

std::string write(const WXNSmrPtr<IWexaObject>& object, const char* advertised = "server.example",
                  const char* indent = "")
{
    std::ostringstream out;
    Serialize::serialize(out, object, WXNString(advertised), WXNString(indent));
    return out.str();
}

std::string writeValue(const WXNSmrPtr<IWexaValue>& v, const char* indent = "")
{
    std::ostringstream out;
    Serialize::serialize(out, v, WXNString(indent));
    return out.str();
}

WXNSmrPtr<IWexaValue> diskReference()
{
    return value(new CWexaValue(instanceName(
        "h1", "root/x", "Disk",
        {prop("Name", value(new CWexaValue(WXNString("a.b"))), true),
         prop("Id", value(new CWexaValue(7u, CWexaType::uint32)), true)})));
}

}  // namespace

TEST(WxnSerializeWriter, WholeDocumentIsByteExact)
{
    WXNSmrPtr<IWexaObject> object = instance(
        "Host1", "root/x", "Disk",
        {prop("Size", value(new CWexaValue(WXNuint64(123), CWexaType::uint64))),
         prop("Name", value(new CWexaValue(WXNString("a<b&c"))), true),
         prop("x\"y", value(new CWexaValue(false, CWexaType::boolean))),
         prop("Ids", value(new CWexaValue(valueList({value(new CWexaValue(1u, CWexaType::uint32)),
                                                     value(new CWexaValue(2u, CWexaType::uint32))}),
                                          CWexaType::uint32))),
         prop("Ref", diskReference()),
         prop("Neg", value(new CWexaValue(WXNsint8(-5), CWexaType::sint8)))});

    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<Instance hostName=\"Host1\" nameSpace=\"root/x\" class=\"Disk\">\n"
        "  <Property name=\"Size\" isKey=\"false\">\n"
        "    <Value type=\"uint64\">\n"
        "123\n"
        "    </Value>\n"
        "  </Property>\n"
        "  <Property name=\"Name\" isKey=\"true\">\n"
        "    <Value type=\"string\">\n"
        "a&lt;b&amp;c\n"
        "    </Value>\n"
        "  </Property>\n"
        "  <Property name=\"x&quot;y\" isKey=\"false\">\n"
        "    <Value type=\"boolean\">\n"
        "false\n"
        "    </Value>\n"
        "  </Property>\n"
        "  <Property name=\"Ids\" isKey=\"false\">\n"
        "    <Value type=\"uint32\">\n"
        "      <Array>\n"
        "        <Value type=\"uint32\">\n"
        "1\n"
        "        </Value>\n"
        "        <Value type=\"uint32\">\n"
        "2\n"
        "        </Value>\n"
        "      </Array>\n"
        "    </Value>\n"
        "  </Property>\n"
        "  <Property name=\"Ref\" isKey=\"false\">\n"
        "    <Value type=\"REF Disk\">\n"
        "host=h1:localNs=root/x:className=Disk:string.Name=a|dot;b:uint32.Id=7:\n"
        "    </Value>\n"
        "  </Property>\n"
        "  <Property name=\"Neg\" isKey=\"false\">\n"
        "    <Value type=\"sint8\">\n"
        "-5\n"
        "    </Value>\n"
        "  </Property>\n"
        "</Instance>\n";
    EXPECT_EQ(expected, write(object));
}

TEST(WxnSerializeWriter, IndentPrefixesEveryTagLineButNotValueText)
{
    WXNSmrPtr<IWexaObject> object =
        instance("", "root/x", "A", {prop("K", value(new CWexaValue(WXNString("v"))), true)});
    const std::string expected =
        "\t<?xml version=\"1.0\"?>\n"
        "\t<Instance hostName=\"\" nameSpace=\"root/x\" class=\"A\">\n"
        "\t  <Property name=\"K\" isKey=\"true\">\n"
        "\t    <Value type=\"string\">\n"
        "v\n"
        "\t    </Value>\n"
        "\t  </Property>\n"
        "\t</Instance>\n";
    EXPECT_EQ(expected, write(object, "elsewhere", "\t"));
}

TEST(WxnSerializeWriter, AdvertisedHostBecomesTokenInAnyCase)
{
    const struct {
        const char* host;
        const char* advertised;
        const char* written;
    } cases[] = {
        {"Server.Example", "server.example", "$ADVERTISED_HOST"},
        {"server.example", "server.example", "$ADVERTISED_HOST"},
        {"other", "server.example", "other"},
        {"a<b", "server.example", "a&lt;b"},
        {"", "", "$ADVERTISED_HOST"},
    };
    for (const auto& c : cases) {
        std::string doc = write(instance(c.host, "root/x", "A", {}), c.advertised);
        EXPECT_NE(std::string::npos,
                  doc.find(std::string("<Instance hostName=\"") + c.written + "\" "))
            << "host '" << c.host << "' advertised '" << c.advertised << "':\n"
            << doc;
    }
    EXPECT_STREQ("$ADVERTISED_HOST", Serialize::ADVERTISED_HOST_NAME_TOKEN);
}

TEST(WxnSerializeWriter, ReferenceHostIsNeverReplaced)
{
    std::string text = writeValue(value(new CWexaValue(instanceName("h1", "root/x", "D", {}))));
    EXPECT_EQ("<Value type=\"REF D\">\nhost=h1:localNs=root/x:className=D:\n</Value>\n", text);
}

TEST(WxnSerializeWriter, UnassignedAndEmptyValuesGiveEmptyTextLine)
{
    const struct {
        const char* name;
        WXNSmrPtr<IWexaValue> v;
        const char* type;
    } cases[] = {
        {"unassigned uint32", value(new CWexaValue(CWexaType::uint32)), "uint32"},
        {"unassigned boolean", value(new CWexaValue(CWexaType::boolean)), "boolean"},
        {"unassigned real64", value(new CWexaValue(CWexaType::real64)), "real64"},
        {"unassigned string", value(new CWexaValue(CWexaType::string)), "string"},
        {"empty string", value(new CWexaValue(WXNString(""))), "string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string("  <Value type=\"") + c.type + "\">\n\n  </Value>\n",
                  writeValue(c.v, "  "))
            << c.name;
}

TEST(WxnSerializeWriter, ValueTextKeepsBlanksAndCarriageReturns)
{
    // A parser would read a bare carriage return back as a line feed.
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {" x ", " x "},
        {"\tx\n", "\tx\n"},
        {"a\rb\r", "a&#13;b&#13;"},
        {"\r<&", "&#13;&lt;&amp;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string("  <Value type=\"string\">\n") + c.line + "\n  </Value>\n",
                  writeValue(value(new CWexaValue(WXNString(c.text))), "  "))
            << c.text;
    WXNSmrPtr<IWexaValue> ref = value(new CWexaValue(instanceName(
        "h", "root/x", "C", {prop("K", value(new CWexaValue(WXNString("a\r"))), true)})));
    EXPECT_EQ("<Value type=\"REF C\">\nhost=h:localNs=root/x:className=C:string.K=a&#13;:\n"
              "</Value>\n",
              writeValue(ref));
}

TEST(WxnSerializeWriter, NullAndEmptyArraysGiveEmptyArrayElement)
{
    const std::string expected =
        "<Value type=\"sint16\">\n"
        "  <Array>\n"
        "  </Array>\n"
        "</Value>\n";
    EXPECT_EQ(expected,
              writeValue(value(new CWexaValue(WXNSmrPtr<ValueList>(), CWexaType::sint16))))
        << "null list";
    EXPECT_EQ(expected, writeValue(value(new CWexaValue(valueList({}), CWexaType::sint16))))
        << "empty list";
}

TEST(WxnSerializeWriter, ReferenceFieldsAreEscapedTwice)
{
    WXNSmrPtr<IWexaValue> ref = value(new CWexaValue(
        instanceName("h|1", "root/x", "C.D",
                     {prop("K=1", value(new CWexaValue(WXNString("a|b:c"))), true),
                      prop("L", value(new CWexaValue(WXNString("<\"&>."))), true)})));
    EXPECT_EQ("<Value type=\"REF C.D\">\n"
              "host=h|bar;1:localNs=root/x:className=C|dot;D:"
              "string.K|eq;1=a|bar;b|colon;c:"
              "string.L=&lt;&quot;&amp;&gt;|dot;:\n"
              "</Value>\n",
              writeValue(ref));
}

TEST(WxnSerializeWriter, ArrayOfReferencesIsTypedWithPrefix)
{
    WXNSmrPtr<IWexaValue> element = value(new CWexaValue(instanceName("", "root", "D", {})));
    WXNSmrPtr<IWexaValue> array =
        value(new CWexaValue(valueList({element}), element->getType()));
    EXPECT_EQ("<Value type=\"REF D\">\n"
              "  <Array>\n"
              "    <Value type=\"REF D\">\n"
              "host=:localNs=root:className=D:\n"
              "    </Value>\n"
              "  </Array>\n"
              "</Value>\n",
              writeValue(array));
}

TEST(WxnSerializeWriter, UnstorableReferenceKeysFailAfterThePathFields)
{
    WXNSmrPtr<IWexaType> atomicReference(
        new CWexaType(WXNString("Disk"), true, true, false, false, false));
    const struct {
        const char* name;
        WXNSmrPtr<IWexaValue> key;
        const char* message;
    } cases[] = {
        {"reference key", value(new CWexaValue(instanceName("", "root", "Other", {}))),
         "Cannot persist reference value where referenced class has non-Atomic key property "
         "type."},
        {"atomic reference key", value(new CWexaValue(atomicReference)),
         "Cannot persist reference value where referenced class has a reference key property "
         "type."},
        {"array key",
         value(new CWexaValue(valueList({value(new CWexaValue(1u, CWexaType::uint32))}),
                              CWexaType::uint32)),
         "Cannot persist reference value where referenced class has an array key property "
         "type."},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaValue> ref =
            value(new CWexaValue(instanceName("h", "root/x", "Disk", {prop("K", c.key, true)})));
        std::ostringstream out;
        try {
            Serialize::serialize(out, ref, WXNString());
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const WXNXMLError& e) {
            EXPECT_EQ(c.message, str(e.GetErrorMessage())) << c.name;
        }
        EXPECT_EQ("<Value type=\"REF Disk\">\nhost=h:localNs=root/x:className=Disk:", out.str())
            << c.name;
    }
}

TEST(WxnSerializeWriter, EmptyNamespaceOrClassFailsBeforeWriting)
{
    std::ostringstream out;
    EXPECT_EQ("0 != nameSpace.length()", assertionText([&] {
                  Serialize::serialize(out, instance("h", "", "A", {}), WXNString(), WXNString());
              }));
    EXPECT_EQ("0 != className.length()", assertionText([&] {
                  Serialize::serialize(out, instance("h", "root", "", {}), WXNString(),
                                       WXNString());
              }));
    EXPECT_EQ("", out.str());
}

TEST(WxnSerializeWriter, MissingObjectsRaiseNullPointer)
{
    std::ostringstream out;
    EXPECT_THROW(Serialize::serialize(out, WXNSmrPtr<IWexaObject>(), WXNString(), WXNString()),
                 WexaBaseException);
    EXPECT_THROW(Serialize::serialize(out, prop("P", WXNSmrPtr<IWexaValue>()), WXNString()),
                 WexaBaseException);
    // A property without a value: the start tag is out, then the failure.
    std::ostringstream partial;
    EXPECT_THROW(Serialize::serialize(partial, instance("h", "root", "A",
                                                        {prop("P", WXNSmrPtr<IWexaValue>())}),
                                      WXNString(), WXNString()),
                 WexaBaseException);
    EXPECT_NE(std::string::npos, partial.str().find("<Property name=\"P\" isKey=\"false\">\n"));
    EXPECT_EQ(std::string::npos, partial.str().find("</Instance>"));
}

TEST(WxnSerializeWriter, Char16HasNoTextForm)
{
    std::ostringstream out;
    EXPECT_ANY_THROW(Serialize::serialize(
        out, value(new CWexaValue(WXNuint16(65), CWexaType::char16)), WXNString()));
}

TEST(WxnSerializeEscapes, TablesAndInverses)
{
    typedef WXNString (*Fn)(const WXNString&);
    const struct {
        const char* name;
        Fn escape;
        Fn unEscape;
        const char* in;
        const char* out;
    } cases[] = {
        {"element", Serialize::escapeElement, Serialize::unEscapeElement, "a<b&c>\"d",
         "a&lt;b&amp;c&gt;\"d"},
        {"element keeps entities as text", Serialize::escapeElement, Serialize::unEscapeElement,
         "a&lt;b", "a&amp;lt;b"},
        {"attribute", Serialize::escapeAttribute, Serialize::unEscapeAttribute, "x\"y<&>",
         "x&quot;y&lt;&amp;&gt;"},
        {"attribute of escaped quote", Serialize::escapeAttribute, Serialize::unEscapeAttribute,
         "&quot;", "&amp;quot;"},
        {"reference", Serialize::escapeNSElement, Serialize::unEscapeNSElement, "a|b:c=d.e",
         "a|bar;b|colon;c|eq;d|dot;e"},
        {"reference of escape text", Serialize::escapeNSElement, Serialize::unEscapeNSElement,
         "|dot;", "|bar;dot;"},
        {"reference leaves markup", Serialize::escapeNSElement, Serialize::unEscapeNSElement,
         "<&\">", "<&\">"},
        {"empty", Serialize::escapeAttribute, Serialize::unEscapeAttribute, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, str(c.escape(WXNString(c.in)))) << c.name;
        EXPECT_EQ(c.in, str(c.unEscape(WXNString(c.out)))) << c.name;
    }
}

TEST(WxnSerializeEscapes, EveryTextSurvivesARoundTrip)
{
    const char* texts[] = {"&amp;", "&&lt;;", "|bar;|", "||::==..", "&quot;\"", "a|dot;b.c",
                           "<<>>", "|colon;:"};
    for (const char* t : texts) {
        const WXNString in(t);
        EXPECT_EQ(t, str(Serialize::unEscapeElement(Serialize::escapeElement(in)))) << t;
        EXPECT_EQ(t, str(Serialize::unEscapeAttribute(Serialize::escapeAttribute(in)))) << t;
        EXPECT_EQ(t, str(Serialize::unEscapeNSElement(Serialize::escapeNSElement(in)))) << t;
        EXPECT_EQ(t, str(Serialize::unEscapeNSElement(Serialize::unEscapeAttribute(
                         Serialize::escapeAttribute(Serialize::escapeNSElement(in))))))
            << t;
    }
}

TEST(WxnSerializeEscapes, ReplaceDirections)
{
    const struct {
        const char* src;
        const char* pattern;
        const char* replacement;
        const char* forward;
        const char* reverse;
    } cases[] = {
        {"aaa", "aa", "b", "ba", "ab"},
        // Only the last occurrence is taken from the right; the rest goes forward.
        {"aaaaa", "aa", "b", "bba", "bab"},
        {"xyz", "q", "r", "xyz", "xyz"},
        {"&&", "&", "&amp;", "&amp;&amp;", "&amp;&amp;"},
        {"abab", "ab", "ab-ab", "ab-abab-ab", "ab-abab-ab"},
        {"", "a", "b", "", ""},
        {"abc", "", "X", "abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.forward, Serialize::replace(c.src, c.pattern, c.replacement, false))
            << c.src << " / " << c.pattern;
        EXPECT_EQ(c.reverse, Serialize::replace(c.src, c.pattern, c.replacement, true))
            << c.src << " / " << c.pattern;
    }
}

TEST(WxnSerializeEscapes, LongTextsDoNotExhaustTheStack)
{
    std::string big(200000, '&');
    std::string escaped = str(Serialize::escapeElement(WXNString(big.c_str())));
    EXPECT_EQ(big.size() * 5, escaped.size());
    EXPECT_EQ(big, str(Serialize::unEscapeElement(WXNString(escaped.c_str()))));
}
