// SetProperty: its parameters, the new value typed from the property's
// declaration (embedded-instance text becoming objects), and a value for a
// property the class does not declare handed on as the reader typed it.
#include "CIMUtil.h"
#include "IntrinsicOperationTestSupport.h"
#include "SetPropertyOperation.h"

using namespace cxaoptest;
using cimxmlpa::SetPropertyOperation;

namespace {

const char* const kRead = "cimxmlpa::SetPropertyOperation::setRequestParameters";

class SetPropertyOperationTest : public OperationTest {};

// An INSTANCE as the text of a VALUE.
std::string embedded(const char* id)
{
    return "&lt;INSTANCE CLASSNAME=&quot;Oh_Thing&quot;&gt;&lt;PROPERTY NAME=&quot;Id&quot; "
           "TYPE=&quot;string&quot;&gt;&lt;VALUE&gt;" +
           std::string(id) + "&lt;/VALUE&gt;&lt;/PROPERTY&gt;&lt;/INSTANCE&gt;";
}

std::string target(const char* className, const char* property)
{
    return param("InstanceName", instanceName(className, "h")) +
           param("PropertyName", value(property));
}

TEST_F(SetPropertyOperationTest, SetsThePropertyThroughTheProvider)
{
    const LogMark log = mark();
    WXNSmrPtr<SetPropertyOperation> op;
    Reply r = run<SetPropertyOperation>("SetProperty", target("Oh_Thing", "Name"), &op);
    EXPECT_EQ(r.body, frame("SetProperty", ""));
    EXPECT_EQ(ohtest::allCalls(w), std::vector<std::string>{"OhAlpha: setProperty h Name"});
    EXPECT_TRUE(op->getPropertyValue().IsNull()) << "no NewValue: null";
    EXPECT_TRUE(log.has(std::string(kRead) + " InstanceName: ")) << log.all();
    EXPECT_TRUE(log.has(std::string(kRead) + " propertyName:  Name")) << log.all();

    w.reset();
    r = run<SetPropertyOperation>("SetProperty",
                                  target("Oh_Thing", "Name") + param("NEWVALUE", value("v")), &op);
    EXPECT_EQ(r.body, frame("SetProperty", ""));
    ASSERT_FALSE(op->getPropertyValue().IsNull());
    EXPECT_EQ(text(op->getPropertyValue()->getAsString()), "v");
}

TEST_F(SetPropertyOperationTest, EmbeddedInstancePropertiesAreParsedIntoObjects)
{
    ASSERT_TRUE(CIMUtil::isEmbeddedQualified(NS, "Cxa_Holder", "Inner"));
    ASSERT_TRUE(CIMUtil::isEmbeddedQualified(NS, "Cxa_Holder", "Inners"));
    ASSERT_FALSE(CIMUtil::isEmbeddedQualified(NS, "Cxa_Holder", "Plain"));
    struct Case {
        const char* name;
        std::string params;
        int status;
        const char* kind;  // "object", "objects:N", "string" or "" (no value)
        const char* refusal = "";
    } cases[] = {
        {"embedded instance",
         target("Cxa_Holder", "Inner") + param("NewValue", value(embedded("e"))), 0, "object"},
        {"embedded object array",
         target("Cxa_Holder", "Inners") +
             param("NewValue", "<VALUE.ARRAY>" + value(embedded("e1")) + value(embedded("e2")) +
                                   "</VALUE.ARRAY>"),
         0, "objects:2"},
        {"empty embedded array",
         target("Cxa_Holder", "Inners") + param("NewValue", "<VALUE.ARRAY></VALUE.ARRAY>"), 0,
         "objects:0"},
        {"malformed instance text",
         target("Cxa_Holder", "Inner") + param("NewValue", value("&lt;INSTANCE")), 4,
         "", "Property 'Inner' cannot take \"<INSTANCE\": it takes an embedded instance."},
        {"one malformed element",
         target("Cxa_Holder", "Inners") +
             param("NewValue", "<VALUE.ARRAY>" + value(embedded("e1")) + value("&lt;oops") +
                                   "</VALUE.ARRAY>"),
         4, "", "Property 'Inners' cannot take \"<oops\" at index 1: it takes an array, each element an embedded "
                "instance."},
        {"ordinary property",
         target("Cxa_Holder", "Plain") + param("NewValue", value(embedded("e"))), 0, "string"},
        {"class not in the repository",
         target("Cxa_Unknown", "Inner") + param("NewValue", value(embedded("e"))), 0, "string"},
    };
    for (const Case& c : cases) {
        const LogMark log = mark();
        ParsedCall parsed("SetProperty", c.params);
        ASSERT_FALSE(parsed.call.IsNull()) << c.name;
        SetPropertyOperation op(&context(), parsed.call, ohtest::token());
        EXPECT_EQ(op.getErrorCode(), c.status) << c.name << "\n" << log.all();
        const WXNSmrPtr<IWexaValue> v = op.getPropertyValue();
        const std::string kind = c.kind;
        if (c.status == 4) {
            EXPECT_TRUE(log.has(std::string(kRead) + " " + c.refusal)) << c.name << "\n" << log.all();
            ASSERT_FALSE(op.getErrorContext().IsNull()) << c.name;
            EXPECT_EQ(c.refusal, text(op.getErrorContext()->getMessage())) << c.name;
        }
        if (kind.empty()) {
            EXPECT_TRUE(v.IsNull()) << c.name;
            continue;
        }
        ASSERT_FALSE(v.IsNull()) << c.name;
        ASSERT_FALSE(v->getType().IsNull()) << c.name;
        if (kind == "string") {
            EXPECT_TRUE(v->getType()->isAtomic()) << c.name;
            EXPECT_NE(text(v->getAsString()).find("<INSTANCE"), std::string::npos) << c.name;
        } else if (kind == "object") {
            EXPECT_TRUE(v->getType()->isObject()) << c.name;
            ASSERT_FALSE(v->getObject().IsNull()) << c.name;
            EXPECT_EQ(text(v->getObject()->getClassName()), "Oh_Thing") << c.name;
        } else {
            EXPECT_EQ(text(v->getType()->getName()), "object") << c.name;
            EXPECT_TRUE(v->getType()->isArray()) << c.name;
            EXPECT_TRUE(v->getType()->isObject()) << c.name;
            EXPECT_FALSE(v->getType()->isAtomic()) << c.name;
            ASSERT_FALSE(v->getArray().IsNull()) << c.name;
            EXPECT_EQ(std::to_string(v->getArray()->entries()), kind.substr(8)) << c.name;
            for (WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*v->getArray()); it();)
                EXPECT_EQ(text(it.key()->getObject()->getClassName()), "Oh_Thing") << c.name;
        }
    }
}

TEST_F(SetPropertyOperationTest, NewValueIsTypedFromTheDeclaration)
{
    const std::string flags = "<VALUE.ARRAY>" + value("true") + value("FALSE") + "</VALUE.ARRAY>";
    const struct {
        const char* name;
        const char* property;
        std::string newValue;
        int status;
        const char* type;  // the handed-on value's type; "" for none
        const char* text;  // its text; the refusal's when refused
    } cases[] = {
        {"number text for uint32", "Count", value("33"), 0, "uint32", "33"},
        {"hexadecimal", "count", value("0x21"), 0, "uint32", "33"},
        {"not a number", "Count", value("abc"), 4, "",
         "Property 'Count' cannot take \"abc\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"out of range", "Count", value("4294967296"), 4, "",
         "Property 'Count' cannot take \"4294967296\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"negative", "Count", value("-1"), 4, "",
         "Property 'Count' cannot take \"-1\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"array of booleans", "Flags", flags, 0, "boolean", "\"true\",\"false\""},
        {"a boolean of 1", "Flags", "<VALUE.ARRAY>" + value("1") + "</VALUE.ARRAY>", 4, "",
         "Property 'Flags' cannot take \"1\" at index 0: it takes an array, each element TRUE or FALSE (boolean)."},
        {"scalar for an array", "Flags", value("true"), 4, "",
         "Property 'Flags' cannot take a single value: it takes an array, each element TRUE or FALSE (boolean)."},
        {"array for a scalar", "Count", "<VALUE.ARRAY>" + value("1") + "</VALUE.ARRAY>", 4, "",
         "Property 'Count' cannot take an array: it takes a whole number from 0 to 4294967295 (uint32)."},
        {"undeclared property goes on untyped", "Other", value("abc"), 0, "string", "abc"},
    };
    for (const auto& c : cases) {
        const LogMark log = mark();
        ParsedCall parsed("SetProperty",
                          target("Cxa_Typed", c.property) + param("NewValue", c.newValue));
        ASSERT_FALSE(parsed.call.IsNull()) << c.name;
        SetPropertyOperation op(&context(), parsed.call, ohtest::token());
        EXPECT_EQ(op.getErrorCode(), c.status) << c.name << "\n" << log.all();
        const WXNSmrPtr<IWexaValue> v = op.getPropertyValue();
        if (std::string(c.type).empty()) {
            EXPECT_TRUE(v.IsNull()) << c.name;
            // Logged, and the client is told the same.
            EXPECT_TRUE(log.has(std::string(kRead) + " " + c.text)) << c.name << "\n" << log.all();
            ASSERT_FALSE(op.getErrorContext().IsNull()) << c.name;
            EXPECT_EQ(c.text, text(op.getErrorContext()->getMessage())) << c.name;
            continue;
        }
        ASSERT_FALSE(v.IsNull()) << c.name;
        EXPECT_EQ(text(v->getType()->getName()), c.type) << c.name;
        EXPECT_EQ(text(v->getAsString()), c.text) << c.name;
    }
}

TEST_F(SetPropertyOperationTest, FaultsAndStatuses)
{
    struct Case {
        const char* name;
        std::string params;
        int failCode;
        std::string code;
        bool missingLine;
    } cases[] = {
        {"string instead of a path",
         param("InstanceName", value("Oh_Thing.Id=\"h\"")) + param("PropertyName", value("Name")),
         0, "4", true},
        {"empty PropertyName", target("Oh_Thing", ""), 0, "4", true},
        {"no PropertyName", param("InstanceName", instanceName("Oh_Thing", "h")), 0, "4", false},
        {"unsupported parameter", target("Oh_Thing", "Name") + param("LocalOnly", value("TRUE")),
         0, "4", false},
        {"no such property", target("Oh_Thing", "Name"), 12, "12", false},
        {"type mismatch", target("Oh_Thing", "Name"), 13, "13", false},
        {"handler error keeps its code", target("Oh_Thing", "Name"), 9, "9", false},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        failWith(w.alpha, c.failCode);
        const Reply r = run<SetPropertyOperation>("SetProperty", c.params);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.name << ": " << r.body;
        EXPECT_EQ(log.has(std::string(kRead) + " Missing InstanceName or PropertyName"),
                  c.missingLine)
            << c.name << "\n" << log.all();
        EXPECT_EQ(!ohtest::allCalls(w).empty(), c.failCode != 0) << c.name;
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }
}

}  // namespace
