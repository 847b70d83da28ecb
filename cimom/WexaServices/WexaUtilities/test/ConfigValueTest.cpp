// ConfigValue: the conversion table of the five kinds, the type names and
// the exact messages of refused conversions.
#include <gtest/gtest.h>

#include <string>

#include "ConfigValue.h"
#include "ConfigValueException.h"
#include "QumoXMLNode.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

WXNSmrPtr<qumo::xml::INode> makeNode(const char* name)
{
    return WXNSmrPtr<qumo::xml::INode>(new qumo::xml::QumoXMLNode(WXNString(name)));
}

template <class F>
std::string failureOf(F f)
{
    try {
        f();
    } catch (ConfigValueException& e) {
        EXPECT_EQ(str(e.errorString()), str(e.getMessage()));
        EXPECT_EQ("ConfigValue", str(e.getWhere()));
        EXPECT_EQ(0, e.getCode());
        return str(e.errorString());
    }
    return "<no exception>";
}

TEST(WxnConfigValue, KindsAndTypeNames)
{
    WXNSmrPtr<qumo::xml::INode> node = makeNode("n");
    struct Case {
        ConfigValue* value;
        ConfigValue::value_type kind;
        const char* type;
    } cases[] = {
        {new ConfigValue(uint32_t(7)), ConfigValue::UINT, "uint32"},
        {new ConfigValue(int32_t(-7)), ConfigValue::SINT, "sint32"},
        {new ConfigValue(WXNString("x")), ConfigValue::STRING, "string"},
        {new ConfigValue("c text"), ConfigValue::STRING, "string"},
        {new ConfigValue(true), ConfigValue::BOOL, "boolean"},
        {new ConfigValue(node), ConfigValue::XML_NODE, "xmlnode"},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<ConfigValue> holder(c.value);
        EXPECT_EQ(c.kind, holder->getValueType()) << c.type;
        EXPECT_EQ(c.type, str(holder->getType()));
    }
}

TEST(WxnConfigValue, AllowedConversions)
{
    ConfigValue maxU(uint32_t(4294967295u));
    EXPECT_EQ("4294967295", str(maxU.getAsString()));
    EXPECT_EQ(4294967295u, maxU.getAsUInt());
    EXPECT_EQ(-1, maxU.getAsSInt());

    ConfigValue minusOne(int32_t(-1));
    EXPECT_EQ("-1", str(minusOne.getAsString()));
    EXPECT_EQ(4294967295u, minusOne.getAsUInt());
    EXPECT_EQ(-1, minusOne.getAsSInt());

    ConfigValue minInt(int32_t(-2147483647 - 1));
    EXPECT_EQ("-2147483648", str(minInt.getAsString()));
    EXPECT_EQ(2147483648u, minInt.getAsUInt());

    EXPECT_EQ("0", str(ConfigValue(uint32_t(0)).getAsString()));
    EXPECT_EQ("true", str(ConfigValue(true).getAsString()));
    EXPECT_EQ("false", str(ConfigValue(false).getAsString()));
    EXPECT_TRUE(ConfigValue(true).getAsBool());
    EXPECT_FALSE(ConfigValue(false).getAsBool());
    EXPECT_EQ("42", str(ConfigValue(WXNString("42")).getAsString()));
    EXPECT_EQ("", str(ConfigValue(WXNString()).getAsString()));
}

TEST(WxnConfigValue, RefusedConversionsThrowWithExactMessages)
{
    WXNSmrPtr<qumo::xml::INode> node = makeNode("n");
    ConfigValue u(uint32_t(1));
    ConfigValue s(int32_t(1));
    ConfigValue text(WXNString("42"));
    ConfigValue yes(WXNString("true"));
    ConfigValue b(true);
    ConfigValue x(node);

    struct Case {
        const char* label;
        std::string got;
        const char* expected;
    } cases[] = {
        {"uint32 as bool", failureOf([&] { u.getAsBool(); }), "Cannot convert uint32to boolean"},
        {"sint32 as bool", failureOf([&] { s.getAsBool(); }), "Cannot convert sint32to boolean"},
        {"string as sint", failureOf([&] { text.getAsSInt(); }), "Cannot convert stringto integer"},
        {"string as uint", failureOf([&] { text.getAsUInt(); }),
         "Cannot convert stringto unsigned int"},
        {"string true as bool", failureOf([&] { yes.getAsBool(); }),
         "Cannot convert stringto boolean"},
        {"bool as uint", failureOf([&] { b.getAsUInt(); }), "Cannot convert booleanto unsigned int"},
        {"bool as sint", failureOf([&] { b.getAsSInt(); }), "Cannot convert booleanto integer"},
        {"xmlnode as string", failureOf([&] { x.getAsString(); }),
         "Cannot convert xmlnode to string"},
        {"xmlnode as uint", failureOf([&] { x.getAsUInt(); }),
         "Cannot convert xmlnodeto unsigned int"},
        {"xmlnode as sint", failureOf([&] { x.getAsSInt(); }), "Cannot convert xmlnodeto integer"},
        {"xmlnode as bool", failureOf([&] { x.getAsBool(); }), "Cannot convert xmlnodeto boolean"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.label;

    // Only the message of a failed node conversion is open.
    EXPECT_THROW(u.getAsXMLNode(), ConfigValueException);
    EXPECT_THROW(s.getAsXMLNode(), ConfigValueException);
    EXPECT_THROW(text.getAsXMLNode(), ConfigValueException);
    EXPECT_THROW(b.getAsXMLNode(), ConfigValueException);
}

TEST(WxnConfigValue, NodeIsSharedNotCopied)
{
    WXNSmrPtr<qumo::xml::INode> node = makeNode("Ports");
    WXNSmrPtr<ConfigValue> value(new ConfigValue(node));
    WXNSmrPtr<qumo::xml::INode> first = value->getAsXMLNode();
    WXNSmrPtr<qumo::xml::INode> second = value->getAsXMLNode();
    EXPECT_EQ(node.Get(), first.Get());

    WXNSmrPtr<qumo::xml::INode> child = makeNode("Port");
    first->addChild(child);
    first->setValue(WXNString("changed"));
    EXPECT_EQ(1u, second->numberOfChildren());
    EXPECT_EQ("changed", str(second->getValue()));

    // The node outlives the value that handed it out.
    value = WXNSmrPtr<ConfigValue>();
    node = WXNSmrPtr<qumo::xml::INode>();
    EXPECT_EQ("Ports", str(second->getName()));
}

TEST(WxnConfigValue, ExceptionCopiesKeepTheMessage)
{
    ConfigValueException e(WXNString("Cannot convert x"));
    ConfigValueException copy(e);
    EXPECT_EQ("Cannot convert x", str(copy.errorString()));
    EXPECT_EQ("UnKnown", str(copy.getType()));
    EXPECT_EQ("CIMOM", str(copy.getWho()));
    try {
        throw copy;
    } catch (WexaBaseException& base) {
        EXPECT_EQ("Cannot convert x", str(base.getMessage()));
    }
}

} // namespace
