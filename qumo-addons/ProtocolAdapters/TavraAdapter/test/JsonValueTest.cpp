// tavra::parsers::JsonValue: kinds and assigned flags of the constructors,
// the typed reads and their refusals, the compact and the indented
// renderings (doubles as "%#.15G"), and the sharing rules of copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "JsonValue.h"
#include "TavraException.h"

namespace {

using tavra::TavraException;
using tavra::parsers::JsonValue;
typedef WXNSmrPtr<JsonValue> ValuePtr;
typedef WXNSmrPtr<JsonValue::JsonArray> ArrayPtr;
typedef WXNSmrPtr<JsonValue::JsonObject> ObjectPtr;

std::string printfG(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%#.15G", value);
    return buffer;
}

// The message of the TavraException that call throws, "" when none.
template <class F>
std::string thrown(F call, std::string* where = nullptr)
{
    try {
        call();
    } catch (const TavraException& e) {
        if (where)
            *where = std::string(e.getWhere().data(), e.getWhere().length());
        return e.what();
    }
    return std::string();
}

TEST(JsonValueKinds, ConstructorsGiveKindAssignedFlagAndText)
{
    const struct {
        JsonValue value;
        JsonValue::JsonValueEnum kind;
        bool assigned;
        const char* text;
    } cases[] = {
        {JsonValue(), JsonValue::nullVal, false, "null"},
        {JsonValue(-7), JsonValue::intVal, true, "-7"},
        {JsonValue(4294967295u), JsonValue::uintVal, true, "4294967295"},
        {JsonValue(2.5), JsonValue::doubleVal, true, "2.50000000000000"},
        {JsonValue(1e20), JsonValue::doubleVal, true, "1.00000000000000E+20"},
        {JsonValue(0.0001), JsonValue::doubleVal, true, "0.000100000000000000"},
        {JsonValue(true), JsonValue::booleanVal, true, "true"},
        {JsonValue(false), JsonValue::booleanVal, true, "false"},
        {JsonValue(std::string("a\"b")), JsonValue::stringVal, true, "a\"b"},
        {JsonValue("x"), JsonValue::stringVal, true, "x"},
        {JsonValue(static_cast<const char*>(nullptr)), JsonValue::nullVal, false, "null"},
        {JsonValue(ArrayPtr()), JsonValue::nullVal, false, "null"},
        {JsonValue(ObjectPtr()), JsonValue::nullVal, false, "null"},
        {JsonValue(ArrayPtr(new JsonValue::JsonArray())), JsonValue::arrayVal, true, "[  ]"},
        {JsonValue(ObjectPtr(new JsonValue::JsonObject())), JsonValue::objectVal, true, "{  }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.kind, c.value.getType());
        EXPECT_EQ(c.assigned, c.value.isAssigned());
        EXPECT_EQ(c.text, c.value.getAsString());
    }
}

TEST(JsonValueKinds, DoublesRenderAsPrintfAltG)
{
    for (const double d : {2.5, 1e20, -1e-5, 4294967296.0, 123456789012345678.0, 0.0, 1e15, 1e14}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(printfG(d), JsonValue(d).getAsString());
        EXPECT_EQ(printfG(d), JsonValue(d).prettyPrintJSON(0, false, false));
    }
}

TEST(JsonValueReads, TypedReadsConvertOrThrowTheirMessage)
{
    EXPECT_EQ(-1, JsonValue(4294967295u).getAsint());
    EXPECT_EQ(4294967295u, JsonValue(-1).getAsUInt());
    EXPECT_EQ(2.5, JsonValue(2.5).getAsDouble());
    EXPECT_TRUE(JsonValue(true).getAsBoolean());
    EXPECT_TRUE(JsonValue("true").getAsBoolean());
    EXPECT_FALSE(JsonValue("false").getAsBoolean());

    const ArrayPtr array(new JsonValue::JsonArray());
    const ObjectPtr object(new JsonValue::JsonObject());
    EXPECT_EQ(array.Get(), JsonValue(array).getAsArray().Get());
    EXPECT_EQ(object.Get(), JsonValue(object).getAsObject().Get());

    const struct {
        std::function<void()> call;
        const char* where;
        const char* message;
    } refusals[] = {
        {[] { JsonValue(2.5).getAsint(); }, "JsonValue::getAsint()", "Value is not convertible to int"},
        {[] { JsonValue("1").getAsUInt(); }, "JsonValue::getAsUInt()",
         "Value is not convertible to unsigned int"},
        {[] { JsonValue(1).getAsDouble(); }, "JsonValue::getAsDouble()",
         "Value is not convertible to double"},
        {[] { JsonValue("True").getAsBoolean(); }, "JsonValue::getAsBoolean()",
         "Value is not convertible to boolean"},
        {[] { JsonValue("1").getAsBoolean(); }, "JsonValue::getAsBoolean()",
         "Value is not convertible to boolean"},
        {[] { JsonValue("").getAsBoolean(); }, "JsonValue::getAsBoolean()",
         "Value is not convertible to boolean"},
        {[] { JsonValue(" true").getAsBoolean(); }, "JsonValue::getAsBoolean()",
         "Value is not convertible to boolean"},
        {[] { JsonValue(1).getAsBoolean(); }, "JsonValue::getAsBoolean()",
         "Value is not convertible to boolean"},
        {[] { JsonValue().getAsObject(); }, "JsonValue::getAsObject()", "Value is not an object"},
        {[] { JsonValue(ArrayPtr(new JsonValue::JsonArray())).getAsObject(); }, "JsonValue::getAsObject()",
         "Value is not an object"},
        {[] { JsonValue("[]").getAsArray(); }, "JsonValue::getAsArray()", "Value is not an array"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.where);
        std::string where;
        EXPECT_EQ(r.message, thrown(r.call, &where));
        EXPECT_EQ(r.where, where);
    }
}

// An array [1, "a\"b", null, true] and an object {"b":[], "a":"q", "B":{"x":2.5}}.
struct Tree {
    ArrayPtr array{new JsonValue::JsonArray()};
    ObjectPtr object{new JsonValue::JsonObject()};
    ObjectPtr inner{new JsonValue::JsonObject()};

    Tree()
    {
        array->getValueList().push_back(ValuePtr(new JsonValue(1u)));
        array->getValueList().push_back(ValuePtr(new JsonValue("a\"b")));
        array->getValueList().push_back(ValuePtr(new JsonValue()));
        array->getValueList().push_back(ValuePtr(new JsonValue(true)));
        inner->getValueMap()["x"] = ValuePtr(new JsonValue(2.5));
        object->getValueMap()["b"] = ValuePtr(new JsonValue(ArrayPtr(new JsonValue::JsonArray())));
        object->getValueMap()["a"] = ValuePtr(new JsonValue("q\\"));
        object->getValueMap()["B"] = ValuePtr(new JsonValue(inner));
    }
};

TEST(JsonValueRendering, CompactTextQuotesStringsInContainersWithoutEscaping)
{
    Tree t;
    EXPECT_EQ("[ 1,\"a\"b\",null,true ]", JsonValue(t.array).getAsString());
    // Members in byte order: upper-case names first.
    EXPECT_EQ("{ \"B\" : { \"x\" : 2.50000000000000 },\"a\" : \"q\\\",\"b\" : [  ] }",
              JsonValue(t.object).getAsString());
}

TEST(JsonValueRendering, PrettyPrintIndentsTagsAndEscapes)
{
    Tree t;
    ArrayPtr one(new JsonValue::JsonArray());
    one->getValueList().push_back(ValuePtr(new JsonValue(1)));
    EXPECT_EQ("[\n  1\n]", JsonValue(one).prettyPrintJSON(0, false, false));
    EXPECT_EQ("[\n\n]", JsonValue(ArrayPtr(new JsonValue::JsonArray())).prettyPrintJSON(0, true, true));
    EXPECT_EQ("null", JsonValue().prettyPrintJSON(0, false, false));
    EXPECT_EQ("<null> null", JsonValue().prettyPrintJSON(0, false, true));

    EXPECT_EQ("[\n"
              "  <uint> 1,\n"
              "  <string> \"a\\\"b\",\n"
              "  <null> null,\n"
              "  <boolean> true\n"
              "]",
              JsonValue(t.array).prettyPrintJSON(0, true, true));
    EXPECT_EQ("{\n"
              "  \"B\" : {\n"
              "    \"x\" : 2.50000000000000\n"
              "  },\n"
              "  \"a\" : \"q\\\",\n"
              "  \"b\" : [\n"
              "\n"
              "  ]\n"
              "}",
              JsonValue(t.object).prettyPrintJSON(0, false, false));
    EXPECT_EQ("\"\\b\\t\\n\\f\\r\\\"\\\\/\x01\xC3\xA9\"",
              JsonValue("\b\t\n\f\r\"\\/\x01\xC3\xA9").prettyPrintJSON(0, true, false));
    EXPECT_EQ("<integer> -3", JsonValue(-3).prettyPrintJSON(2, true, true));
    EXPECT_EQ("<double> 2.50000000000000", JsonValue(2.5).prettyPrintJSON(0, true, true));
}

TEST(JsonValueCopies, ContainersAreSharedStringsAreNot)
{
    ArrayPtr array(new JsonValue::JsonArray());
    const JsonValue original(array);
    JsonValue copy(original);
    copy.getAsArray()->getValueList().push_back(ValuePtr(new JsonValue(1)));
    EXPECT_EQ("[ 1 ]", original.getAsString());

    JsonValue text("one");
    JsonValue other(text);
    other = JsonValue("two");
    EXPECT_EQ("one", text.getAsString());
    EXPECT_EQ("two", other.getAsString());

    // Assignment across kinds releases the old payload; self-assignment
    // keeps the value.
    other = original;
    EXPECT_EQ(JsonValue::arrayVal, other.getType());
    JsonValue& alias = other;
    other = alias;
    EXPECT_EQ("[ 1 ]", other.getAsString());
    other = JsonValue();
    EXPECT_FALSE(other.isAssigned());
    EXPECT_EQ(JsonValue::nullVal, other.getType());
}

TEST(JsonValueCopies, ObjectCopyAndAssignmentKeepTheirOwnScope)
{
    JsonValue::JsonObject parent;
    JsonValue::JsonObject object;
    object.setParentScopeObj(&parent);
    object.getXmlNamespaceMap()["p"] = "urn:p";
    object.getValueMap()["m"] = ValuePtr(new JsonValue(1));

    JsonValue::JsonObject copy(object);
    EXPECT_EQ(nullptr, copy.getParentScopeObj());
    EXPECT_TRUE(copy.getXmlNamespaceMap().empty());
    EXPECT_EQ(object.getValueMap()["m"].Get(), copy.getValueMap()["m"].Get());

    JsonValue::JsonObject target;
    target.getXmlNamespaceMap()["t"] = "urn:t";
    target.setParentScopeObj(&parent);
    target = JsonValue::JsonObject();
    EXPECT_TRUE(target.getValueMap().empty());
    EXPECT_EQ("urn:t", target.getXmlNamespaceMap()["t"]);
    EXPECT_EQ(&parent, target.getParentScopeObj());
}

}  // namespace
