// The instance document reader: round trips through the writer, the level
// checks and their messages, value conversion, reference texts, and what
// happens after a parse error.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "IWexaNameSpacePath.h"
#include "SerialTestSupport.h"
#include "Serialize.h"
#include "Value.h"
#include "ValueData.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"
#include "WexaBaseException.h"
#include "XMLHandler.h"

using namespace serialtest;
using qumo::serial::Serialize;
using qumo::serial::Value;
using qumo::serial::ValueData;
using qumo::serial::XMLHandler;

namespace {

const char* const kAdvertised = "adv.example";

WXNSmrPtr<IWexaRepository> repository(TestRepository::Answer answer = TestRepository::Known)
{
    return WXNSmrPtr<IWexaRepository>(new TestRepository(answer));
}

WXNSmrPtr<IWexaObject> read(const std::string& doc,
                            WXNSmrPtr<IWexaRepository> repo = repository(),
                            const char* advertised = kAdvertised)
{
    std::istringstream in(doc);
    return Serialize::reconstitute(in, repo, WXNString(advertised));
}

WXNSmrPtr<IWexaObject> roundTrip(const WXNSmrPtr<IWexaObject>& object)
{
    std::ostringstream out;
    Serialize::serialize(out, object, WXNString(kAdvertised), WXNString());
    return read(out.str());
}

// The message of the WXNXMLError that parsing doc raises, or a note.
std::string parseError(const std::string& doc)
{
    std::istringstream in(doc);
    WXNSAX sax(in);
    XMLHandler handler{WXNString(kAdvertised)};
    sax.setStartElementHandler(handler);
    sax.setEndElementHandler(handler);
    sax.setBodyHandler(handler);
    try {
        sax.parse();
    } catch (const WXNXMLError& e) {
        return str(e.GetErrorMessage());
    }
    return "<no error>";
}

std::string doc(const std::string& properties, const char* host = "h")
{
    return std::string("<?xml version=\"1.0\"?>\n<Instance hostName=\"") + host +
           "\" nameSpace=\"root/x\" class=\"Disk\">\n" + properties + "</Instance>\n";
}

std::string property(const char* name, const char* type, const char* text, bool isKey = false)
{
    return std::string("<Property name=\"") + name + "\" isKey=\"" + (isKey ? "true" : "false") +
           "\">\n<Value type=\"" + type + "\">\n" + text + "\n</Value>\n</Property>\n";
}

WXNSmrPtr<ValueData> record(const char* type, const char* text)
{
    WXNSmrPtr<ValueData> r(new ValueData());
    r->setType(WXNString(type));
    r->appendValueString(WXNString(text));
    return r;
}

std::string conversionError(const WXNSmrPtr<ValueData>& r)
{
    try {
        Value::convert(r);
    } catch (const WXNXMLError& e) {
        return str(e.GetErrorMessage());
    }
    return "<no error>";
}

std::string typeName(const WXNSmrPtr<IWexaValue>& v) { return str(v->getType()->getName()); }

// Name, type, assignment and text of a value, for comparing two values.
std::string describe(const WXNSmrPtr<IWexaProperty>& p)
{
    WXNSmrPtr<IWexaValue> v = p->getValue();
    std::string text = str(p->getName()) + (p->isKey() ? " key " : " ") + typeName(v) +
                       (v->getType()->isArray() ? "[]" : "") +
                       (v->isAssigned() ? " = " : " unassigned ");
    if (v->getType()->isArray()) {
        WXNSmrPtr<ValueList> list = v->getArray();
        text += "{";
        if (!list.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*list);
            while (it())
                text += str(it.key()->toString()) + ",";
        }
        text += "}";
    } else {
        text += str(v->toString());
    }
    return text;
}

std::vector<std::string> describeAll(const WXNSmrPtr<IWexaObject>& object, bool keys)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < object->getNumberOfProperties(true); ++i) {
        WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i, true);
        if (p->isKey() == keys)
            out.push_back(describe(p));
    }
    return out;
}

void expectSameInstance(const WXNSmrPtr<IWexaObject>& expected,
                        const WXNSmrPtr<IWexaObject>& actual)
{
    EXPECT_EQ(str(expected->getClassName()), str(actual->getClassName()));
    EXPECT_EQ(str(IWexaObject::getLocalNameSpace(expected)),
              str(IWexaObject::getLocalNameSpace(actual)));
    EXPECT_EQ(str(expected->getInstanceName()->getNameSpacePath()->getHost()),
              str(actual->getInstanceName()->getNameSpacePath()->getHost()));
    EXPECT_EQ(describeAll(expected, true), describeAll(actual, true));
    EXPECT_EQ(describeAll(expected, false), describeAll(actual, false));
    EXPECT_EQ(expected->getInstanceName()->getNumberOfKeyProperties(),
              actual->getInstanceName()->getNumberOfKeyProperties());
}

}  // namespace

TEST(WxnSerialReader, EveryScalarTypeRoundTrips)
{
    WXNSmrPtr<IWexaObject> original = instance(
        "h1", "root/x", "Disk",
        {prop("Flag", value(new CWexaValue(true, CWexaType::boolean))),
         prop("S8", value(new CWexaValue(WXNsint8(-5), CWexaType::sint8)), true),
         prop("U8", value(new CWexaValue(WXNuint8(200), CWexaType::uint8))),
         prop("S16", value(new CWexaValue(WXNsint16(-32768), CWexaType::sint16))),
         prop("U16", value(new CWexaValue(WXNuint16(65535), CWexaType::uint16))),
         prop("S32", value(new CWexaValue(-2147483647 - 1, CWexaType::sint32)), true),
         prop("U32", value(new CWexaValue(4294967295u, CWexaType::uint32))),
         prop("S64", value(new CWexaValue(WXNsint64(-9223372036854775807LL - 1),
                                          CWexaType::sint64))),
         prop("U64", value(new CWexaValue(WXNuint64(18446744073709551615ULL),
                                          CWexaType::uint64))),
         prop("R32", value(new CWexaValue(1.5f, CWexaType::real32))),
         prop("R64", value(new CWexaValue(-2.25e10, CWexaType::real64))),
         prop("Text", value(new CWexaValue(WXNString("hello <world> & \"you\""))), true),
         prop("When", value(new CWexaValue(WXNString("20240102030405.000000+060"),
                                           CWexaType::datetime)))});

    WXNSmrPtr<IWexaObject> copy = roundTrip(original);
    expectSameInstance(original, copy);

    EXPECT_TRUE(copy->getPropertyByName("Flag")->getValue()->getAsBool());
    EXPECT_EQ(-5, copy->getPropertyByName("S8")->getValue()->getAsSInt8());
    EXPECT_EQ(200, copy->getPropertyByName("U8")->getValue()->getAsUInt8());
    EXPECT_EQ(-2.25e10, copy->getPropertyByName("R64")->getValue()->getAsDouble());
    EXPECT_EQ("h1", str(copy->getInstanceName()->getNameSpacePath()->getHost()));
}

TEST(WxnSerialReader, KeysComeFirstAndKeepDocumentOrder)
{
    WXNSmrPtr<IWexaObject> copy =
        read(doc(property("A", "string", "1") + property("K2", "string", "2", true) +
                 property("B", "string", "3") + property("K1", "string", "4", true)));
    std::vector<std::string> names;
    for (size_t i = 0; i < copy->getNumberOfProperties(true); ++i)
        names.push_back(str(copy->getPropertyAt(i, true)->getName()));
    EXPECT_EQ((std::vector<std::string>{"K2", "K1", "A", "B"}), names);
    WXNSmrPtr<IWexaInstanceName> name = copy->getInstanceName();
    EXPECT_EQ(2u, name->getNumberOfKeyProperties());
    EXPECT_EQ("Disk", str(name->getClassname()));
    EXPECT_EQ("root/x", str(name->getNameSpacePath()->getLocalNameSpacePath()));
}

TEST(WxnSerialReader, ArraysAndReferencesRoundTrip)
{
    WXNSmrPtr<IWexaValue> ref = value(new CWexaValue(instanceName(
        "h|:1", "root/x.y", "C.D",
        {prop("Name", value(new CWexaValue(WXNString("a|b:c.d=e<\"&"))), true),
         prop("Id", value(new CWexaValue(7u, CWexaType::uint32)), true),
         prop("Neg", value(new CWexaValue(WXNsint64(-3), CWexaType::sint64)), true)})));
    WXNSmrPtr<IWexaObject> original = instance(
        "h1", "root/x", "Disk",
        {prop("Ids", value(new CWexaValue(valueList({value(new CWexaValue(3u, CWexaType::uint32)),
                                                     value(new CWexaValue(4u, CWexaType::uint32))}),
                                          CWexaType::uint32))),
         prop("Names", value(new CWexaValue(valueList({value(new CWexaValue(WXNString("x<y")))}),
                                            CWexaType::string))),
         prop("Ref", ref, true)});
    WXNSmrPtr<IWexaObject> copy = roundTrip(original);
    expectSameInstance(original, copy);

    WXNSmrPtr<IWexaValue> back = copy->getPropertyByName("Ref")->getValue();
    EXPECT_TRUE(back->getType()->isReference());
    EXPECT_EQ("C.D", typeName(back));
    WXNSmrPtr<IWexaInstanceName> path = back->getReference();
    EXPECT_EQ("h|:1", str(path->getNameSpacePath()->getHost()));
    EXPECT_EQ("root/x.y", str(path->getNameSpacePath()->getLocalNameSpacePath()));
    ASSERT_EQ(3u, path->getNumberOfKeyProperties());
    EXPECT_EQ("a|b:c.d=e<\"&", str(path->getKeyPropertyAt(0)->getValue()->toString()));
    WXNSmrPtr<IWexaProperty> id = path->getKeyPropertyAt(1);
    EXPECT_EQ("Id", str(id->getName()));
    EXPECT_TRUE(id->isKey());
    EXPECT_EQ("uint32", typeName(id->getValue()));
    EXPECT_EQ(7u, id->getValue()->getAsUInt());
    EXPECT_EQ(-3, path->getKeyPropertyAt(2)->getValue()->getAsInt64());
}

TEST(WxnSerialReader, EmptyAndNullArraysReadBackAsAssignedEmptyArrays)
{
    WXNSmrPtr<IWexaObject> copy = roundTrip(instance(
        "h", "root/x", "Disk",
        {prop("Null", value(new CWexaValue(WXNSmrPtr<ValueList>(), CWexaType::sint16))),
         prop("Empty", value(new CWexaValue(valueList({}), CWexaType::real64)))}));
    const struct {
        const char* name;
        const char* type;
    } cases[] = {{"Null", "sint16"}, {"Empty", "real64"}};
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaValue> v = copy->getPropertyByName(c.name)->getValue();
        EXPECT_TRUE(v->isAssigned()) << c.name;
        EXPECT_TRUE(v->getType()->isArray()) << c.name;
        EXPECT_EQ(c.type, typeName(v)) << c.name;
        ASSERT_FALSE(v->getArray().IsNull()) << c.name;
        EXPECT_EQ(0u, v->getArray()->entries()) << c.name;
    }
}

TEST(WxnSerialReader, ValueTexts)
{
    WXNSmrPtr<IWexaObject> copy = roundTrip(instance(
        "h", "root/x", "Disk",
        {prop("Entity", value(new CWexaValue(WXNString("a&lt;b")))),
         prop("Blanks", value(new CWexaValue(WXNString(" \t x \n")))),
         prop("Cr", value(new CWexaValue(WXNString("x\ry\r\n")))),
         prop("Empty", value(new CWexaValue(WXNString("")))),
         prop("Unset", value(new CWexaValue(CWexaType::string))),
         prop("UnsetNumber", value(new CWexaValue(CWexaType::uint32))),
         prop("UnsetFlag", value(new CWexaValue(CWexaType::boolean)))}));
    const struct {
        const char* name;
        bool assigned;
        const char* text;
    } cases[] = {
        {"Entity", true, "a&lt;b"},
        {"Blanks", true, " \t x \n"},
        {"Cr", true, "x\ry\r\n"},
        {"Empty", true, ""},
        {"Unset", true, ""},
        {"UnsetNumber", false, ""},
        {"UnsetFlag", false, ""},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaValue> v = copy->getPropertyByName(c.name)->getValue();
        EXPECT_EQ(c.assigned, v->isAssigned()) << c.name;
        EXPECT_EQ(c.text, str(v->toString())) << c.name;
    }
    EXPECT_EQ("uint32", typeName(copy->getPropertyByName("UnsetNumber")->getValue()));
}

TEST(WxnSerialReader, StringsKeepEveryBlankThroughARoundTrip)
{
    const char* const texts[] = {" x ", "   ", "\tx\n", "a  b", "", "\n", "\n\n", " \n ",
                                 "x\n    ", "\r\n", "\t"};
    const size_t count = sizeof texts / sizeof texts[0];
    std::initializer_list<WXNSmrPtr<IWexaValue> > none;
    WXNSmrPtr<ValueList> elements = valueList(none);
    for (const char* t : texts)
        elements->append(value(new CWexaValue(WXNString(t))));
    WXNSmrPtr<PropertyList> props =
        propertyList({prop("Id", value(new CWexaValue(WXNString(" key "))), true),
                      prop("Tags", value(new CWexaValue(elements, CWexaType::string)))});
    for (size_t i = 0; i < count; ++i) {
        std::string name = "P" + std::to_string(i);
        props->append(prop(name.c_str(), value(new CWexaValue(WXNString(texts[i])))));
    }
    WXNSmrPtr<IWexaObject> original(new CWexaBaseObject(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("h", "root/x")), WXNString("Disk"),
        WXNString(), props));

    // Value lines stand between tags four (property) and eight (array
    // element) blanks in.
    WXNSmrPtr<IWexaObject> copy = roundTrip(original);
    EXPECT_EQ(" key ", str(copy->getPropertyByName("Id")->getValue()->toString()));
    for (size_t i = 0; i < count; ++i) {
        std::string name = "P" + std::to_string(i);
        EXPECT_EQ(texts[i], str(copy->getPropertyByName(name.c_str())->getValue()->toString()))
            << "text '" << texts[i] << "'";
    }
    WXNSmrPtr<ValueList> back = copy->getPropertyByName("Tags")->getValue()->getArray();
    ASSERT_FALSE(back.IsNull());
    ASSERT_EQ(count, back->entries());
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(texts[i], str(back->at(i)->getAsString())) << "element '" << texts[i] << "'";
}

TEST(WxnSerialReader, HandWrittenTextsOutsideStrings)
{
    // Only string texts keep their blanks; every other text is trimmed as
    // it always was, and white space between tags is never text.
    const struct {
        const char* what;
        std::string properties;
        const char* name;
        const char* shown;
    } cases[] = {
        {"string on the tag line", "<Property name=\"S\" isKey=\"false\"><Value type=\"string\">"
                                   " x </Value></Property>\n", "S", " x "},
        {"bare carriage return of an older file", property("C", "string", "a\rb"), "C", "a\nb"},
        {"boolean padded", property("B", "boolean", " \t true  "), "B", "true"},
        {"number padded", property("N", "uint32", "\n 42 \n"), "N", "42"},
        {"datetime padded", property("D", "datetime", "  00000001000000.000000:000 "), "D",
         "00000001000000.000000:000"},
        {"string array with blanks around its Array",
         "<Property name=\"A\" isKey=\"false\">\n \t<Value type=\"string\">\n  <Array>\n"
         "<Value type=\"string\"> a </Value>\n  </Array>\n \n</Value>\n</Property>\n",
         "A", "{ a ,}"},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaObject> object = read(doc(c.properties));
        WXNSmrPtr<IWexaProperty> p = object->getPropertyByName(c.name);
        ASSERT_FALSE(p.IsNull()) << c.what;
        const std::string shown = describe(p);
        const std::string expected = std::string(" = ") + c.shown;
        EXPECT_EQ(expected, shown.substr(shown.size() - std::min(shown.size(), expected.size())))
            << c.what << ": " << shown;
    }
    EXPECT_EQ("Body unexpected for handlerLevel 4.",
              parseError(doc("<Property name=\"P\" isKey=\"false\">\n x \n"
                             "<Value type=\"string\">\n\n</Value></Property>\n")));
}

TEST(WxnSerialReader, ScalarTextsAreReadLikeAStream)
{
    const struct {
        const char* type;
        const char* text;
        const char* shown;
    } cases[] = {
        {"boolean", "TRUE", "true"},   {"boolean", "False", "false"},
        {"boolean", "1", "true"},      {"boolean", "0", "false"},
        {"sint32", "12abc", "12"},     {"sint32", " -3x", "-3"},
        {"uint16", "65535", "65535"},  {"sint8", "-128", "-128"},
        {"uint8", "255", "255"},       {"sint64", "-42", "-42"},
        {"string", "as is", "as is"},  {"datetime", "00000001000000.000000:000",
                                        "00000001000000.000000:000"},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaValue> v = Value::convert(record(c.type, c.text));
        EXPECT_EQ(c.type, typeName(v)) << c.type << " '" << c.text << "'";
        EXPECT_EQ(c.shown, str(v->toString())) << c.type << " '" << c.text << "'";
    }
    // The object model keeps no character payload; only the type shows.
    WXNSmrPtr<IWexaValue> character = Value::convert(record("char16", "65"));
    EXPECT_EQ("char16", typeName(character));
    EXPECT_TRUE(character->isAssigned());
    EXPECT_EQ(0.5f, Value::convert(record("real32", "5.000000E-01"))->getAsFloat());
}

TEST(WxnSerialReader, TypeTextsAreCaseSensitive)
{
    EXPECT_EQ("qumo::serial::Value::convert: unknown type String",
              conversionError(record("String", "x")));
    EXPECT_EQ("qumo::serial::Value::convert: unknown type ref D",
              conversionError(record("ref D", "host=:localNs=root:className=D:")));
    try {
        read(doc(property("P", "String", "x")));
        ADD_FAILURE() << "String accepted";
    } catch (const WXNXMLError& e) {
        EXPECT_EQ("qumo::serial::Value::convert: unknown type String", str(e.GetErrorMessage()));
    }
    try {
        Value::convertType(WXNString("UINT32"));
        ADD_FAILURE() << "UINT32 accepted";
    } catch (const WXNXMLError& e) {
        EXPECT_EQ("qumo::serial::Value::convertType: unknown type UINT32",
                  str(e.GetErrorMessage()));
    }
}

TEST(WxnSerialReader, ArrayOfReferencesIsWrittenButNotRead)
{
    WXNSmrPtr<IWexaValue> element = value(new CWexaValue(instanceName("", "root", "D", {})));
    WXNSmrPtr<IWexaObject> object = instance(
        "h", "root/x", "Disk",
        {prop("Refs", value(new CWexaValue(valueList({element}), element->getType())))});
    try {
        roundTrip(object);
        ADD_FAILURE() << "array of references read back";
    } catch (const WXNXMLError& e) {
        EXPECT_EQ("qumo::serial::Value::convertType: unknown type REF D", str(e.GetErrorMessage()));
    }
}

TEST(WxnSerialReader, NamesOfElementsAndAttributesIgnoreCase)
{
    WXNSmrPtr<IWexaObject> copy = read(
        "<instance HOSTNAME=\"h\" namespace=\"root/x\" CLASS=\"Disk\">"
        "<PROPERTY Name=\"P\" ISKEY=\"TRUE\"><vALUE TYPE=\"uint32\"><array>"
        "<value type=\"uint32\">5</value></array></vALUE></PROPERTY></instance>");
    ASSERT_EQ(1u, copy->getNumberOfProperties(true));
    EXPECT_EQ("P key uint32[] = {5,}", describe(copy->getPropertyAt(0, true)));
}

TEST(WxnSerialReader, AdvertisedHostTokenIsReplacedOnlyWhenExact)
{
    const struct {
        const char* stored;
        const char* host;
    } cases[] = {
        {"$ADVERTISED_HOST", kAdvertised},
        {"$advertised_host", "$advertised_host"},
        {"other", "other"},
        {"", ""},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaObject> copy = read(doc("", c.stored));
        EXPECT_EQ(c.host, str(copy->getInstanceName()->getNameSpacePath()->getHost())) << c.stored;
    }
}

TEST(WxnSerialReader, NestingErrorsAndTheirMessages)
{
    const std::string head = "<Instance hostName=\"h\" nameSpace=\"n\" class=\"c\">";
    const struct {
        const char* name;
        std::string document;
        const char* message;
    } cases[] = {
        {"value in instance", head + "<Value type=\"string\">x</Value></Instance>",
         "Value expected handler level 20, got 8."},
        {"qualifier in property",
         head + "<Property name=\"p\" isKey=\"false\"><Qualifier/></Property></Instance>",
         "Ending Qualifier yielded unexpected handler level 4."},
        {"property at top", "<Property name=\"p\" isKey=\"false\"/>",
         "Property expected handler level 2, but handlerLevel.size()=0."},
        {"instance in instance", head + head + "</Instance></Instance>",
         "Instance expected empty handler levels, got handlerLevel.size()=1."},
        {"array in property",
         head + "<Property name=\"p\" isKey=\"false\"><Array/></Property></Instance>",
         "Array expected handler level 8, got 16."},
        {"text in property", head + "<Property name=\"p\" isKey=\"false\">t</Property></Instance>",
         "Body unexpected for handlerLevel 4."},
        {"text in array",
         head + "<Property name=\"p\" isKey=\"false\"><Value type=\"uint8\"><Array>t</Array>"
                "</Value></Property></Instance>",
         "Body unexpected for handlerLevel 16."},
        {"text outside any level", "<Other>t</Other>", "Body unexpected for handlerLevel 1."},
        {"end outside any level", "<Other/>", "Ending Other yielded unexpected handler level 1."},
        {"missing hostName", "<Instance nameSpace=\"n\" class=\"c\"/>",
         "hostName attribute for Instance element expected."},
        {"missing class as written", "<INSTANCE hostName=\"h\" nameSpace=\"n\"/>",
         "class attribute for INSTANCE element expected."},
        {"missing isKey", head + "<Property name=\"p\"/></Instance>",
         "isKey attribute for Property element expected."},
        {"missing type", head + "<Property name=\"p\" isKey=\"true\"><Value/></Property></Instance>",
         "type attribute for Value element expected."},
        {"well nested", head + "<Property name=\"p\" isKey=\"true\"><Value type=\"x\">"
                               "<Array><Value type=\"x\">1</Value></Array></Value></Property>"
                               "</Instance>",
         "<no error>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, parseError(c.document)) << c.name;
}

TEST(WxnSerialReader, ParseErrorsAreLoggedAndWhatWasReadIsRebuilt)
{
    ServerLogRecorder log;
    const std::string full = doc(property("A", "uint32", "1", true) + property("B", "string", "b") +
                                 property("C", "string", "c"));
    const std::string cut = full.substr(0, full.find("<Property name=\"C\""));
    WXNSmrPtr<IWexaObject> copy = read(cut);
    ASSERT_EQ(2u, copy->getNumberOfProperties(true));
    EXPECT_EQ("A key uint32 = 1", describe(copy->getPropertyAt(0, true)));
    EXPECT_EQ("B string = b", describe(copy->getPropertyAt(1, true)));

    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("qumo::serial::Serialize::reconstitute()", log.lines[0].source);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_ERROR, log.lines[0].severity);
    EXPECT_EQ(0u, log.lines[0].text.find("'An error occured parsing instance data file': "))
        << log.lines[0].text;
    EXPECT_GT(log.lines[0].text.size(),
              std::string("'An error occured parsing instance data file': ").size());
}

TEST(WxnSerialReader, HandlerErrorsAreLoggedWithTheirMessage)
{
    ServerLogRecorder log;
    WXNSmrPtr<IWexaObject> copy =
        read(doc(property("A", "string", "a") + "<Value type=\"string\">x</Value>" +
                 property("B", "string", "b")));
    EXPECT_EQ(1u, copy->getNumberOfProperties(true));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("'An error occured parsing instance data file': "
              "Value expected handler level 20, got 8.",
              log.lines[0].text);
}

TEST(WxnSerialReader, RecordAssertionsReachTheCaller)
{
    ServerLogRecorder log;
    const std::string head = "<Instance hostName=\"h\" nameSpace=\"n\" class=\"c\">";
    const struct {
        const char* name;
        std::string document;
        const char* condition;
    } cases[] = {
        {"isKey yes", doc("<Property name=\"p\" isKey=\"yes\"/>"),
         "! \"Recognized value for isKey attribute\""},
        {"no instance", "<Other/>", "! curInstanceData.IsNull()"},
        {"empty document", "", "! curInstanceData.IsNull()"},
        {"instance inside value",
         head + "<Property name=\"p\" isKey=\"false\"><Value type=\"x\">" + head, "0 == valueStack.size()"},
        {"text and elements",
         head + "<Property name=\"p\" isKey=\"false\"><Value type=\"uint8\">t<Array>"
                "<Value type=\"uint8\">1</Value></Array></Value></Property></Instance>",
         "0 == arrayElements.size()"},
        {"text and empty array",
         head + "<Property name=\"p\" isKey=\"false\"><Value type=\"uint8\">t<Array/>"
                "</Value></Property></Instance>",
         "0 == valueString.length()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.condition, assertionText([&] { read(c.document); })) << c.name;

    // A second Instance after the first has ended.
    std::istringstream in(head + "</Instance>");
    WXNSAX sax(in);
    XMLHandler handler{WXNString(kAdvertised)};
    sax.setStartElementHandler(handler);
    sax.setEndElementHandler(handler);
    sax.parse();
    WXNXMLAttributeList attributes;
    attributes.addAttribute("hostName", "h");
    EXPECT_EQ("curInstanceData.IsNull()",
              assertionText([&] { handler.processStartElement("Instance", attributes); }));
}

TEST(WxnSerialReader, ValueRecordRules)
{
    WXNSmrPtr<ValueData> r(new ValueData());
    r->setType("uint8");
    EXPECT_EQ("0 == typeString.length()", assertionText([&] { r->setType("uint16"); }));
    r->setArray();
    EXPECT_EQ("! isArray()", assertionText([&] { r->getValueString(); }));
    EXPECT_EQ("<no exception>", assertionText([&] { r->getValueArray(); }));

    WXNSmrPtr<ValueData> text = record("string", "t");
    EXPECT_EQ("0 == valueString.length()",
              assertionText([&] { text->addValueArrayElement(record("string", "u")); }));
    text->appendValueString(" more");
    EXPECT_EQ("t more", str(text->getValueString()));
}

TEST(WxnSerialReader, RepositoryIsAskedForTheClass)
{
    TestRepository* known = new TestRepository();
    WXNSmrPtr<IWexaRepository> repo(known);
    read(doc(""), repo);
    EXPECT_EQ((std::vector<std::string>{"root/x:Disk"}), known->asked);

    EXPECT_EQ("! classDef.IsNull()",
              assertionText([&] { read(doc(""), repository(TestRepository::Null)); }));
    try {
        read(doc(""), repository(TestRepository::Throws));
        ADD_FAILURE() << "repository error swallowed";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("no such class", str(e.getMessage()));
    }
}

TEST(WxnSerialReader, PropertyWithoutValueRaisesNullPointer)
{
    EXPECT_THROW(read(doc("<Property name=\"p\" isKey=\"false\"></Property>")), WexaBaseException);
}

TEST(WxnSerialReader, DuplicateNamesKeepTheFirst)
{
    WXNSmrPtr<IWexaObject> copy =
        read(doc(property("Name", "string", "first") + property("NAME", "string", "second")));
    ASSERT_EQ(1u, copy->getNumberOfProperties(true));
    EXPECT_EQ("first", str(copy->getPropertyByName("name")->getValue()->toString()));
}

TEST(WxnSerialReader, SecondValueInPropertyReplacesTheFirst)
{
    WXNSmrPtr<IWexaObject> copy = read(
        doc("<Property name=\"p\" isKey=\"false\"><Value type=\"string\">one</Value>"
            "<Value type=\"uint8\">2</Value></Property>"));
    EXPECT_EQ("p uint8 = 2", describe(copy->getPropertyAt(0, true)));
}

TEST(WxnSerialReader, ReferenceTexts)
{
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"host=:localNs=root/x:className=D:uint32.Id=7:", "//" "/root/x:d.Id=\"7\""},
        {"host=h:localNs=root:className=D", "//h/root:d."},
        {"host=h:localNs=root:className=D:string.K=v", "//h/root:d.K=\"v\""},
        {"host=h:localNs=root:className=D:string.K=", "//h/root:d.K=\"\""},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaValue> v = Value::convert(record("REF D", c.text));
        EXPECT_EQ(c.result, str(v->getReference()->toFullPathString())) << c.text;
    }

    const struct {
        const char* text;
        const char* message;
    } errors[] = {
        {"localNs=root:className=D:",
         "qumo::serial::Value::popNSElement: elemName \"host\" not found."},
        {"host", "qumo::serial::Value::popNSElement: '=' not found."},
        {"host=h", "qumo::serial::Value::popNSElement: elemName \"localNs\" not found."},
        {"host=h:localNs=r:className=D:Id=7:",
         "qumo::serial::Value::popTypedNSElement: unable to find '.' delimiter."},
        {"host=h:localNs=r:className=D:uint32.Id:",
         "qumo::serial::Value::popTypedNSElement: unable to find '=' delimiter."},
        {"host=h:localNs=r:className=D:Thing.Id=1:",
         "qumo::serial::Value::convert: unknown type Thing"},
    };
    for (const auto& e : errors)
        EXPECT_EQ(e.message, conversionError(record("REF D", e.text))) << e.text;
}

TEST(WxnSerialReader, IndependentCallsRunInParallel)
{
    const int kThreads = 4;
    const int kRounds = 25;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            try {
                for (int i = 0; i < kRounds; ++i) {
                    const std::string text = "t" + std::to_string(t) + "|" + std::to_string(i);
                    WXNSmrPtr<IWexaObject> copy = roundTrip(instance(
                        "h", "root/x", "Disk",
                        {prop("K", value(new CWexaValue(WXNString(text.c_str()))), true),
                         prop("N", value(new CWexaValue(unsigned(i), CWexaType::uint32)))}));
                    if (str(copy->getPropertyByName("K")->getValue()->toString()) != text ||
                        copy->getPropertyByName("N")->getValue()->getAsUInt() != unsigned(i))
                        failures[t] = "wrong values in round " + std::to_string(i);
                }
            } catch (...) {
                failures[t] = "exception";
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ("", failures[t]) << "thread " << t;
}
