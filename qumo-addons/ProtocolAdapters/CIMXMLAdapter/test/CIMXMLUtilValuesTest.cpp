// The writer's values, arrays, properties and output parameters.
#include <gtest/gtest.h>

#include "CWexaActualParameter.h"
#include "WXNdatetime.h"
#include "WriterTestSupport.h"

namespace {

using namespace cxawriter;
using cimtest::FakeObject;
using cimtest::FakeProperty;
using cimtest::instanceName;
using cimtest::str;

WXNSmrPtr<IWexaValue> list(WXNSmrPtr<IWexaType> type, std::vector<WXNSmrPtr<IWexaValue> > items)
{
    WXNSmrPtr<CIMXMLUtil::ValueList> elements(new CIMXMLUtil::ValueList());
    for (const auto& item : items)
        elements->append(item);
    return WXNSmrPtr<IWexaValue>(new CWexaValue(elements, type));
}

std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// The ERROR element the failure rule writes.
std::string failure()
{
    return text(CIMXMLUtil::createCIMErrorMsg(1, WXNString())) + "\n";
}

// A value class of another implementation: its text is read through the
// interface.
class OtherValue : public CWexaValue {
public:
    using CWexaValue::CWexaValue;
};

std::string value(const WXNSmrPtr<IWexaValue>& v, bool embedded = false, bool force = false)
{
    return written([&](std::ostream& o) { CIMXMLUtil::streamValue(o, *v, true, embedded, force, false); });
}

TEST(CIMXMLUtilValues, ValueForms)
{
    cimtest::ServerLog log;
    const WXNSmrPtr<IWexaType> u32Array = cimtest::arrayType("uint32");
    const WXNSmrPtr<IWexaType> char16(new CWexaType("char16", true, false, false, false, false));
    const WXNSmrPtr<IWexaType> voidType(new CWexaType("void", false, false, false, false, false));
    struct Case {
        const char* name;
        WXNSmrPtr<IWexaValue> v;
        bool force;
        std::string expected;
    };
    const Case cases[] = {
        {"uint32", u32(7), false, "<VALUE>7</VALUE>\n"},
        {"uint64 max", new CWexaValue(static_cast<WXNuint64>(18446744073709551615ull), CWexaType::uint64),
         false, "<VALUE>18446744073709551615</VALUE>\n"},
        {"sint8 as a number", new CWexaValue(static_cast<char>(-5), CWexaType::sint8), false,
         "<VALUE>-5</VALUE>\n"},
        {"uint8 as a number", new CWexaValue(static_cast<unsigned char>(65), CWexaType::uint8), false,
         "<VALUE>65</VALUE>\n"},
        {"sint32 min", new CWexaValue(static_cast<int>(-2147483647 - 1), CWexaType::sint32), false,
         "<VALUE>-2147483648</VALUE>\n"},
        {"boolean", new CWexaValue(false, CWexaType::boolean), false, "<VALUE>false</VALUE>\n"},
        {"real64 as the model formats it", new CWexaValue(1.5, CWexaType::real64), false,
         "<VALUE>1.500000000000000E+00</VALUE>\n"},
        {"string escaped", str("a&b"), false, "<VALUE>a&amp;b</VALUE>\n"},
        // An empty string is a value, not NULL: its VALUE stays, forced or not.
        {"empty string", str(""), false, "<VALUE></VALUE>\n"},
        {"empty string forced", str(""), true, "<VALUE></VALUE>\n"},
        {"empty string of another value class", new OtherValue(WXNString("")), false,
         "<VALUE></VALUE>\n"},
        {"text of another value class", new OtherValue(WXNString("a<b")), false,
         "<VALUE>a&lt;b</VALUE>\n"},
        {"unassigned", new CWexaValue(CWexaType::uint32), true, ""},
        // Only a string can be empty: an empty text of another type is NULL.
        {"empty datetime", new CWexaValue(WXNdatetime("")), false, ""},
        {"empty datetime forced", new CWexaValue(WXNdatetime("")), true, ""},
        {"empty datetime of another value class", new OtherValue(WXNString(""), CWexaType::datetime),
         false, ""},
        {"datetime", new CWexaValue(WXNdatetime("20261217091500.000000+000")), false,
         "<VALUE>20261217091500.000000+000</VALUE>\n"},
        {"void", new CWexaValue(voidType), true, ""},
        {"char16 fails inside VALUE", new CWexaValue(static_cast<unsigned short>(99), char16), false,
         "<VALUE>" + failure() + "</VALUE>\n"},
        // A NULL element keeps its place, whatever makes it one: an
        // unassigned value, no value at all, a text its type cannot be.
        {"array keeps a NULL element in its place",
         list(u32Array, {u32(1), new CWexaValue(CWexaType::uint32), u32(3), WXNSmrPtr<IWexaValue>(), u32(5)}),
         false,
         "<VALUE.ARRAY>\n<VALUE>1</VALUE>\n<VALUE.NULL/>\n<VALUE>3</VALUE>\n<VALUE.NULL/>\n<VALUE>5</VALUE>\n"
         "</VALUE.ARRAY>\n"},
        {"array keeps a NULL string apart from an empty one",
         list(cimtest::arrayType("string"), {new CWexaValue(CWexaType::string), str(""), str("x")}), false,
         "<VALUE.ARRAY>\n<VALUE.NULL/>\n<VALUE></VALUE>\n<VALUE>x</VALUE>\n</VALUE.ARRAY>\n"},
        {"array of datetimes keeps an empty one as NULL",
         list(cimtest::arrayType("datetime"),
              {new CWexaValue(WXNdatetime("")), new CWexaValue(WXNdatetime("20261217091500.000000+000"))}),
         false, "<VALUE.ARRAY>\n<VALUE.NULL/>\n<VALUE>20261217091500.000000+000</VALUE>\n</VALUE.ARRAY>\n"},
        {"array keeps an empty string", list(cimtest::arrayType("string"), {str("<&>"), str(""), str("x y")}),
         false, "<VALUE.ARRAY>\n<VALUE>&lt;&amp;&gt;</VALUE>\n<VALUE></VALUE>\n<VALUE>x y</VALUE>\n</VALUE.ARRAY>\n"},
        {"empty array", list(u32Array, {}), false, "<VALUE.ARRAY>\n</VALUE.ARRAY>\n"},
        // Self-closed, it breaks clients such as wbemcli.
        {"null array", new CWexaValue(WXNSmrPtr<CIMXMLUtil::ValueList>(), u32Array), false,
         "<VALUE.ARRAY>\n</VALUE.ARRAY>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, value(c.v, false, c.force)) << c.name;
    // In embedded-object style, as the array's own tags.
    EXPECT_EQ("&lt;VALUE.ARRAY&gt;\n&lt;VALUE&gt;1&lt;/VALUE&gt;\n&lt;VALUE.NULL/&gt;\n&lt;/VALUE.ARRAY&gt;\n",
              value(list(u32Array, {u32(1), new CWexaValue(CWexaType::uint32)}), true));
}

TEST(CIMXMLUtilValues, ReferenceValues)
{
    // The host every test of this program advertises: the first one set
    // stays for the process.
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    const WXNSmrPtr<IWexaInstanceName> target =
        instanceName("Qumo_T", {{"Id", str("1")}}, "", "root");
    const WXNSmrPtr<IWexaValue> reference(new CWexaValue(target));
    const std::string path =
        written([&](std::ostream& o) { CIMXMLUtil::streamInstancePath(o, *target, true, false); });
    const std::string embeddedPath =
        written([&](std::ostream& o) { CIMXMLUtil::streamInstancePath(o, *target, true, true); });
    EXPECT_EQ("<VALUE.REFERENCE>" + path + "</VALUE.REFERENCE>\n", value(reference));
    EXPECT_EQ(embeddedPath, value(reference, true));
    EXPECT_EQ("&lt;VALUE.REFERENCE&gt;" + embeddedPath + "&lt;/VALUE.REFERENCE&gt;\n",
              written([&](std::ostream& o) {
                  CIMXMLUtil::streamValue(o, *reference, true, true, false, true);
              }));
    // No keys, or no class name: nothing.
    EXPECT_EQ("", value(new CWexaValue(instanceName("Qumo_T", {}, "", "root"))));
    EXPECT_EQ("", value(new CWexaValue(instanceName("", {{"Id", str("1")}}, "", "root"))));
    // Reference arrays hold VALUE.REFERENCE elements in either style.
    const WXNSmrPtr<IWexaType> refArray(new CWexaType("Qumo_T", false, true, true, false, false));
    const WXNSmrPtr<IWexaValue> references = list(refArray, {reference, reference});
    EXPECT_EQ("<VALUE.REFARRAY>\n<VALUE.REFERENCE>" + path + "</VALUE.REFERENCE>\n<VALUE.REFERENCE>" +
                  path + "</VALUE.REFERENCE>\n</VALUE.REFARRAY>\n",
              value(references));
    // A reference that is NULL, or names nothing, keeps its place.
    const WXNSmrPtr<IWexaType> nullReference(new CWexaType("Qumo_T", false, true, false, false, false));
    const WXNSmrPtr<IWexaValue> withNulls =
        list(refArray, {WXNSmrPtr<IWexaValue>(new CWexaValue(nullReference)), reference,
                        WXNSmrPtr<IWexaValue>(new CWexaValue(instanceName("Qumo_T", {}, "", "root")))});
    EXPECT_EQ("<VALUE.REFARRAY>\n<VALUE.NULL/>\n<VALUE.REFERENCE>" + path +
                  "</VALUE.REFERENCE>\n<VALUE.NULL/>\n</VALUE.REFARRAY>\n",
              value(withNulls));
}

// One instance with every property form, written alone and as the embedded
// object of another, in both styles; the reply validates, the embedded
// documents too.
TEST(CIMXMLUtilValues, PropertyFormsGoldenAndValid)
{
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    const WXNSmrPtr<IWexaInstanceName> target =
        instanceName("CIM_IndicationFilter", {{"Name", str("f1")}}, "", "root/interop");
    FakeObject* inner = new FakeObject("Qumo_Inner", instanceName("Qumo_Inner", {}, "", "root"));
    WXNSmrPtr<IWexaObject> innerObject(inner);
    inner->add("Text", str("<x & \"y\">"));
    inner->add("Count", u32(2));

    FakeObject* outer = new FakeObject("Qumo_Outer",
                                       instanceName("Qumo_Outer", {{"Id", str("o1")}}, "", "root/cimv2"));
    WXNSmrPtr<IWexaObject> outerObject(outer);
    outer->add("Id", str("o1"));
    outer->add("Size", u32(7));
    outer->add("Empty", str(""));
    outer->add("Unset", WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::string)));
    outer->add("Sizes", list(cimtest::arrayType("uint32"), {u32(1), u32(3)}));
    outer->add("Filter", WXNSmrPtr<IWexaValue>(new CWexaValue(target)));
    outer->add("Lost", WXNSmrPtr<IWexaValue>(new CWexaValue(instanceName("Qumo_T", {}, "", "root"))));
    outer->add("Inner", WXNSmrPtr<IWexaValue>(new CWexaValue(innerObject)));

    const std::string plain = written([&](std::ostream& o) {
        CIMXMLUtil::streamInstance(o, *outerObject, CIMXMLUtil::PropertyList(), true,
                                   WXNSmrPtr<IWexaClass>(), false, false);
    });
    const std::string doc = reply(plain, "GetInstance");
    expectGolden("property-forms.xml", doc);
    EXPECT_DTD_VALID(doc);

    // The embedded-object style reads back as the plain style, extra blanks
    // in start tags aside.
    const std::string embedded = written([&](std::ostream& o) {
        CIMXMLUtil::streamInstance(o, *outerObject, CIMXMLUtil::PropertyList(), true,
                                   WXNSmrPtr<IWexaClass>(), false, true);
    });
    expectGolden("property-forms-embedded.txt", embedded);
    std::vector<std::string> back = cimtest::embeddedDocuments(
        "<V EmbeddedObject=\"instance\"><VALUE>" + embedded + "</VALUE></V>");
    ASSERT_EQ(1u, back.size());
    std::string squeezed;
    for (size_t i = 0; i < back[0].size(); ++i) {
        if (!(back[0][i] == ' ' && i + 1 < back[0].size() && back[0][i + 1] == ' '))
            squeezed += back[0][i];
    }
    EXPECT_EQ(plain, squeezed);
}

TEST(CIMXMLUtilValues, ReferenceQualifiedPropertyIsAStringPath)
{
    cimtest::ServerLog log;
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    WexaProviderPluginManager manager{WXNSmrPtr<IWexaRepository>(new HolderRepository())};
    const WXNSmrPtr<IWexaInstanceName> target =
        instanceName("Qumo_T", {{"Id", str("a&b")}}, "", "root/cimv2");
    FakeObject* holder = new FakeObject(
        "Qumo_Holder", instanceName("Qumo_Holder", {{"Name", str("h")}}, "", "root/cimv2"));
    const WXNSmrPtr<IWexaObject> holderObject(holder);
    holder->add("Target", WXNSmrPtr<IWexaValue>(new CWexaValue(target)));
    holder->add("Name", str("h"));
    const std::string embeddedPath =
        written([&](std::ostream& o) { CIMXMLUtil::streamInstancePath(o, *target, true, true); });
    const std::string plain = written([&](std::ostream& o) {
        CIMXMLUtil::streamInstance(o, *holderObject, CIMXMLUtil::PropertyList(), true,
                                   WXNSmrPtr<IWexaClass>(), false, false);
    });
    EXPECT_NE(std::string::npos,
              plain.find("<PROPERTY NAME=\"Target\" TYPE=\"string\"><VALUE>" + embeddedPath +
                         "</VALUE></PROPERTY>\n"))
        << plain;
    EXPECT_DTD_VALID(reply(plain, "GetInstance"));
    // Inside an embedded instance the path is one level deeper still, and the
    // embedded document validates.
    FakeObject* outer = new FakeObject("Qumo_Outer", instanceName("Qumo_Outer", {}, "", "root"));
    const WXNSmrPtr<IWexaObject> outerObject(outer);
    outer->add("Held", WXNSmrPtr<IWexaValue>(new CWexaValue(holderObject)));
    EXPECT_DTD_VALID(reply(written([&](std::ostream& o) {
                               CIMXMLUtil::streamInstance(o, *outerObject, CIMXMLUtil::PropertyList(),
                                                          true, WXNSmrPtr<IWexaClass>(), false, false);
                           }),
                           "GetInstance"));
}

TEST(CIMXMLUtilValues, PropertyLookupAndFailures)
{
    cimtest::ServerLog log;
    FakeObject* object = new FakeObject("Qumo_F", instanceName("Qumo_F", {}, "", "root"));
    WXNSmrPtr<IWexaObject> holder(object);
    object->add("Good", u32(1));
    object->add("Broken", u32(2))->_failValue = FakeProperty::PROVIDER;
    object->add("Weird", u32(3))->_failValue = FakeProperty::OTHER;
    object->add("Gone", u32(4))->_failValue = FakeProperty::NETWORK;
    const CIMXMLUtil::OriginDictionary noOrigin;
    const WXNSmrPtr<IWexaClass> noClass;
    auto byName = [&](const char* name, bool coe) {
        return written([&](std::ostream& o) {
            CIMXMLUtil::streamPropertyByIndexOrName(o, *holder, name, CIMXMLUtil::BY_NAME, coe,
                                                    noOrigin, noClass, false);
        });
    };
    EXPECT_EQ("<PROPERTY NAME=\"Good\" TYPE=\"uint32\"><VALUE>1</VALUE>\n</PROPERTY>\n", byName("good", true));
    EXPECT_EQ("", byName("Absent", true));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ("cimxmlpa::CIMXMLUtil::streamPropertyByIndexOrName", log.lines.back().source);
    EXPECT_EQ("Unable to find property with name=Absent", log.lines.back().text);

    // A value that cannot be read: an ERROR element where the property stood.
    EXPECT_EQ(failure(), byName("Broken", true));
    EXPECT_EQ("CIMXMLUtil", log.lines.back().source);
    EXPECT_EQ(0u, log.lines.back().text.find("Provider Exception thrown in '"))
        << log.lines.back().text;
    EXPECT_EQ(failure(), byName("Weird", true));
    EXPECT_EQ("Unknown Exception thrown.", log.lines.back().text);
    EXPECT_THROW(byName("Broken", false), WexaBaseException);
    EXPECT_THROW(byName("Gone", true), WXNNetException);

    // A failing lookup: the placeholder property, named as asked (escaped).
    object->_failLookup = true;
    const std::string placeholder = "<PROPERTY NAME=\"a&lt;b\" TYPE=\"" +
                                    text(CIMXMLUtil::getStatusCodeDescription(1)) +
                                    "\">\n</PROPERTY>\n";
    EXPECT_EQ(placeholder, byName("a<b", true));
    EXPECT_EQ("cimxmlpa::CIMXMLUtil::streamPropertyByIndexOrName", log.lines.back().source);
    EXPECT_NE(std::string::npos,
              written([&](std::ostream& o) {
                  CIMXMLUtil::streamPropertyByIndexOrName(o, *holder, "", 0, true, noOrigin, noClass,
                                                          false);
              }).find("NAME=\"unknown\""));
}

TEST(CIMXMLUtilValues, OutputParameters)
{
    const WXNSmrPtr<IWexaObject> object(new FakeObject("Qumo_P", instanceName("Qumo_P", {}, "", "root")));
    const WXNSmrPtr<IWexaInstanceName> target = instanceName("Qumo_T", {{"Id", str("1")}}, "h", "root");
    struct Case {
        const char* name;
        CWexaActualParameter* parameter;
        bool intrinsic;
        const char* expected;
    };
    const Case cases[] = {
        {"extrinsic empty string", new CWexaActualParameter("Out", str("")), false,
         "\n<PARAMVALUE NAME=\"Out\" PARAMTYPE=\"string\"><VALUE></VALUE>\n</PARAMVALUE>\n"},
        {"intrinsic empty string", new CWexaActualParameter("Out", str("")), true,
         "\n<IPARAMVALUE NAME=\"Out\"><VALUE></VALUE>\n</IPARAMVALUE>\n"},
        {"unassigned string",
         new CWexaActualParameter("Out", WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::string))),
         false, "\n<PARAMVALUE NAME=\"Out\" PARAMTYPE=\"string\"></PARAMVALUE>\n"},
        {"escaped name", new CWexaActualParameter("O<t", u32(9)), false,
         "\n<PARAMVALUE NAME=\"O&lt;t\" PARAMTYPE=\"uint32\"><VALUE>9</VALUE>\n</PARAMVALUE>\n"},
        {"reference", new CWexaActualParameter("Ref", WXNSmrPtr<IWexaValue>(new CWexaValue(target))),
         false, "\n<PARAMVALUE NAME=\"Ref\" PARAMTYPE=\"reference\"><VALUE.REFERENCE><INSTANCEPATH>"},
        {"embedded object", new CWexaActualParameter("Obj", WXNSmrPtr<IWexaValue>(new CWexaValue(object))),
         false, "\n<PARAMVALUE NAME=\"Obj\" PARAMTYPE=\"string\" EmbeddedObject=\"instance\">\n<VALUE>"},
        {"no value", new CWexaActualParameter("None", WXNSmrPtr<IWexaValue>()), false, ""},
    };
    for (const Case& c : cases) {
        const WXNSmrPtr<IWexaActualParameter> parameter(c.parameter);
        const std::string out = written(
            [&](std::ostream& o) { CIMXMLUtil::streamParameter(o, *parameter, c.intrinsic, false); });
        EXPECT_EQ(0u, out.find(c.expected)) << c.name << "\n" << out;
        if (*c.expected == '\0') {
            EXPECT_EQ("", out) << c.name;
        }
    }
}

}  // namespace
