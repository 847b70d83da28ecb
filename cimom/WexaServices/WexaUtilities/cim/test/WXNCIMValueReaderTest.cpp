// The value readers: VALUE text conversion and CIM NULL defaults, arrays with
// their entry kinds and order, references and embedded objects, and the
// hand-back of the facade at each reader's own end tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMNamedInstance.h"
#include "WXNCIMReaderRoot.h"
#include "WXNCIMValue.h"
#include "WXNCIMValueArray.h"
#include "WXNCIMValueObject.h"
#include "WXNCIMValueReference.h"
#include "WXNLog.h"
#include "WXNXMLError.h"
#include "WexaBaseException.h"

using wxncimtest::readWith;
using wxncimtest::ReaderRoot;
using wxncimtest::str;

namespace {

typedef std::vector<std::string> Events;

// Reads <VALUE> as a child of the root with the given parent-supplied texts.
WXNSmrPtr<WXNCIMValue> readValue(const std::string& valueElement, const char* typeName,
                                 const char* embeddedObject = "", Events* after = nullptr)
{
    WXNSmrPtr<WXNCIMValue> value;
    Events events = readWith("<R>" + valueElement + "<AFTER>t</AFTER></R>", "VALUE",
                             [&](WXNSAX& sax, ReaderRoot& root, const WXNXMLAttributeList&) {
                                 value = new WXNCIMValue(sax, root, root, WXNString(typeName),
                                                         WXNString(embeddedObject), true);
                             });
    if (after != nullptr)
        *after = events;
    return value;
}

const Events kAfterValue = {"S:AFTER", "B:t", "E:AFTER", "E:R"};

template <class T>
WXNSmrPtr<T> readElement(const std::string& doc, const char* at, Events* after = nullptr)
{
    WXNSmrPtr<T> reader;
    Events events = readWith(doc, at, [&](WXNSAX& sax, ReaderRoot& root, const WXNXMLAttributeList&) {
        reader = new T(sax, root, root);
    });
    if (after != nullptr)
        *after = events;
    return reader;
}

WXNSmrPtr<WXNCIMValueArray> readArray(const std::string& doc, const char* typeName,
                                      const char* embeddedObject = "", Events* after = nullptr)
{
    WXNSmrPtr<WXNCIMValueArray> array;
    Events events =
        readWith(doc, "VALUE.ARRAY", [&](WXNSAX& sax, ReaderRoot& root, const WXNXMLAttributeList&) {
            array = new WXNCIMValueArray(sax, root, root, WXNString(typeName),
                                         WXNString(embeddedObject));
        });
    if (after != nullptr)
        *after = events;
    return array;
}

std::string typeName(const IWexaValue& v)
{
    WXNSmrPtr<IWexaType> t = v.getType();
    return t.IsNull() ? std::string("<null>") : str(t->getName());
}

TEST(WxnCimValueReader, TextIsConvertedByTypeNameOrBecomesTheTypesNull)
{
    struct Case {
        const char* type;
        const char* element;
        bool assigned;
        const char* text;  // getAsString of the value
        const char* valueType;
        bool unknown;
        const char* refused;  // the text the type refused, if any
    } cases[] = {
        {"uint8", "<VALUE> 200 </VALUE>", true, "200", "uint8", false, nullptr},
        {"uint8", "<VALUE>256</VALUE>", false, "", "uint8", false, "256"},
        {"sint8", "<VALUE>-5</VALUE>", true, "-5", "sint8", false, nullptr},
        {"sint8", "<VALUE>-129</VALUE>", false, "", "sint8", false, "-129"},
        {"sint16", "<VALUE>-32768</VALUE>", true, "-32768", "sint16", false, nullptr},
        {"uint16", "<VALUE>65536</VALUE>", false, "", "uint16", false, "65536"},
        {"sint32", "<VALUE>12abc</VALUE>", false, "", "sint32", false, "12abc"},
        {"uint32", "<VALUE>4294967295</VALUE>", true, "4294967295", "uint32", false, nullptr},
        {"uint32", "<VALUE>-1</VALUE>", false, "", "uint32", false, "-1"},
        {"uint64", "<VALUE>--5</VALUE>", false, "", "uint64", false, "--5"},
        {"uint64", "<VALUE>0-5</VALUE>", false, "", "uint64", false, "0-5"},
        {"uint64", "<VALUE>0x10</VALUE>", true, "16", "uint64", false, nullptr},
        {"sint64", "<VALUE>-9223372036854775808</VALUE>", true, "-9223372036854775808", "sint64",
         false, nullptr},
        {"uint64", "<VALUE>18446744073709551615</VALUE>", true, "18446744073709551615", "uint64",
         false, nullptr},
        {"boolean", "<VALUE>TRUE</VALUE>", true, "true", "boolean", false, nullptr},
        {"boolean", "<VALUE>False</VALUE>", true, "false", "boolean", false, nullptr},
        // DSP0201 writes a boolean TRUE or FALSE; anything else is refused.
        {"boolean", "<VALUE>1</VALUE>", false, "", "boolean", false, "1"},
        {"boolean", "<VALUE>yes</VALUE>", false, "", "boolean", false, "yes"},
        {"boolean", "<VALUE/>", false, "", "boolean", false, nullptr},
        {"boolean", "<VALUE> </VALUE>", false, "", "boolean", false, nullptr},
        {"real64", "<VALUE/>", false, "", "real64", false, nullptr},
        {"real32", "<VALUE>x1.5</VALUE>", false, "", "real32", false, "x1.5"},
        {"datetime", "<VALUE>not a date</VALUE>", false, "", "datetime", false, "not a date"},
        {"datetime", "<VALUE/>", false, "", "datetime", false, nullptr},
        {"string", "<VALUE/>", true, "", "string", false, nullptr},
        // String text is exact; numbers, flags and date-times may be padded.
        {"string", "<VALUE> a &lt;b&gt; </VALUE>", true, " a <b> ", "string", false, nullptr},
        {"string", "<VALUE>  lead and trail  \t</VALUE>", true, "  lead and trail  \t", "string",
         false, nullptr},
        {"string", "<VALUE> </VALUE>", true, " ", "string", false, nullptr},
        {"string", "<VALUE>\n\t</VALUE>", true, "\n\t", "string", false, nullptr},
        {"", "<VALUE> k9 </VALUE>", true, " k9 ", "string", false, nullptr},
        // A char16 is one character, held as text.
        {"char16", "<VALUE> </VALUE>", true, " ", "string", false, nullptr},
        {"char16", "<VALUE>x</VALUE>", true, "x", "string", false, nullptr},
        {"char16", "<VALUE>xy</VALUE>", false, "", "string", false, "xy"},
        {"uint32", "<VALUE>\n 5 \n</VALUE>", true, "5", "uint32", false, nullptr},
        {"sint64", "<VALUE>\t-7 </VALUE>", true, "-7", "sint64", false, nullptr},
        {"real64", "<VALUE> 1.5\n</VALUE>", true, "1.500000000000000E+00", "real64", false, nullptr},
        {"boolean", "<VALUE>\n  true\t</VALUE>", true, "true", "boolean", false, nullptr},
        {"datetime", "<VALUE> 20261217164100.000000+000 </VALUE>", true,
         "20261217164100.000000+000", "datetime", false, nullptr},
        {"UINT16", "<VALUE>7</VALUE>", true, "7", "uint16", false, nullptr},
        {"reference", "<VALUE>x</VALUE>", true, "x", "string", true, nullptr},
        {"", "<VALUE>x</VALUE>", true, "x", "string", false, nullptr},
        {"", "<VALUE/>", true, "", "string", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.element);
        Events after;
        WXNSmrPtr<WXNCIMValue> v = readValue(c.element, c.type, "", &after);
        ASSERT_FALSE(v.IsNull());
        ASSERT_FALSE(v->getValue().IsNull());
        EXPECT_EQ(c.assigned, v->isAssigned());
        EXPECT_EQ(c.text, str(v->getAsString()));
        EXPECT_EQ(c.valueType, typeName(*v));
        EXPECT_EQ(c.unknown, v->isUnknownType());
        EXPECT_EQ(c.type, str(v->getInternalTypeName()));
        EXPECT_EQ(c.refused != nullptr, v->wasRefused());
        EXPECT_EQ(c.refused != nullptr ? c.refused : "", str(v->getRefusedText()));
        // The rest of the document reaches the parent again.
        EXPECT_EQ(kAfterValue, after);
    }
}

TEST(WxnCimValueReader, ConvertedNumbersKeepTheirSign)
{
    WXNSmrPtr<WXNCIMValue> s8 = readValue("<VALUE>-5</VALUE>", "sint8");
    EXPECT_EQ(-5, s8->getAsSInt8());
    EXPECT_EQ(-5, s8->getAsInt());
    WXNSmrPtr<WXNCIMValue> r64 = readValue("<VALUE>-2.5</VALUE>", "real64");
    EXPECT_DOUBLE_EQ(-2.5, r64->getAsDouble());
    WXNSmrPtr<WXNCIMValue> u8 = readValue("<VALUE>\t200\n</VALUE>", "uint8");
    EXPECT_EQ(200, u8->getAsUInt8());
    WXNSmrPtr<WXNCIMValue> b = readValue("<VALUE>true</VALUE>", "boolean");
    EXPECT_TRUE(b->getAsBool());
}

TEST(WxnCimValueReader, UnknownTypeWithoutTextIsAnUntypedNull)
{
    WXNSmrPtr<WXNCIMValue> v = readValue("<VALUE/>", "reference");
    EXPECT_FALSE(v->isAssigned());
    EXPECT_TRUE(v->isUnknownType());
    EXPECT_EQ("", str(v->getAsString()));
    // Not a string: the reader did not guess a type.
    EXPECT_NE("string", typeName(*v));
}

TEST(WxnCimValueReader, EmptyEmbeddedObjectIsAnUnassignedValueWithoutType)
{
    WXNSmrPtr<WXNCIMValue> v = readValue("<VALUE/>", "string", "object");
    EXPECT_FALSE(v->isAssigned());
    EXPECT_TRUE(v->getType().IsNull());
    EXPECT_FALSE(v->isUnknownType());
}

TEST(WxnCimValueReader, EmbeddedInstanceTextBecomesAnObjectValue)
{
    WXNSmrPtr<WXNCIMValue> v = readValue(
        "<VALUE>&lt;INSTANCE CLASSNAME=\"CIM_Foo\"&gt;&lt;PROPERTY NAME=\"A\" "
        "TYPE=\"uint8\"&gt;&lt;VALUE&gt;3&lt;/VALUE&gt;&lt;/PROPERTY&gt;&lt;/INSTANCE&gt;</VALUE>",
        "string", "instance");
    WXNSmrPtr<IWexaObject> object = v->getObject();
    ASSERT_FALSE(object.IsNull());
    EXPECT_EQ("CIM_Foo", str(object->getClassName()));
    WXNSmrPtr<IWexaProperty> a = object->getPropertyByName(WXNString("A"), true);
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(3, a->getValue()->getAsUInt8());
}

TEST(WxnCimValueReader, EmbeddedTextThatDoesNotParseFailsTheDocument)
{
    EXPECT_THROW(readValue("<VALUE>&lt;INSTANCE</VALUE>", "string", "instance"), WXNXMLError);
    EXPECT_THROW(readValue("<VALUE>&lt;CLASS/&gt;</VALUE>", "string", "instance"), WXNXMLError);
}

TEST(WxnCimValueReader, ClassEmbeddedAsAnObjectStaysItsText)
{
    const std::string cls =
        "\n  <CLASS NAME=\"CX_Address\" SUPERCLASS=\"CX_Object\"><PROPERTY NAME=\"Street\" "
        "TYPE=\"string\"><VALUE>Main</VALUE></PROPERTY></CLASS>\n";
    const std::vector<std::string> elements = {
        "<VALUE><![CDATA[" + cls + "]]></VALUE>",
        "<VALUE>\n  &lt;CLASS NAME=\"CX_Address\" SUPERCLASS=\"CX_Object\"&gt;&lt;PROPERTY "
        "NAME=\"Street\" TYPE=\"string\"&gt;&lt;VALUE&gt;Main&lt;/VALUE&gt;&lt;/PROPERTY&gt;"
        "&lt;/CLASS&gt;\n</VALUE>"};
    for (const std::string& element : elements) {
        SCOPED_TRACE(element);
        WXNSmrPtr<WXNCIMValue> v = readValue(element, "string", "Object");
        ASSERT_FALSE(v->getValue().IsNull());
        EXPECT_EQ("string", typeName(*v));
        EXPECT_TRUE(v->isAssigned());
        EXPECT_EQ(cls, str(v->getAsString()));
    }
    // Only an object may be a class, and the class text must still be XML.
    struct Case {
        const char* element;
        const char* embeddedObject;
    } refused[] = {
        {"<VALUE>&lt;CLASS NAME=\"CX_A\"/&gt;</VALUE>", "instance"},
        {"<VALUE>&lt;CLASS NAME=\"CX_A\"&gt;</VALUE>", "object"},
        {"<VALUE>&lt;QUALIFIER NAME=\"Key\"/&gt;</VALUE>", "object"},
    };
    for (const Case& c : refused)
        EXPECT_THROW(readValue(c.element, "string", c.embeddedObject), WXNXMLError) << c.element;
}

TEST(WxnCimValueReader, EmbeddedReferenceTextBecomesAReference)
{
    WXNSmrPtr<WXNCIMValue> value;
    readWith(
        "<R><VALUE>&lt;INSTANCEPATH&gt;&lt;NAMESPACEPATH&gt;&lt;HOST&gt;h&lt;/HOST&gt;"
        "&lt;LOCALNAMESPACEPATH&gt;&lt;NAMESPACE NAME=\"root\"/&gt;&lt;/LOCALNAMESPACEPATH&gt;"
        "&lt;/NAMESPACEPATH&gt;&lt;INSTANCENAME CLASSNAME=\"CIM_Foo\"&gt;&lt;KEYBINDING "
        "NAME=\"Id\"&gt;&lt;KEYVALUE&gt;1&lt;/KEYVALUE&gt;&lt;/KEYBINDING&gt;&lt;/INSTANCENAME&gt;"
        "&lt;/INSTANCEPATH&gt;</VALUE></R>",
        "VALUE", [&](WXNSAX& sax, ReaderRoot& root, const WXNXMLAttributeList&) {
            value = new WXNCIMValue(sax, root, root, WXNString("string"), true);
        });
    WXNSmrPtr<IWexaInstanceName> ref = value->getReference();
    ASSERT_FALSE(ref.IsNull());
    EXPECT_EQ("CIM_Foo", str(ref->getClassname()));
    ASSERT_EQ(1u, ref->getNumberOfKeyProperties());
    EXPECT_EQ("1", str(ref->getKeyPropertyAt(0)->getValue()->getAsString()));
    EXPECT_EQ("h", str(ref->getNameSpacePath()->getHost()));
}

TEST(WxnCimValueReader, NestedElementsAreIgnoredAndTheLastTextWins)
{
    // The nested element's text arrives first, VALUE's own text last.
    EXPECT_EQ("own", str(readValue("<VALUE>own<X>inner</X></VALUE>", "string")->getAsString()));
    EXPECT_EQ("inner", str(readValue("<VALUE><X>inner</X></VALUE>", "string")->getAsString()));
    // A nested VALUE ends the reader at its own end tag; the outer end tag
    // then reaches the parent.
    Events after;
    readValue("<VALUE><VALUE>1</VALUE></VALUE>", "uint8", "", &after);
    EXPECT_EQ((Events{"E:VALUE", "S:AFTER", "B:t", "E:AFTER", "E:R"}), after);
}

TEST(WxnCimValueReader, GettersWithoutValueFailOrAnswerDefaults)
{
    WXNCIMValue empty(WXNSmrPtr<IWexaValue>(), true);
    EXPECT_TRUE(empty.getValue().IsNull());
    EXPECT_EQ("", str(empty.getAsString()));
    EXPECT_TRUE(empty.isAssigned());
    EXPECT_EQ("N/A", str(empty.getName()));
    WXNSmrPtr<IWexaType> type = empty.getType();
    ASSERT_FALSE(type.IsNull());
    EXPECT_TRUE(type->isAtomic());
    EXPECT_EQ("", str(type->getName()));
    EXPECT_THROW(empty.getAsInt(), WexaBaseException);
    EXPECT_THROW(empty.getReference(), WexaBaseException);
    EXPECT_THROW(empty.toString(), WexaBaseException);
    empty.unAssigned();  // nothing to mark
    EXPECT_TRUE(empty.isAssigned());
}

TEST(WxnCimValueReader, WrappedValueForwardsGettersAndUnassigns)
{
    WXNCIMValue v(WXNSmrPtr<IWexaValue>(new CWexaValue(42, CWexaType::sint32)), false);
    EXPECT_EQ(42, v.getAsInt());
    EXPECT_EQ(42, v.getAsInt64());
    EXPECT_EQ("42", str(v.toString()));
    EXPECT_EQ("sint32", typeName(v));
    v.unAssigned();
    EXPECT_FALSE(v.isAssigned());
    EXPECT_THROW(v.getAsBool(), CWexaProviderException);
}

class CapturedLog : public qumo::log::ILogDestination {
public:
    explicit CapturedLog(std::vector<std::string>* lines) : _lines(lines) {}
    void log(const char* source, Severity, uint32_t, const char* msg) override
    {
        _lines->push_back(std::string(source ? source : "") + "|" + (msg ? msg : ""));
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

private:
    std::vector<std::string>* _lines;
};

TEST(WxnCimValueReader, UnassigningAValueThatIsNoCWexaValueIsLoggedAndChangesNothing)
{
    std::vector<std::string> lines;
    WXNLog::Initialize(WXNLog::CIMOMLOG, new CapturedLog(&lines), "cimomlog.txt");
    {
        WXNSmrPtr<IWexaValue> inner(
            new WXNCIMValue(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("x"))), true));
        WXNCIMValue outer(inner, true);
        outer.unAssigned();
        EXPECT_TRUE(outer.isAssigned());
        EXPECT_EQ("x", str(outer.getAsString()));
    }
    WXNLog::close(WXNLog::CIMOMLOG);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("WXNCIMValue|Invalid casting in WXNCIMValue::unAssigned() "))
        << lines[0];
}

TEST(WxnCimValueArrayReader, EntriesInDocumentOrderWithAnArrayType)
{
    Events after;
    WXNSmrPtr<WXNCIMValueArray> a = readArray(
        "<R><VALUE.ARRAY><VALUE>1</VALUE><VALUE.NULL/><VALUE>2</VALUE><VALUE>3</VALUE>"
        "</VALUE.ARRAY><AFTER>t</AFTER></R>",
        "uint16", "", &after);
    EXPECT_EQ(kAfterValue, after);
    // The VALUE.NULL is a NULL of the element type in its place.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > entries = a->getArray();
    ASSERT_EQ(4u, entries->entries());
    const unsigned expected[] = {1, 0, 2, 3};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(i != 1, entries->at(i)->isAssigned()) << i;
        if (i != 1) {
            EXPECT_EQ(expected[i], entries->at(i)->getAsUInt16()) << i;
        }
        EXPECT_EQ("uint16", typeName(*entries->at(i))) << i;
    }
    WXNSmrPtr<IWexaType> type = a->getType();
    EXPECT_EQ("uint16", str(type->getName()));
    EXPECT_TRUE(type->isArray());
    EXPECT_FALSE(type->isAtomic());
    EXPECT_FALSE(type->isObject());
    EXPECT_TRUE(a->isAssigned());
    EXPECT_EQ(0u, a->getAsUInt());
    EXPECT_EQ("\"1\",\"\",\"2\",\"3\"", str(a->getAsString()));
    EXPECT_EQ(str(a->getAsString()), str(a->toString()));
}

TEST(WxnCimValueArrayReader, EmptyStringEntriesAreKeptInPlace)
{
    // An empty VALUE is an assigned empty string; a VALUE.NULL is a NULL
    // string.
    WXNSmrPtr<WXNCIMValueArray> a = readArray(
        "<R><VALUE.ARRAY><VALUE>&lt;&amp;&gt;</VALUE><VALUE></VALUE><VALUE/>"
        "<VALUE>\n</VALUE><VALUE.NULL/><VALUE> x y\t</VALUE><VALUE> </VALUE></VALUE.ARRAY></R>",
        "string");
    // Entries keep their text exactly, blanks at the ends included.
    const char* const expected[] = {"<&>", "", "", "\n", "", " x y\t", " "};
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > entries = a->getArray();
    ASSERT_EQ(7u, entries->entries());
    for (unsigned i = 0; i < 7; ++i) {
        EXPECT_EQ(expected[i], str(entries->at(i)->getAsString())) << i;
        EXPECT_EQ(i != 4, entries->at(i)->isAssigned()) << i;
        EXPECT_EQ("string", typeName(*entries->at(i))) << i;
    }
}

TEST(WxnCimValueArrayReader, ScalarAccessIsRefused)
{
    WXNSmrPtr<WXNCIMValueArray> a =
        readArray("<R><VALUE.ARRAY><VALUE>1</VALUE></VALUE.ARRAY></R>", "uint8");
    struct Case {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        {"Access to array value as bool", [&] { a->getAsBool(); }},
        {"Access to array value as int", [&] { a->getAsInt(); }},
        {"Access to array value as object", [&] { a->getObject(); }},
        {"Access to array value as reference", [&] { a->getReference(); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message << ": no exception";
        } catch (CWexaProviderException& e) {
            EXPECT_EQ(c.message, str(e.getMessage()));
            EXPECT_EQ("Accessing value", str(e.getWhere()));
            EXPECT_EQ(0, e.getCode()) << c.message;
        }
    }
}

TEST(WxnCimValueArrayReader, EmptyArrayHasAnEmptyListAndEmbeddedObjectsMarkTheType)
{
    WXNSmrPtr<WXNCIMValueArray> a =
        readArray("<R><VALUE.ARRAY/></R>", "string", "object");
    ASSERT_FALSE(a->getArray().IsNull());
    EXPECT_EQ(0u, a->getArray()->entries());
    EXPECT_TRUE(a->getType()->isObject());
    EXPECT_EQ("", str(a->getAsString()));

    // A nested array of embedded objects is read as one of the same kind.
    WXNSmrPtr<WXNCIMValueArray> outer = readArray(
        "<R><VALUE.ARRAY><VALUE.ARRAY><VALUE/></VALUE.ARRAY></VALUE.ARRAY></R>", "string",
        "instance");
    ASSERT_EQ(1u, outer->getArray()->entries());
    WXNSmrPtr<IWexaValue> inner = outer->getArray()->at(0);
    EXPECT_TRUE(inner->getType()->isArray());
    EXPECT_TRUE(inner->getType()->isObject());
    ASSERT_EQ(1u, inner->getArray()->entries());
    EXPECT_FALSE(inner->getArray()->at(0)->isAssigned());
}

TEST(WxnCimValueArrayReader, NamedInstancesComeAfterAllOtherEntries)
{
    WXNSmrPtr<WXNCIMValueArray> a = readArray(
        "<R><VALUE.ARRAY><VALUE>a</VALUE>"
        "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"CIM_N\"><KEYBINDING NAME=\"K\">"
        "<KEYVALUE>k1</KEYVALUE></KEYBINDING></INSTANCENAME><INSTANCE CLASSNAME=\"CIM_N\">"
        "<PROPERTY NAME=\"K\" TYPE=\"string\"><VALUE>k1</VALUE></PROPERTY></INSTANCE>"
        "</VALUE.NAMEDINSTANCE><VALUE>b</VALUE></VALUE.ARRAY></R>",
        "string");
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > entries = a->getArray();
    ASSERT_EQ(3u, entries->entries());
    EXPECT_EQ("a", str(entries->at(0)->getAsString()));
    EXPECT_EQ("b", str(entries->at(1)->getAsString()));
    WXNSmrPtr<IWexaObject> named = entries->at(2)->getObject();
    ASSERT_FALSE(named.IsNull());
    EXPECT_EQ("CIM_N", str(named->getClassName()));
    ASSERT_FALSE(named->getInstanceName().IsNull());
    EXPECT_EQ(1u, named->getInstanceName()->getNumberOfKeyProperties());
    EXPECT_TRUE(entries->at(2)->getType()->isObject());
}

TEST(WxnCimValueArrayReader, NamedInstanceWithoutInstanceNameIsAnXmlError)
{
    const std::string doc =
        "<R><VALUE.ARRAY><VALUE.NAMEDINSTANCE><INSTANCE CLASSNAME=\"CIM_N\"/>"
        "</VALUE.NAMEDINSTANCE></VALUE.ARRAY></R>";
    try {
        readArray(doc, "string");
        ADD_FAILURE() << "no error";
    } catch (WXNXMLError& e) {
        EXPECT_NE(std::string::npos, str(e.GetErrorMessage()).find("INSTANCENAME"))
            << str(e.GetErrorMessage());
    }
}

TEST(WxnCimValueArrayReader, EveryEntryKindIsRead)
{
    WXNSmrPtr<WXNCIMValueArray> a = readArray(
        "<R><VALUE.ARRAY>"
        "<INSTANCENAME CLASSNAME=\"CIM_A\"><KEYBINDING NAME=\"K\"><KEYVALUE>1</KEYVALUE>"
        "</KEYBINDING></INSTANCENAME>"
        "<INSTANCE CLASSNAME=\"CIM_B\"/>"
        "<VALUE.ARRAY><VALUE>n</VALUE></VALUE.ARRAY>"
        "<VALUE.OBJECT><INSTANCE CLASSNAME=\"CIM_C\"/></VALUE.OBJECT>"
        "<VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"CIM_D\"/></VALUE.REFERENCE>"
        "<UNKNOWN/>"
        "</VALUE.ARRAY><AFTER/></R>",
        "string");
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > e = a->getArray();
    ASSERT_EQ(5u, e->entries());
    ASSERT_FALSE(e->at(0)->getReference().IsNull());
    EXPECT_EQ("CIM_A", str(e->at(0)->getReference()->getClassname()));
    EXPECT_EQ(1u, e->at(0)->getReference()->getNumberOfKeyProperties());
    EXPECT_EQ("CIM_B", str(e->at(1)->getObject()->getClassName()));
    ASSERT_FALSE(e->at(2)->getArray().IsNull());
    EXPECT_EQ("n", str(e->at(2)->getArray()->at(0)->getAsString()));
    EXPECT_TRUE(e->at(2)->getType()->isArray());
    EXPECT_EQ("CIM_C", str(e->at(3)->getObject()->getClassName()));
    EXPECT_EQ("CIM_D", str(e->at(4)->getAsString()));
    EXPECT_TRUE(e->at(4)->getType()->isReference());
}

TEST(WxnCimValueArrayReader, RefArrayEndsTheReaderToo)
{
    Events after;
    WXNSmrPtr<WXNCIMValueArray> array;
    after = readWith(
        "<R><VALUE.REFARRAY><VALUE.REFERENCE><CLASSNAME NAME=\"CIM_X\"/></VALUE.REFERENCE>"
        "<VALUE.NULL/></VALUE.REFARRAY><AFTER>t</AFTER></R>",
        "VALUE.REFARRAY", [&](WXNSAX& sax, ReaderRoot& root, const WXNXMLAttributeList&) {
            array = new WXNCIMValueArray(sax, root, root, WXNString("reference"));
        });
    EXPECT_EQ(kAfterValue, after);
    ASSERT_EQ(2u, array->getArray()->entries());
    EXPECT_EQ("CIM_X", str(array->getArray()->at(0)->getReference()->getClassname()));
    const WXNSmrPtr<IWexaValue> null = array->getArray()->at(1);
    EXPECT_FALSE(null->isAssigned());
    EXPECT_TRUE(null->getType()->isReference());
    EXPECT_FALSE(null->getType()->isArray());
}

// A VALUE.NULL is the CIM NULL of the element type, wherever it stands, in
// every kind of array; an empty VALUE stays what its type makes of it.
TEST(WxnCimValueArrayReader, ANullEntryIsTheNullOfTheElementTypeInItsPlace)
{
    struct Case {
        const char* type;
        const char* embeddedObject;
        const char* entries;
        const char* shape;     // each entry: V a value, N a NULL
        const char* nullType;  // the NULL entries' type name
        bool reference;
        bool object;
    } cases[] = {
        {"uint8", "", "<VALUE.NULL/><VALUE>7</VALUE><VALUE.NULL/>", "NVN", "uint8", false, false},
        {"sint64", "", "<VALUE>-1</VALUE><VALUE.NULL/><VALUE>2</VALUE>", "VNV", "sint64", false, false},
        {"real64", "", "<VALUE>1.5</VALUE><VALUE.NULL/>", "VN", "real64", false, false},
        {"boolean", "", "<VALUE>TRUE</VALUE><value.null/><VALUE>false</VALUE>", "VNV", "boolean", false, false},
        {"datetime", "", "<VALUE.NULL/><VALUE>20260102030405.000000+000</VALUE>", "NV", "datetime", false,
         false},
        {"string", "", "<VALUE></VALUE><VALUE.NULL/><VALUE>b</VALUE>", "VNV", "string", false, false},
        {"char16", "", "<VALUE>x</VALUE><VALUE.NULL/>", "VN", "string", false, false},
        // An IPARAMVALUE's array names no type: its text is a string's.
        {"", "", "<VALUE>a</VALUE><VALUE.NULL/>", "VN", "string", false, false},
        {"reference", "", "<VALUE.NULL/><VALUE.REFERENCE><CLASSNAME NAME=\"CIM_X\"/></VALUE.REFERENCE>", "NV",
         "reference", true, false},
        {"string", "instance", "<VALUE.NULL/><VALUE.NULL/>", "NN", "string", false, true},
        {"CIM_Unknown", "", "<VALUE>t</VALUE><VALUE.NULL/>", "VN", "CIM_Unknown", false, false},
    };
    for (const Case& c : cases) {
        const std::string doc = std::string("<R><VALUE.ARRAY>") + c.entries + "</VALUE.ARRAY></R>";
        WXNSmrPtr<WXNCIMValueArray> a = readArray(doc, c.type, c.embeddedObject);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > entries = a->getArray();
        const std::string shape = c.shape;
        ASSERT_EQ(shape.size(), entries->entries()) << doc;
        for (size_t i = 0; i < shape.size(); ++i) {
            const WXNSmrPtr<IWexaValue> entry = entries->at(i);
            ASSERT_FALSE(entry.IsNull()) << doc << " " << i;
            EXPECT_EQ(shape[i] == 'V', entry->isAssigned()) << doc << " " << i;
            if (shape[i] == 'V')
                continue;
            const WXNSmrPtr<IWexaType> type = entry->getType();
            ASSERT_FALSE(type.IsNull()) << doc << " " << i;
            EXPECT_EQ(c.nullType, str(type->getName())) << doc << " " << i;
            EXPECT_FALSE(type->isArray()) << doc << " " << i;
            EXPECT_EQ(c.reference, type->isReference()) << doc << " " << i;
            EXPECT_EQ(c.object, type->isObject()) << doc << " " << i;
            EXPECT_EQ(!c.reference && !c.object, type->isAtomic()) << doc << " " << i;
        }
    }
}

TEST(WxnCimValueReferenceReader, InstanceNameChildGivesClassNamedReference)
{
    Events after;
    WXNSmrPtr<WXNCIMValueReference> r = readElement<WXNCIMValueReference>(
        "<R><VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"CIM_Foo\"><KEYBINDING NAME=\"Name\">"
        "<KEYVALUE>x</KEYVALUE></KEYBINDING></INSTANCENAME></VALUE.REFERENCE>"
        "<AFTER>t</AFTER></R>",
        "VALUE.REFERENCE", &after);
    EXPECT_EQ(kAfterValue, after);
    WXNSmrPtr<IWexaInstanceName> name = r->getReference();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("CIM_Foo", str(name->getClassname()));
    EXPECT_EQ("CIM_Foo", str(r->getAsString()));
    WXNSmrPtr<IWexaType> type = r->getType();
    EXPECT_EQ("CIM_Foo", str(type->getName()));
    EXPECT_TRUE(type->isReference());
    EXPECT_FALSE(type->isAtomic());
    EXPECT_FALSE(type->isArray());
    EXPECT_EQ("cim_foo.Name=\"x\"", str(r->toString()));
}

TEST(WxnCimValueReferenceReader, InstancePathChildKeepsPathButNoClassText)
{
    WXNSmrPtr<WXNCIMValueReference> r = readElement<WXNCIMValueReference>(
        "<R><VALUE.REFERENCE><INSTANCEPATH><NAMESPACEPATH><HOST>h1</HOST>"
        "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/>"
        "</LOCALNAMESPACEPATH></NAMESPACEPATH><INSTANCENAME CLASSNAME=\"CIM_Foo\">"
        "<KEYBINDING NAME=\"Id\"><KEYVALUE>7</KEYVALUE></KEYBINDING></INSTANCENAME>"
        "</INSTANCEPATH></VALUE.REFERENCE></R>",
        "VALUE.REFERENCE");
    WXNSmrPtr<IWexaInstanceName> name = r->getReference();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("CIM_Foo", str(name->getClassname()));
    ASSERT_EQ(1u, name->getNumberOfKeyProperties());
    ASSERT_FALSE(name->getNameSpacePath().IsNull());
    EXPECT_EQ("h1", str(name->getNameSpacePath()->getHost()));
    EXPECT_EQ("root/cimv2", str(name->getNameSpacePath()->getLocalNameSpacePath()));
    EXPECT_EQ("", str(r->getAsString()));
    EXPECT_EQ("", str(r->getType()->getName()));
    EXPECT_TRUE(r->getType()->isReference());
}

TEST(WxnCimValueReferenceReader, ClassNameAloneAndEmptyReference)
{
    WXNSmrPtr<WXNCIMValueReference> r = readElement<WXNCIMValueReference>(
        "<R><value.reference><classname name=\"CIM_Foo\"/></value.reference></R>",
        "VALUE.REFERENCE");
    ASSERT_FALSE(r->getReference().IsNull());
    EXPECT_EQ("CIM_Foo", str(r->getReference()->getClassname()));
    EXPECT_TRUE(r->getReference()->isClass());
    EXPECT_EQ(0u, r->getReference()->getNumberOfKeyProperties());

    Events after;
    WXNSmrPtr<WXNCIMValueReference> empty = readElement<WXNCIMValueReference>(
        "<R><VALUE.REFERENCE/><AFTER>t</AFTER></R>", "VALUE.REFERENCE", &after);
    EXPECT_EQ(kAfterValue, after);
    EXPECT_TRUE(empty->getReference().IsNull());
    EXPECT_EQ("", str(empty->toString()));
}

TEST(WxnCimValueObjectReader, InstanceChildIsTheObject)
{
    Events after;
    WXNSmrPtr<WXNCIMValueObject> o = readElement<WXNCIMValueObject>(
        "<R><VALUE.OBJECT><INSTANCE CLASSNAME=\"CIM_Foo\"><PROPERTY NAME=\"P\" TYPE=\"uint32\">"
        "<VALUE>9</VALUE></PROPERTY></INSTANCE></VALUE.OBJECT><AFTER>t</AFTER></R>",
        "VALUE.OBJECT", &after);
    EXPECT_EQ(kAfterValue, after);
    WXNSmrPtr<IWexaObject> object = o->getObject();
    ASSERT_FALSE(object.IsNull());
    EXPECT_EQ("CIM_Foo", str(object->getClassName()));
    EXPECT_EQ(9u, object->getPropertyByName(WXNString("p"), true)->getValue()->getAsUInt());
    EXPECT_EQ("CIM_Foo", str(o->getAsString()));
}

TEST(WxnCimValueObjectReader, ClassChildIsIgnoredAndAccessFails)
{
    Events after;
    WXNSmrPtr<WXNCIMValueObject> o = readElement<WXNCIMValueObject>(
        "<R><VALUE.OBJECT><CLASS NAME=\"CIM_Foo\"><PROPERTY NAME=\"P\" TYPE=\"uint32\"/>"
        "</CLASS></VALUE.OBJECT><AFTER>t</AFTER></R>",
        "VALUE.OBJECT", &after);
    EXPECT_EQ(kAfterValue, after);
    EXPECT_THROW(o->getObject(), WexaBaseException);
    EXPECT_THROW(o->getAsString(), WexaBaseException);
}

}  // namespace
