// Responses read from CIM-XML: method responses, return values, errors,
// output parameters, export responses and the client-side exceptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWXNCIMException.h"
#include "CWXNCIMFailoverException.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "WXNCIMMessageTestSupport.h"
#include "WXNCIMParamValue.h"

using namespace wxnmsgtest;

namespace {

class WxnCIMResponseReader : public LoggedTest
{
protected:
    WXNSmrPtr<WXNCIMMethodResponse> response(const std::string& inner, bool wellFormed = true)
    {
        message = read(doc("<SIMPLERSP>" + inner + "</SIMPLERSP>"));
        EXPECT_EQ(message->isWellFormed(), wellFormed) << inner;
        if (message->getSimpleRsp().IsNull())
            return WXNSmrPtr<WXNCIMMethodResponse>();
        return message->getSimpleRsp()->getMethodResponse();
    }

    WXNSmrPtr<WXNCIMMessage> message;
};

const std::string kNamed =
    "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"CIM_Foo\"><KEYBINDING NAME=\"Id\"><KEYVALUE>1</KEYVALUE>"
    "</KEYBINDING></INSTANCENAME><INSTANCE CLASSNAME=\"CIM_Foo\"><PROPERTY NAME=\"Id\" TYPE=\"string\">"
    "<VALUE>1</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE>"
    "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"CIM_Bar\"><KEYBINDING NAME=\"Id\"><KEYVALUE>2</KEYVALUE>"
    "</KEYBINDING></INSTANCENAME><INSTANCE CLASSNAME=\"CIM_Bar\"><PROPERTY NAME=\"Id\" TYPE=\"string\">"
    "<VALUE>2</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE>";

TEST_F(WxnCIMResponseReader, ErrorCodeAndDescription)
{
    WXNSmrPtr<WXNCIMMethodResponse> r =
        response("<IMETHODRESPONSE NAME=\"GetInstance\"><ERROR CODE=\"6\" DESCRIPTION=\"Not &amp; found\">"
                 "<INSTANCE CLASSNAME=\"CIM_Error\"/></ERROR></IMETHODRESPONSE>");
    ASSERT_FALSE(r.IsNull());
    EXPECT_TRUE(r->isIntrinsic());
    EXPECT_EQ(str(r->getMethodName()), "GetInstance");
    ASSERT_FALSE(r->getError().IsNull());
    EXPECT_EQ(r->getError()->getCode(), 6);
    EXPECT_EQ(str(r->getError()->getDescription()), "Not & found");
    EXPECT_TRUE(r->getReturnValue().IsNull());
    EXPECT_TRUE(r->getOutParameters().IsNull());
}

TEST_F(WxnCIMResponseReader, ErrorCodeIsReadLikeAtoi)
{
    struct Case {
        const char* attribute;
        int code;
    } const cases[] = {{"", 0},           {"CODE=\"12abc\"", 12}, {"CODE=\"abc\"", 0}, {"CODE=\" 7\"", 7},
                       {"CODE=\"-3\"", -3}, {"CODE=\"+4\"", 4},    {"CODE=\"\"", 0},    {"code=\"5\"", 5},
                       {"CODE=\"99999999999999\"", 2147483647}};
    for (const Case& c : cases) {
        WXNSmrPtr<WXNCIMMethodResponse> r =
            response(std::string("<METHODRESPONSE NAME=\"M\"><ERROR ") + c.attribute + "/></METHODRESPONSE>");
        ASSERT_FALSE(r.IsNull()) << c.attribute;
        ASSERT_FALSE(r->getError().IsNull()) << c.attribute;
        EXPECT_EQ(r->getError()->getCode(), c.code) << c.attribute;
        EXPECT_EQ(str(r->getError()->getDescription()), "") << c.attribute;
    }
}

TEST_F(WxnCIMResponseReader, TruncatedInsideErrorLeavesMinusOne)
{
    message = read("<CIM><MESSAGE><SIMPLERSP><IMETHODRESPONSE NAME=\"X\"><ERROR CODE=\"4\"><INSTANCE>");
    EXPECT_FALSE(message->isWellFormed());
    ASSERT_FALSE(message->getSimpleRsp().IsNull());
    WXNSmrPtr<WXNCIMMethodResponse> r = message->getSimpleRsp()->getMethodResponse();
    ASSERT_FALSE(r.IsNull());
    ASSERT_FALSE(r->getError().IsNull());
    EXPECT_EQ(r->getError()->getCode(), -1);
}

TEST_F(WxnCIMResponseReader, ExtrinsicReturnValueAndOutputParameters)
{
    WXNSmrPtr<WXNCIMMethodResponse> r =
        response("<METHODRESPONSE NAME=\"Run\"><RETURNVALUE PARAMTYPE=\"uint32\"><VALUE TYPE=\"uint32\">4096</VALUE>"
                 "</RETURNVALUE><PARAMVALUE NAME=\"P\" TYPE=\"string\"><VALUE>p</VALUE></PARAMVALUE>"
                 "<PARAMVALUE NAME=\"Q\"><VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"CIM_Job\">"
                 "<KEYBINDING NAME=\"Id\"><KEYVALUE>9</KEYVALUE></KEYBINDING></INSTANCENAME></VALUE.REFERENCE>"
                 "</PARAMVALUE></METHODRESPONSE>");
    ASSERT_FALSE(r.IsNull());
    EXPECT_FALSE(r->isIntrinsic());
    ASSERT_FALSE(r->getReturnValue().IsNull());
    WXNSmrPtr<IWexaValue> v = r->getReturnValue()->getValue();
    ASSERT_FALSE(v.IsNull());
    EXPECT_EQ(str(v->getAsString()), "4096");
    ASSERT_FALSE(v->getType().IsNull());
    EXPECT_EQ(str(v->getType()->getName()), "uint32") << "the type comes from the VALUE element";
    WXNCIMMethodResponse::OutParameterListPtr out = r->getOutParameters();
    ASSERT_FALSE(out.IsNull());
    ASSERT_EQ(out->entries(), 2u);
    EXPECT_EQ(str(out->at(0)->getName()), "Q");
    EXPECT_EQ(str(out->at(1)->getName()), "P");
    EXPECT_EQ(str(out->at(1)->getValue()->getAsString()), "p");
    ASSERT_FALSE(out->at(0)->getValue().IsNull());
    ASSERT_FALSE(out->at(0)->getValue()->getReference().IsNull());
    EXPECT_EQ(str(out->at(0)->getValue()->getReference()->getClassname()), "CIM_Job");
}

TEST_F(WxnCIMResponseReader, EmbeddedInstancesOfOutputParametersAreObjects)
{
    // The form this system's adapter writes: PARAMTYPE string, EmbeddedObject
    // instance, the INSTANCE escaped as the VALUE's text.
    const std::string inst =
        "&lt;INSTANCE CLASSNAME=&quot;CIM_Foo&quot;&gt;&lt;PROPERTY NAME=&quot;Id&quot; "
        "TYPE=&quot;string&quot;&gt;&lt;VALUE&gt;a&amp;amp;b&lt;/VALUE&gt;&lt;/PROPERTY&gt;"
        "&lt;/INSTANCE&gt;";
    const std::string cls = "&lt;CLASS NAME=&quot;CIM_Foo&quot;/&gt;";
    struct Case {
        const char* name;
        std::string parameter;
        int objects;       // entries read as instances; -1: a single instance
        std::string text;  // otherwise: the text kept
    } const cases[] = {
        {"instance", "<PARAMVALUE NAME=\"R\" PARAMTYPE=\"string\" EmbeddedObject=\"instance\"><VALUE>" + inst +
                         "</VALUE></PARAMVALUE>", -1, ""},
        {"object, TYPE string, lower-case attribute",
         "<PARAMVALUE NAME=\"R\" TYPE=\"string\" embeddedobject=\"object\"><VALUE>" + inst +
             "</VALUE></PARAMVALUE>", -1, ""},
        {"array", "<PARAMVALUE NAME=\"R\" PARAMTYPE=\"string\" EmbeddedObject=\"instance\"><VALUE.ARRAY><VALUE>" +
                      inst + "</VALUE><VALUE>" + inst + "</VALUE></VALUE.ARRAY></PARAMVALUE>", 2, ""},
        {"unmarked text stays text",
         "<PARAMVALUE NAME=\"R\" PARAMTYPE=\"string\"><VALUE>" + inst + "</VALUE></PARAMVALUE>", 0,
         "<INSTANCE CLASSNAME=\"CIM_Foo\"><PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>a&amp;b</VALUE>"
         "</PROPERTY></INSTANCE>"},
        {"an embedded class stays text and the answer is read",
         "<PARAMVALUE NAME=\"R\" PARAMTYPE=\"string\" EmbeddedObject=\"object\"><VALUE>" + cls +
             "</VALUE></PARAMVALUE>", 0, "<CLASS NAME=\"CIM_Foo\"/>"},
        {"an array holding a class stays text",
         "<PARAMVALUE NAME=\"R\" PARAMTYPE=\"string\" EmbeddedObject=\"object\"><VALUE.ARRAY><VALUE>" + inst +
             "</VALUE><VALUE>" + cls + "</VALUE></VALUE.ARRAY></PARAMVALUE>", 0, ""},
        {"a number is no embedded object",
         "<PARAMVALUE NAME=\"R\" TYPE=\"uint32\" EmbeddedObject=\"instance\"><VALUE>7</VALUE></PARAMVALUE>", 0,
         "7"},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<WXNCIMMethodResponse> r = response("<METHODRESPONSE NAME=\"Get\">" + c.parameter +
                                                     "</METHODRESPONSE>");
        ASSERT_FALSE(r.IsNull()) << c.name;
        ASSERT_FALSE(r->getOutParameters().IsNull()) << c.name;
        ASSERT_EQ(r->getOutParameters()->entries(), 1u) << c.name;
        WXNSmrPtr<IWexaValue> v = r->getOutParameters()->at(0)->getValue();
        ASSERT_FALSE(v.IsNull()) << c.name;
        ASSERT_FALSE(v->getType().IsNull()) << c.name;
        EXPECT_EQ(v->getType()->isObject(), c.objects != 0) << c.name;
        if (c.objects == 0) {
            if (!v->getType()->isArray()) {
                EXPECT_EQ(str(v->getAsString()), c.text) << c.name;
            }
            continue;
        }
        std::vector<WXNSmrPtr<IWexaValue> > entries;
        if (c.objects < 0) {
            entries.push_back(v);
        } else {
            EXPECT_TRUE(v->getType()->isArray()) << c.name;
            ASSERT_EQ(v->getArray()->entries(), static_cast<uint64_t>(c.objects)) << c.name;
            for (uint64_t i = 0; i < v->getArray()->entries(); ++i)
                entries.push_back(v->getArray()->at(i));
        }
        for (const WXNSmrPtr<IWexaValue>& e : entries) {
            EXPECT_TRUE(e->getType()->isObject()) << c.name;
            WXNSmrPtr<IWexaObject> o = e->getObject();
            ASSERT_FALSE(o.IsNull()) << c.name;
            EXPECT_EQ(str(o->getClassName()), "CIM_Foo") << c.name;
            ASSERT_FALSE(o->getPropertyByName("Id", true).IsNull()) << c.name;
            EXPECT_EQ(str(o->getPropertyByName("Id", true)->getValue()->getAsString()), "a&b") << c.name;
        }
    }

    // No text: an embedded object without data, as a request's VALUE gives it.
    WXNSmrPtr<WXNCIMMethodResponse> empty = response(
        "<METHODRESPONSE NAME=\"Get\"><PARAMVALUE NAME=\"R\" PARAMTYPE=\"string\" EmbeddedObject=\"instance\">"
        "<VALUE></VALUE></PARAMVALUE></METHODRESPONSE>");
    ASSERT_FALSE(empty.IsNull());
    ASSERT_FALSE(empty->getOutParameters().IsNull());
    WXNSmrPtr<IWexaValue> none = empty->getOutParameters()->at(0)->getValue();
    ASSERT_FALSE(none.IsNull());
    EXPECT_FALSE(none->isAssigned());
    EXPECT_TRUE(none->getType().IsNull());
}

TEST_F(WxnCIMResponseReader, NamedInstancesBecomeTheValueOnlyForExtrinsicResponses)
{
    WXNSmrPtr<WXNCIMMethodResponse> ext =
        response("<METHODRESPONSE NAME=\"M\"><RETURNVALUE>" + kNamed + "</RETURNVALUE></METHODRESPONSE>");
    ASSERT_FALSE(ext.IsNull());
    WXNSmrPtr<WXNCIMReturnValue> rv = ext->getReturnValue();
    ASSERT_FALSE(rv.IsNull());
    ASSERT_FALSE(rv->getNamedInstanceList().IsNull());
    ASSERT_EQ(rv->getNamedInstanceList()->entries(), 2u);
    EXPECT_EQ(str(rv->getNamedInstanceList()->at(1)->getClassName()), "CIM_Bar");
    ASSERT_FALSE(rv->getValue().IsNull());
    WXNSmrPtr<IWexaObject> first = rv->getValue()->getObject();
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(static_cast<void*>(first.Get()),
              static_cast<void*>(static_cast<IWexaObject*>(rv->getNamedInstanceList()->first().Get())))
        << "the value holds the first named instance itself";
    EXPECT_EQ(str(first->getClassName()), "CIM_Foo");

    WXNSmrPtr<WXNCIMMethodResponse> intr = response(
        "<IMETHODRESPONSE NAME=\"EnumerateInstances\"><IRETURNVALUE>" + kNamed + "</IRETURNVALUE></IMETHODRESPONSE>");
    ASSERT_FALSE(intr.IsNull());
    ASSERT_FALSE(intr->getReturnValue().IsNull());
    EXPECT_TRUE(intr->getReturnValue()->getValue().IsNull());
    ASSERT_FALSE(intr->getReturnValue()->getNamedInstanceList().IsNull());
    EXPECT_EQ(intr->getReturnValue()->getNamedInstanceList()->entries(), 2u);
}

TEST_F(WxnCIMResponseReader, ExtrinsicNamedInstanceWithoutNameIsMalformed)
{
    // A class path in place of the instance name: nothing to type the value by.
    response("<METHODRESPONSE NAME=\"M\"><RETURNVALUE><VALUE.OBJECTWITHPATH><CLASSPATH>"
             "<NAMESPACEPATH><HOST>h</HOST><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
             "</LOCALNAMESPACEPATH></NAMESPACEPATH><CLASSNAME NAME=\"CIM_Foo\"/></CLASSPATH>"
             "<CLASS NAME=\"CIM_Foo\"/></VALUE.OBJECTWITHPATH></RETURNVALUE></METHODRESPONSE>",
             false);
    EXPECT_FALSE(message.IsNull());
}

TEST_F(WxnCIMResponseReader, UnreadChildrenLeaveTheReturnValueEmpty)
{
    WXNSmrPtr<WXNCIMMethodResponse> r = response(
        "<IMETHODRESPONSE NAME=\"EnumerateInstanceNames\"><IRETURNVALUE>"
        "<INSTANCENAME CLASSNAME=\"A\"><KEYBINDING NAME=\"K\"><KEYVALUE>1</KEYVALUE></KEYBINDING></INSTANCENAME>"
        "<INSTANCENAME CLASSNAME=\"B\"/><CLASSNAME NAME=\"C\"/></IRETURNVALUE></IMETHODRESPONSE>");
    ASSERT_FALSE(r.IsNull());
    ASSERT_FALSE(r->getReturnValue().IsNull());
    EXPECT_TRUE(r->getReturnValue()->getValue().IsNull());
    EXPECT_TRUE(r->getReturnValue()->getInstance().IsNull());
    EXPECT_TRUE(r->getReturnValue()->getNamedInstanceList().IsNull());
}

TEST_F(WxnCIMResponseReader, InstanceAndArrayReturnValues)
{
    WXNSmrPtr<WXNCIMMethodResponse> r = response(
        "<IMETHODRESPONSE NAME=\"GetInstance\"><IRETURNVALUE><INSTANCE CLASSNAME=\"CIM_Foo\">"
        "<PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>Fritz</VALUE></PROPERTY></INSTANCE></IRETURNVALUE>"
        "</IMETHODRESPONSE>");
    ASSERT_FALSE(r.IsNull());
    ASSERT_FALSE(r->getReturnValue().IsNull());
    WXNSmrPtr<WXNCIMInstance> instance = r->getReturnValue()->getInstance();
    ASSERT_FALSE(instance.IsNull());
    EXPECT_EQ(str(instance->getClassName()), "CIM_Foo");
    EXPECT_EQ(instance->getNumberOfProperties(), 1u);
    EXPECT_TRUE(r->getReturnValue()->getValue().IsNull());

    WXNSmrPtr<WXNCIMMethodResponse> a = response(
        "<METHODRESPONSE NAME=\"List\"><RETURNVALUE PARAMTYPE=\"string\"><VALUE.ARRAY><VALUE>x</VALUE><VALUE>y</VALUE>"
        "</VALUE.ARRAY></RETURNVALUE></METHODRESPONSE>");
    ASSERT_FALSE(a.IsNull());
    ASSERT_FALSE(a->getReturnValue()->getValue().IsNull());
    ASSERT_FALSE(a->getReturnValue()->getValue()->getArray().IsNull());
    EXPECT_EQ(a->getReturnValue()->getValue()->getArray()->entries(), 2u);
}

TEST_F(WxnCIMResponseReader, ExportResponseIsAlwaysIntrinsic)
{
    message = read(doc("<SIMPLEEXPRSP><EXPMETHODRESPONSE NAME=\"ExportIndication\"><RETURNVALUE>" + kNamed +
                       "</RETURNVALUE><PARAMVALUE NAME=\"Out\"><VALUE>1</VALUE></PARAMVALUE>"
                       "</EXPMETHODRESPONSE></SIMPLEEXPRSP>"));
    ASSERT_TRUE(message->isWellFormed());
    ASSERT_FALSE(message->getSimpleExpRsp().IsNull());
    WXNSmrPtr<WXNCIMExpMethodResponse> r = message->getSimpleExpRsp()->getMethodResponse();
    ASSERT_FALSE(r.IsNull());
    ASSERT_FALSE(r->getReturnValue().IsNull());
    EXPECT_TRUE(r->getReturnValue()->getValue().IsNull()) << "no value is derived from named instances";
    EXPECT_EQ(r->getReturnValue()->getNamedInstanceList()->entries(), 2u);
    EXPECT_TRUE(r->getOutParameters().IsNull());
    EXPECT_TRUE(r->getError().IsNull());

    message = read(doc("<SIMPLEEXPRSP><EXPMETHODRESPONSE NAME=\"ExportIndication\"><ERROR CODE=\"1\" "
                       "DESCRIPTION=\"nope\"/></EXPMETHODRESPONSE></SIMPLEEXPRSP>"));
    ASSERT_TRUE(message->isWellFormed());
    WXNSmrPtr<WXNCIMError> e = message->getSimpleExpRsp()->getMethodResponse()->getError();
    ASSERT_FALSE(e.IsNull());
    EXPECT_EQ(e->getCode(), 1);
    EXPECT_EQ(str(e->getDescription()), "nope");
}

TEST_F(WxnCIMResponseReader, EmptyResponseHasNoMethodResponse)
{
    message = read(doc("<SIMPLERSP></SIMPLERSP>"));
    ASSERT_TRUE(message->isWellFormed());
    ASSERT_FALSE(message->getSimpleRsp().IsNull());
    EXPECT_TRUE(message->getSimpleRsp()->getMethodResponse().IsNull());
    message = read(doc("<SIMPLEEXPRSP/>"));
    ASSERT_TRUE(message->isWellFormed());
    EXPECT_TRUE(message->getSimpleExpRsp()->getMethodResponse().IsNull());
}

TEST_F(WxnCIMResponseReader, LaterReturnValueOrErrorReplacesTheEarlier)
{
    WXNSmrPtr<WXNCIMMethodResponse> r =
        response("<METHODRESPONSE NAME=\"M\"><RETURNVALUE><VALUE>1</VALUE></RETURNVALUE><ERROR CODE=\"1\"/>"
                 "<RETURNVALUE><VALUE>2</VALUE></RETURNVALUE><ERROR CODE=\"2\"/>text</METHODRESPONSE>");
    ASSERT_FALSE(r.IsNull());
    EXPECT_EQ(str(r->getReturnValue()->getValue()->getAsString()), "2");
    EXPECT_EQ(r->getError()->getCode(), 2);
}

TEST(WxnCIMException, CarriesKindMessageAndCode)
{
    CWXNCIMException e("Not found", 6);
    EXPECT_EQ(str(e.getType()), "CIM");
    EXPECT_EQ(str(e.getMessage()), "Not found");
    EXPECT_EQ(e.getCode(), 6);
    EXPECT_EQ(str(e.getWhere()), "CIMOM");
    EXPECT_EQ(str(e.getWho()), "CIMOM");
    CWXNCIMException copy(e);
    EXPECT_EQ(str(copy.getType()), "CIM");
    EXPECT_EQ(str(copy.getMessage()), "Not found");
    EXPECT_EQ(copy.getCode(), 6);
    try {
        throw CWXNCIMException("x", 1);
    } catch (const WexaBaseException& caught) {
        EXPECT_EQ(caught.getCode(), 1);
    }
}

TEST(WxnCIMFailoverException, PeerInformation)
{
    CWXNCIMFailoverException two("provider asked", 1);
    EXPECT_EQ(str(two.getType()), "CIM");
    EXPECT_EQ(str(two.getMessage()), "provider asked");
    EXPECT_EQ(two.getCode(), 1);
    EXPECT_FALSE(two.isPeerInfoValid());
    EXPECT_EQ(str(two.getPeerType()), "CIM");
    EXPECT_EQ(str(two.getPeerWhere()), "CIMOM");
    EXPECT_EQ(str(two.getPeerWho()), "CIMOM");
    EXPECT_EQ(str(two.getPeerMessage()), "provider asked");
    EXPECT_EQ(two.getPeerCode(), 1);

    CWXNCIMFailoverException four("provider asked", 1, "peer down", 11);
    EXPECT_TRUE(four.isPeerInfoValid());
    EXPECT_EQ(str(four.getPeerMessage()), "peer down");
    EXPECT_EQ(four.getPeerCode(), 11);
    EXPECT_EQ(str(four.getMessage()), "provider asked");

    CWXNCIMFailoverException copy(four);
    EXPECT_TRUE(copy.isPeerInfoValid());
    EXPECT_EQ(str(copy.getPeerMessage()), "peer down");
    EXPECT_EQ(copy.getPeerCode(), 11);
    EXPECT_EQ(str(copy.getMessage()), "provider asked");
    EXPECT_EQ(copy.getCode(), 1);
    copy = two;
    EXPECT_FALSE(copy.isPeerInfoValid());
    EXPECT_EQ(copy.getPeerCode(), 1);
}

}  // namespace
