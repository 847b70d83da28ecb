// Instance and parameter building from REST write bodies: the lexical rules
// of each CIM type (the lenient sint64 read, boolean "1", datetime
// conversion, the 64-bit limits), Atom and JSON bodies with embedded
// instances, references and arrays, the URI's keys, and the request errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CWexaType.h"
#include "CreateModifyUtils.h"
#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaProperty.h"
#include "TavraWexaObject.h"
#include "WriteTestWorld.h"

namespace {

using spinetest::failureOf;
using spinetest::text;
using writetest::Request;
using writetest::atomEntry;
using writetest::inner;

const std::string THING_POST = writetest::BASE + "/types/Wr_Thing/instances";

bool has(const std::string& all, const std::string& part)
{
    return all.find(part) != std::string::npos;
}

WXNSmrPtr<IWexaValue> valueOf(const WXNSmrPtr<IWexaObject>& object, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(name, true);
    return property.IsNull() ? WXNSmrPtr<IWexaValue>() : property->getValue();
}

std::string textOf(const WXNSmrPtr<IWexaObject>& object, const char* name)
{
    WXNSmrPtr<IWexaValue> value = valueOf(object, name);
    return value.IsNull() ? "<null>" : text(value->getAsString());
}

WXNSmrPtr<IWexaObject> built(const std::string& inner, const std::string& classPath = "root/wr/Wr_Thing",
                             const std::string& target = THING_POST)
{
    Request request("POST", target, atomEntry(classPath, inner));
    tavra::CreateModifyUtils utils;
    return utils.makeWexaObject(request.mapped);
}

TEST(CreateModifyUtils, LexicalRulesOfEachType)
{
    ASSERT_EQ("", writetest::world().failure);
    const CIMValueText::Form A = CIMValueText::xmlSchema, JS = CIMValueText::jsonString,
                             N = CIMValueText::jsonNumber, L = CIMValueText::jsonLiteral;
    const struct {
        WXNSmrPtr<IWexaType> type;
        CIMValueText::Form form;
        const char* text;
        // The value's text, or "!" followed by what the type takes.
        std::string expected;
    } cases[] = {
        // XML Schema's booleans in Atom, JSON's literals in JSON.
        {CWexaType::boolean, A, "true", "true"},
        {CWexaType::boolean, A, "1", "true"},
        {CWexaType::boolean, A, "0", "false"},
        {CWexaType::boolean, A, "TrUe", "true"},
        {CWexaType::boolean, A, "FALSE", "false"},
        {CWexaType::boolean, A, "yes", "!true, false, 1 or 0 (boolean)"},
        {CWexaType::boolean, A, "", "!true, false, 1 or 0 (boolean)"},
        {CWexaType::boolean, L, "false", "false"},
        {CWexaType::boolean, JS, "true", "!true or false (boolean)"},
        {CWexaType::boolean, N, "1", "!true or false (boolean)"},
        {CWexaType::sint8, A, " -128 ", "-128"},
        {CWexaType::sint8, A, "128", "!a whole number from -128 to 127 (sint8)"},
        {CWexaType::sint8, A, "12a", "!a whole number from -128 to 127 (sint8)"},
        {CWexaType::sint8, A, "", "!a whole number from -128 to 127 (sint8)"},
        {CWexaType::uint8, A, "-1", "!a whole number from 0 to 255 (uint8)"},
        {CWexaType::uint8, A, "256", "!a whole number from 0 to 255 (uint8)"},
        {CWexaType::sint16, A, "-32768", "-32768"},
        {CWexaType::uint16, A, "65536", "!a whole number from 0 to 65535 (uint16)"},
        {CWexaType::sint32, A, "1 2", "!a whole number from -2147483648 to 2147483647 (sint32)"},
        {CWexaType::uint32, A, "+7", "7"},
        {CWexaType::uint32, A, "-0", "0"},
        {CWexaType::uint32, A, "-7", "!a whole number from 0 to 4294967295 (uint32)"},
        {CWexaType::uint32, A, "4294967295", "4294967295"},
        {CWexaType::sint64, A, "1 2", "!a whole number from -9223372036854775808 to 9223372036854775807 (sint64)"},
        {CWexaType::sint64, A, "  ", "!a whole number from -9223372036854775808 to 9223372036854775807 (sint64)"},
        {CWexaType::sint64, A, "9223372036854775807", "9223372036854775807"},
        {CWexaType::sint64, N, "-9223372036854775808", "-9223372036854775808"},
        {CWexaType::sint64, A, "9223372036854775808",
         "!a whole number from -9223372036854775808 to 9223372036854775807 (sint64)"},
        {CWexaType::uint64, N, "18446744073709551615", "18446744073709551615"},
        {CWexaType::uint64, A, "18446744073709551616", "!a whole number from 0 to 18446744073709551615 (uint64)"},
        {CWexaType::uint64, A, " -1", "!a whole number from 0 to 18446744073709551615 (uint64)"},
        {CWexaType::uint64, N, "-1", "!a whole number from 0 to 18446744073709551615 (uint64)"},
        {CWexaType::uint64, JS, "7", "!a whole number from 0 to 18446744073709551615 (uint64)"},
        {CWexaType::real64, A, "1e999", "!a decimal number such as 1.5 or 2.5E3 (real64)"},
        {CWexaType::real32, A, "2.5x", "!a decimal number such as 1.5 or 2.5E3 (real32)"},
        {CWexaType::real32, A, "1e39", "!a decimal number such as 1.5 or 2.5E3 (real32)"},
        {CWexaType::real64, JS, "-inf", "-INF"},
        {CWexaType::datetime, A, "2009-01-02T10:20:30Z", "20090102102030.000000-000"},
        {CWexaType::datetime, JS, "20090102102030.000000-000", "20090102102030.000000-000"},
        {CWexaType::datetime, A, "P1DT2H", "00000001020000.000000:000"},
        {CWexaType::datetime, A, "soon", "!a date and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000, "
                                         "or an interval such as P1DT2H3M4S or 00000001020304.000000:000 (datetime)"},
        {CWexaType::datetime, A, "2009-02-30T00:00:00", "!(datetime)"},
        {CWexaType::char16, A, "x", "x"},
        {CWexaType::char16, A, " x ", "!a single character (char16)"},
        {CWexaType::string, A, "  a b ", "  a b "},
        {CWexaType::string, N, "5", "!a text (string)"},
    };
    tavra::CreateModifyUtils utils;
    for (const auto& c : cases) {
        const std::string label = text(c.type->getName()) + " '" + c.text + "'";
        std::string got;
        const std::string failure = failureOf([&] {
            WXNSmrPtr<IWexaValue> value = utils.parseAtomicValue(*c.type, c.text, c.form, "Property", "P");
            got = text(value->getAsString());
        });
        if (c.expected[0] == '!') {
            // A date and time is told the rule it breaks first.
            const std::string prefix = std::string("CreateModifyUtils::parseAtomicValue|Property 'P' cannot take \"") +
                                       c.text + "\"" + (c.type == CWexaType::datetime && has(c.text, "T00") ? "" : ": it takes ");
            EXPECT_EQ(0u, failure.find(prefix)) << label << ": " << failure;
            EXPECT_TRUE(has(failure, c.expected.substr(1) + ".")) << label << ": " << failure;
        } else {
            EXPECT_EQ("", failure) << label;
            EXPECT_EQ(c.expected, got) << label;
        }
    }
    const CIMValueText::Form form = CIMValueText::xmlSchema;
    EXPECT_EQ(1000.0f, utils.parseAtomicValue(*CWexaType::real32, "1e3", form, "Property", "P")->getAsFloat());
    EXPECT_EQ(2.5, utils.parseAtomicValue(*CWexaType::real64, " 2.5 ", form, "Property", "P")->getAsDouble());
    // The value carries the definition's type.
    EXPECT_EQ("sint64",
              text(utils.parseAtomicValue(*CWexaType::sint64, "3", form, "Property", "P")->getType()->getName()));
    EXPECT_EQ("string",
              text(utils.parseAtomicValue(*CWexaType::char16, "c", form, "Property", "P")->getType()->getName()));
}

TEST(CreateModifyUtils, BuildsTheInstanceOfAnAtomBody)
{
    const std::string part = inner("root/wr/Wr_Part", "<p:Id>p1</p:Id><p:Label>L</p:Label>");
    WXNSmrPtr<IWexaObject> object = built(
        "<q:Id>t1</q:Id><q:B>1</q:B><q:S64>4294967296</q:S64><q:U64>18446744073709551615</q:U64>"
        "<q:When>2009-01-02T10:20:30Z</q:When><q:Txt> x </q:Txt>"
        "<q:Tags><q:Tags>a</q:Tags><q:Tags>b</q:Tags></q:Tags><q:Nums/>"
        "<q:Emb>" + part + "</q:Emb><q:Ref>" + part + "</q:Ref>"
        "<q:Refs><q:Refs>" + part + "</q:Refs></q:Refs><q:Embs><q:Embs>" + part + "</q:Embs></q:Embs>"
        "<q:Txt>second</q:Txt>");
    ASSERT_FALSE(object.IsNull());
    EXPECT_EQ("Wr_Thing", text(object->getClassName()));
    EXPECT_EQ("t1", textOf(object, "Id"));
    EXPECT_TRUE(object->getPropertyByName("Id", true)->isKey());
    EXPECT_FALSE(object->getPropertyByName("B", true)->isKey());
    EXPECT_EQ("true", textOf(object, "B"));
    EXPECT_EQ(4294967296LL, valueOf(object, "S64")->getAsInt64());
    EXPECT_EQ(18446744073709551615ULL, valueOf(object, "U64")->getAsUInt64());
    EXPECT_EQ("20090102102030.000000-000", textOf(object, "When"));
    EXPECT_EQ(" x ", textOf(object, "Txt"));  // of two elements the first wins
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > tags = valueOf(object, "Tags")->getArray();
    ASSERT_EQ(2u, tags->entries());
    EXPECT_EQ("b", text(tags->at(1)->getAsString()));
    EXPECT_EQ(0u, valueOf(object, "Nums")->getArray()->entries());
    WXNSmrPtr<IWexaObject> embedded = valueOf(object, "Emb")->getObject();
    ASSERT_FALSE(embedded.IsNull());
    EXPECT_EQ("L", textOf(embedded, "Label"));
    // A reference keeps the path: class and keys, nothing else.
    WXNSmrPtr<IWexaInstanceName> reference = valueOf(object, "Ref")->getReference();
    ASSERT_FALSE(reference.IsNull());
    EXPECT_EQ("Wr_Part", text(reference->getClassname()));
    EXPECT_TRUE(has(text(reference->toString()), "p1"));
    EXPECT_FALSE(has(text(reference->toString()), "Label"));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > refs = valueOf(object, "Refs")->getArray();
    ASSERT_EQ(1u, refs->entries());
    EXPECT_FALSE(refs->at(0)->getReference().IsNull());
    EXPECT_TRUE(valueOf(object, "Refs")->getType()->isReference());
    EXPECT_FALSE(valueOf(object, "Embs")->getArray()->at(0)->getObject().IsNull());
}

TEST(CreateModifyUtils, AJsonBodyKeepsItsNumbersAndNests)
{
    const std::string thing = writetest::SCHEMA + "root/wr/Wr_Thing";
    const std::string part = writetest::SCHEMA + "root/wr/Wr_Part";
    const std::string body = "{\"content\":{\"@type\":\"" + thing +
                             "\",\"Id\":\"j1\",\"S64\":-9223372036854775808,\"U64\":18446744073709551615,"
                             "\"B\":true,\"Tags\":[\"x\",\"y\",\"z\"],\"Emb\":{\"@type\":\"" + part +
                             "\",\"Id\":\"p\",\"Label\":\"in\"}}}";
    Request request("POST", THING_POST, body, "Content-Type: application/json\r\n");
    tavra::CreateModifyUtils utils;
    WXNSmrPtr<IWexaObject> object = utils.makeWexaObject(request.mapped);
    ASSERT_FALSE(object.IsNull());
    EXPECT_EQ(INT64_MIN, valueOf(object, "S64")->getAsInt64());
    EXPECT_EQ(18446744073709551615ULL, valueOf(object, "U64")->getAsUInt64());
    EXPECT_EQ("true", textOf(object, "B"));
    EXPECT_EQ(3u, valueOf(object, "Tags")->getArray()->entries());
    EXPECT_EQ("in", textOf(valueOf(object, "Emb")->getObject(), "Label"));
}

// Each element of an array value as V (a value, its text after a colon) or
// N (a NULL), comma-separated.
std::string shapeOf(const WXNSmrPtr<IWexaValue>& array)
{
    if (array.IsNull() || array->getArray().IsNull())
        return "<no array>";
    std::string out;
    for (WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*array->getArray()); it();) {
        const WXNSmrPtr<IWexaValue>& e = it.key();
        if (!out.empty())
            out += ",";
        if (e.IsNull()) {
            out += "<none>";
        } else if (!e->isAssigned()) {
            const WXNSmrPtr<IWexaType> type = e->getType();
            out += type.IsNull() ? "N?" : type->isReference() ? "Nref" : type->isObject() ? "Nobj" : "N";
        } else if (!e->getType().IsNull() && e->getType()->isReference()) {
            out += "Vref";
        } else if (!e->getType().IsNull() && e->getType()->isObject()) {
            out += "Vobj";
        } else {
            out += "V:" + text(e->getAsString());
        }
    }
    return out;
}

// A NULL element keeps its place, apart from an empty string: a JSON null
// in an array, an Atom element with xsi:nil; an xsi:nil that is false, or
// of another namespace, marks nothing.
TEST(CreateModifyUtils, ANullArrayElementKeepsItsPlace)
{
    const std::string thing = writetest::SCHEMA + "root/wr/Wr_Thing";
    const std::string part = writetest::SCHEMA + "root/wr/Wr_Part";
    const std::string json = "{\"content\":{\"@type\":\"" + thing +
                             "\",\"Id\":\"j1\",\"Tags\":[\"a\",null,\"\",null],\"Nums\":[null,5],"
                             "\"Refs\":[null,{\"@type\":\"" + part + "\",\"Id\":\"p\"}],"
                             "\"Embs\":[{\"@type\":\"" + part + "\",\"Id\":\"p\"},null]}}";
    Request request("POST", THING_POST, json, "Content-Type: application/json\r\n");
    tavra::CreateModifyUtils utils;
    const WXNSmrPtr<IWexaObject> fromJson = utils.makeWexaObject(request.mapped);
    ASSERT_FALSE(fromJson.IsNull());
    const std::string xsi = " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
    const std::string p1 = inner("root/wr/Wr_Part", "<p:Id>p1</p:Id>");
    const WXNSmrPtr<IWexaObject> fromAtom = built(
        "<q:Id>a1</q:Id><q:Tags" + xsi + "><q:Tags>a</q:Tags><q:Tags xsi:nil='true'/><q:Tags></q:Tags>"
        "<q:Tags xsi:nil=' 1 '>ignored</q:Tags><q:Tags xsi:nil='false'>b</q:Tags>"
        "<q:Tags o:nil='true' xmlns:o='urn:other'>c</q:Tags></q:Tags>"
        "<q:Nums" + xsi + "><q:Nums xsi:nil='true'/><q:Nums>5</q:Nums></q:Nums>"
        "<q:Refs" + xsi + "><q:Refs xsi:nil='true'/><q:Refs>" + p1 + "</q:Refs></q:Refs>"
        "<q:Embs" + xsi + "><q:Embs>" + p1 + "</q:Embs><q:Embs xsi:nil='true'/></q:Embs>");
    ASSERT_FALSE(fromAtom.IsNull());
    const struct {
        const char* property;
        const char* json;
        const char* atom;
    } expected[] = {
        {"Tags", "V:a,N,V:,N", "V:a,N,V:,N,V:b,V:c"},
        {"Nums", "N,V:5", "N,V:5"},
        {"Refs", "Nref,Vref", "Nref,Vref"},
        {"Embs", "Vobj,Nobj", "Vobj,Nobj"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.json, shapeOf(valueOf(fromJson, e.property))) << e.property;
        EXPECT_EQ(e.atom, shapeOf(valueOf(fromAtom, e.property))) << e.property;
    }

    // A method's array parameter alike.
    const std::string action = writetest::BASE + "/instances/Wr_Part/Id::a/action/Ping";
    Request call("POST", action, "{\"content\":{\"@type\":\"" + thing + "\",\"Words\":[null,\"w\"]}}",
                 "Content-Type: application/json\r\n");
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > parameters = utils.extractParameters(call.mapped);
    ASSERT_EQ(1u, parameters->entries());
    EXPECT_EQ("N,V:w", shapeOf(parameters->at(0)->getValue()));

    // An xsi:nil that is no boolean is refused, naming the property.
    const std::string failure = failureOf([&] {
        built("<q:Tags" + xsi + "><q:Tags xsi:nil='yes'/></q:Tags>");
    });
    EXPECT_EQ(0u, failure.find("CreateModifyUtils::getValue|Property 'Tags' cannot take xsi:nil=\"yes\": it takes an "
                               "xsi:nil of true, false, 1 or 0."))
        << failure;
}

TEST(CreateModifyUtils, ClassAndNamespaceComeFromTheElementsUri)
{
    WXNSmrPtr<IWexaObject> deep = built("<q:Id>d</q:Id>", "root/sub/deep/Wr_Deep",
                                        "/qumo/tavra/root/sub/deep/types/Wr_Deep/instances");
    EXPECT_EQ("Wr_Deep", text(deep->getClassName()));
    EXPECT_EQ("root/sub/deep", text(deep->getInstanceName()->getNameSpacePath()->getLocalNameSpacePath()));
    Request request("POST", THING_POST, atomEntry("root/wr/Wr_Thing", ""));
    tavra::CreateModifyUtils utils;
    WXNString className, nameSpace;
    utils.extractClassAndNamespace(utils.getInstanceElement(request.mapped), className, nameSpace);
    EXPECT_EQ("Wr_Thing", text(className));
    EXPECT_EQ("root/wr", text(nameSpace));
}

TEST(CreateModifyUtils, UriKeysAreAddedButTheBodyWins)
{
    const std::string target = writetest::BASE + "/instances/Wr_Thing/Id::fromUri";
    Request withoutId("PUT", target, atomEntry("root/wr/Wr_Thing", "<q:Txt>t</q:Txt>"));
    tavra::CreateModifyUtils utils;
    WXNSmrPtr<IWexaObject> added = utils.makeWexaObject(withoutId.mapped);
    EXPECT_EQ("fromUri", textOf(added, "Id"));
    EXPECT_TRUE(has(text(added->getInstanceName()->toString()), "fromUri"));
    Request withId("PUT", target, atomEntry("root/wr/Wr_Thing", "<q:Id>fromBody</q:Id>"));
    EXPECT_EQ("fromBody", textOf(utils.makeWexaObject(withId.mapped), "Id"));
    // The model entry carries no attribute of the request's entry: no tag.
    EXPECT_EQ("", utils.makeTavraWexaObject(withId.mapped)->getETag());
}

TEST(CreateModifyUtils, RequestErrors)
{
    const std::string part = inner("root/wr/Wr_Part", "<p:Id>p1</p:Id>");
    const struct {
        std::string classPath;
        std::string inner;
        std::string expected;
    } cases[] = {
        {"root/wr/Wr_Thing", "<q:id>x</q:id>", "CreateModifyUtils::makeWexaObject|Invalid property name: id"},
        {"root/wr/Wr_Thing", "<q:S8>128</q:S8>",
         "CreateModifyUtils::parseAtomicValue|Property 'S8' cannot take \"128\": it takes a whole number from -128 to "
         "127 (sint8)."},
        {"root/wr/Wr_Thing", "<q:When>2009-02-30T00:00:00Z</q:When>",
         "CreateModifyUtils::parseAtomicValue|Property 'When' cannot take \"2009-02-30T00:00:00Z\": there is no day 30 "
         "in month 02 of 2009; it takes a date"},
        {"root/wr/Wr_Thing", "<q:Tags><q:Tag>a</q:Tag></q:Tags>",
         "CreateModifyUtils::getValue|Invalid element name for array entry: Tag"},
        // An element is named by its place; an empty one is no NULL.
        {"root/wr/Wr_Thing", "<q:Nums><q:Nums>1</q:Nums><q:Nums></q:Nums></q:Nums>",
         "CreateModifyUtils::parseAtomicValue|Property 'Nums' cannot take \"\" at index 1: it takes an array, each "
         "element a whole number from -9223372036854775808 to 9223372036854775807 (sint64)."},
        {"root/wr/Wr_Thing", "<q:Ref/>",
         "CreateModifyUtils::extractClassAndNamespace|Invalid Element.operator->() : Attempt to dereference a NULL pointer"},
        {"root/wr/Wr_Thing", "<q:Ref>" + inner("root/wr/Wr_Part", "<p:Nope>1</p:Nope>") + "</q:Ref>",
         "CreateModifyUtils::makeWexaObject|Invalid property name: Nope"},
        // A namespace URI that is not this server's schema.
        {"root/wr/Wr_Thing", "<q:Emb><x:I xmlns:x='urn:other/Wr_Part'/></q:Emb>",
         "CreateModifyUtils::extractClassAndNamespace|Invalid Element. Namespace URI is not of this server: "
         "urn:other/Wr_Part"},
        {"root/nowhere/Wr_Thing", "", "CreateModifyUtils::makeWexaObject|Invalid Feed. "},
        {"root/wr/Wr_Missing", "", "CreateModifyUtils::makeWexaObject|Invalid Feed. "},
    };
    for (const auto& c : cases) {
        const std::string failure = failureOf([&] { built(c.inner, c.classPath); });
        EXPECT_EQ(0u, failure.find(c.expected)) << c.inner << "\n" << failure;
    }
}

TEST(CreateModifyUtils, BodiesWithoutAnInstanceElement)
{
    const struct {
        const char* body;
        bool logged;
    } cases[] = {
        {"<atom:entry xmlns:atom='http://www.w3.org/2005/Atom'><atom:content/></atom:entry>", false},
        {"<atom:entry xmlns:atom='http://www.w3.org/2005/Atom'><atom:title>t</atom:title></atom:entry>", true},
        {"", true},
    };
    for (const auto& c : cases) {
        Request request("POST", writetest::BASE + "/instances/Wr_Thing/Id::a/action/Ping", c.body);
        optest::recordServerLog()->take();
        tavra::CreateModifyUtils utils;
        EXPECT_TRUE(utils.makeWexaObject(request.mapped).IsNull()) << c.body;
        EXPECT_EQ(0u, utils.extractParameters(request.mapped)->entries()) << c.body;
        std::string log;
        for (const std::string& line : optest::recordServerLog()->take())
            log += line + "\n";
        EXPECT_EQ(c.logged, has(log, "Invalid instance element. operator->() : Attempt to dereference a NULL pointer"))
            << c.body << "\n" << log;
    }
}

TEST(CreateModifyUtils, ParametersOfAMethodCall)
{
    const std::string action = writetest::BASE + "/instances/Wr_Part/Id::a/action/";
    const std::string part = inner("root/wr/Wr_Part", "<p:Id>p1</p:Id>");
    // The body's class, not the URI's, defines the method.
    Request request("POST", action + "Ping",
                    atomEntry("root/wr/Wr_Thing", "<q:N> 12 </q:N><q:Words><q:Words>w</q:Words></q:Words>"
                                                  "<q:Target>" + part + "</q:Target><q:Part>" + part +
                                                  "</q:Part><q:N>13</q:N>"));
    tavra::CreateModifyUtils utils;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > parameters = utils.extractParameters(request.mapped);
    ASSERT_EQ(5u, parameters->entries());  // a parameter given twice is passed twice
    std::vector<std::string> names;
    for (WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*parameters); it();)
        names.push_back(text(it.key()->getName()));
    EXPECT_EQ((std::vector<std::string>{"N", "Words", "Target", "Part", "N"}), names);
    EXPECT_EQ(12, parameters->at(0)->getValue()->getAsInt64());
    EXPECT_EQ(1u, parameters->at(1)->getValue()->getArray()->entries());
    EXPECT_FALSE(parameters->at(2)->getValue()->getReference().IsNull());
    EXPECT_FALSE(parameters->at(3)->getValue()->getObject().IsNull());

    const struct {
        std::string method;
        std::string inner;
        std::string expected;
    } errors[] = {
        {"Reset", "", "CreateModifyUtils::extractParameters|Invalid method name"},
        {"ping", "", "CreateModifyUtils::extractParameters|Invalid method name"},
        {"Ping", "<q:n>1</q:n>", "CreateModifyUtils::extractParameters|Invalid parameter name: n"},
        {"Ping", "<q:N>x</q:N>",
         "CreateModifyUtils::parseAtomicValue|Parameter 'N' cannot take \"x\": it takes a whole number"},
    };
    for (const auto& e : errors) {
        const std::string failure = failureOf([&] {
            Request bad("POST", action + e.method, atomEntry("root/wr/Wr_Thing", e.inner));
            tavra::CreateModifyUtils().extractParameters(bad.mapped);
        });
        EXPECT_EQ(0u, failure.find(e.expected)) << e.method << e.inner << "\n" << failure;
    }
}

}  // namespace
