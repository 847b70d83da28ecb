// Parameter values of method calls and method responses read from CIM-XML.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaNameSpacePath.h"
#include "WXNCIMForward.h"
#include "WXNCIMMessage.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMMethodResponse.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMParamValueConsole.h"
#include "WXNCIMSimpleRq.h"
#include "WXNCIMSimpleRsp.h"
#include "WXNCIMValue.h"

namespace {

std::string str(const WXNString& s) { return s.isNull() ? std::string() : std::string(s.data(), s.length()); }

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">";
const char* const kTail = "</MESSAGE></CIM>";

// One parsed request; the call of its SIMPLEREQ.
struct Call {
    explicit Call(const std::string& callElement, bool compatibility = false)
        : in(std::string(kHead) + "<SIMPLEREQ>" + callElement + "</SIMPLEREQ>" + kTail),
          message(in, compatibility, false)
    {
        EXPECT_TRUE(message.isWellFormed());
        if (!message.getSimpleRq().IsNull())
            call = message.getSimpleRq()->getMethodCall();
    }
    WXNSmrPtr<WXNCIMParamValue> param(const char* name) const
    {
        if (call.IsNull()) {
            ADD_FAILURE() << "no method call";
            return WXNSmrPtr<WXNCIMParamValue>();
        }
        return call->getParameterByName(name);
    }

    std::istringstream in;
    WXNCIMMessage message;
    WXNSmrPtr<WXNCIMMethodCall> call;
};

std::string intrinsic(const std::string& params)
{
    return "<IMETHODCALL NAME=\"GetInstance\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
           "<NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH>" +
           params + "</IMETHODCALL>";
}

std::string extrinsic(const std::string& params)
{
    return "<METHODCALL NAME=\"Reset\"><LOCALCLASSPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
           "</LOCALNAMESPACEPATH><CLASSNAME NAME=\"CIM_Dev\"/></LOCALCLASSPATH>" +
           params + "</METHODCALL>";
}

}  // namespace

TEST(WxnCimParamValue, ClassNameIsTextButObjectNameIsAReference)
{
    Call call(intrinsic("<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"CIM_Foo\"/></IPARAMVALUE>"
                        "<IPARAMVALUE NAME=\"ObjectName\"><CLASSNAME NAME=\"CIM_Foo\"/></IPARAMVALUE>"));
    WXNSmrPtr<WXNCIMParamValue> className = call.param("classname");
    ASSERT_FALSE(className.IsNull());
    EXPECT_TRUE(className->isIntrinsic());
    EXPECT_EQ("string", str(className->getType()->getName()));
    EXPECT_EQ("CIM_Foo", str(className->getValue()->getAsString()));
    EXPECT_EQ("CIM_Foo", str(className->getInternalTypeName()));

    WXNSmrPtr<WXNCIMParamValue> objectName = call.param("ObjectName");
    ASSERT_FALSE(objectName.IsNull());
    ASSERT_TRUE(objectName->getType()->isReference());
    WXNSmrPtr<IWexaInstanceName> target = objectName->getValue()->getReference();
    ASSERT_FALSE(target.IsNull());
    EXPECT_EQ("CIM_Foo", str(target->getClassname()));
    EXPECT_EQ(0u, target->getNumberOfKeyProperties());
}

TEST(WxnCimParamValue, TextIsConvertedByTheTypeName)
{
    struct Case {
        const char* type;  // null: no TYPE attribute
        const char* text;
        const char* expectType;
        const char* expectText;  // null: a CIM NULL that keeps the refused text
        bool unknown;
    } cases[] = {
        {"uint16", "7", "uint16", "7", false},
        {"uint8", "300", "uint8", nullptr, false},
        {"uint32", " 4294967295 ", "uint32", "4294967295", false},
        {"uint32", "12x", "uint32", nullptr, false},
        {"uint32", "-1", "uint32", nullptr, false},
        {"sint8", "-3", "sint8", "-3", false},
        {"sint16", "40000", "sint16", nullptr, false},
        {"SINT32", "2147483648", "sint32", nullptr, false},
        {"sint64", "-9000000000", "sint64", "-9000000000", false},
        {"uint64", "18446744073709551615", "uint64", "18446744073709551615", false},
        {"uint64", "-1", "uint64", nullptr, false},
        {"real32", "1.5", "real32", "1.500000E+00", false},
        {"real64", "abc", "real64", nullptr, false},
        {"boolean", "TRUE", "boolean", "true", false},
        {"boolean", "no", "boolean", nullptr, false},
        {"datetime", "20240101000000.000000+000", "datetime", "20240101000000.000000+000", false},
        {"datetime", "tomorrow", "datetime", nullptr, false},
        {"string", "plain", "string", "plain", false},
        {"STRING", "plain", "string", "plain", false},
        {nullptr, "plain", "string", "plain", false},
        {"string", "a &amp; b", "string", "a & b", false},
        {"numeric", "7", "string", "7", true},
    };
    for (const Case& c : cases) {
        std::string type = c.type ? std::string(" TYPE=\"") + c.type + "\"" : std::string();
        SCOPED_TRACE(type + " '" + c.text + "'");
        // A parameter after the rejected one is read all the same.
        Call call(intrinsic("<IPARAMVALUE NAME=\"P\"" + type + ">" + c.text + "</IPARAMVALUE>"
                            "<IPARAMVALUE NAME=\"Next\" TYPE=\"uint32\">1</IPARAMVALUE>"));
        WXNSmrPtr<WXNCIMParamValue> p = call.param("P");
        ASSERT_FALSE(p.IsNull());
        ASSERT_FALSE(call.param("Next").IsNull());
        EXPECT_EQ(1u, call.param("Next")->getValue()->getAsUInt());
        EXPECT_EQ(c.unknown, p->isUnknownType());
        ASSERT_FALSE(p->getValue().IsNull());
        EXPECT_EQ(c.expectType, str(p->getType()->getName()));
        const WXNCIMValue* refused = dynamic_cast<const WXNCIMValue*>(p->getValue().Get());
        if (c.expectText == nullptr) {
            EXPECT_FALSE(p->getValue()->isAssigned());
            ASSERT_NE(nullptr, refused);
            EXPECT_TRUE(refused->wasRefused());
            EXPECT_EQ(std::string(c.text), str(refused->getRefusedText()));
            continue;
        }
        EXPECT_TRUE(p->getValue()->isAssigned());
        EXPECT_EQ(c.expectText, str(p->getValue()->getAsString()));
    }
    Call real(intrinsic("<IPARAMVALUE NAME=\"R\" TYPE=\"real32\">1.5</IPARAMVALUE>"));
    EXPECT_FLOAT_EQ(1.5f, real.param("R")->getValue()->getAsFloat());
}

TEST(WxnCimParamValue, KeyValueTypeDecidesTheConversion)
{
    Call call(intrinsic("<IPARAMVALUE NAME=\"N\"><KEYVALUE VALUETYPE=\"numeric\">42</KEYVALUE></IPARAMVALUE>"
                        "<IPARAMVALUE NAME=\"S\"><KEYVALUE VALUETYPE=\"string\">42</KEYVALUE></IPARAMVALUE>"
                        "<IPARAMVALUE NAME=\"T\" TYPE=\"uint32\"><KEYVALUE>42</KEYVALUE></IPARAMVALUE>"));
    WXNSmrPtr<WXNCIMParamValue> numeric = call.param("N");
    ASSERT_FALSE(numeric->getValue().IsNull());
    EXPECT_EQ("string", str(numeric->getType()->getName()));
    EXPECT_EQ("42", str(numeric->getValue()->getAsString()));
    EXPECT_TRUE(numeric->isUnknownType());
    EXPECT_EQ("numeric", str(numeric->getInternalTypeName()));
    EXPECT_FALSE(call.param("S")->isUnknownType());
    // Without VALUETYPE the parameter's own type stays.
    EXPECT_EQ("uint32", str(call.param("T")->getType()->getName()));
}

TEST(WxnCimParamValue, ValueChildIsTheValueReader)
{
    Call call(intrinsic("<IPARAMVALUE NAME=\"Small\" TYPE=\"uint8\"><VALUE>200</VALUE></IPARAMVALUE>"
                        "<IPARAMVALUE NAME=\"Odd\" TYPE=\"char16\"><VALUE>x</VALUE></IPARAMVALUE>"
                        "<IPARAMVALUE NAME=\"Flag\"><VALUE>TRUE</VALUE></IPARAMVALUE>"));
    WXNSmrPtr<WXNCIMParamValue> small = call.param("Small");
    EXPECT_EQ("uint8", str(small->getType()->getName()));
    EXPECT_EQ(200, small->getValue()->getAsUInt8());
    EXPECT_FALSE(small->isUnknownType());
    // A char16 is one character, held as text.
    EXPECT_FALSE(call.param("Odd")->isUnknownType());
    EXPECT_EQ("x", str(call.param("Odd")->getValue()->getAsString()));
    EXPECT_EQ("TRUE", str(call.param("Flag")->getValue()->getAsString()));
}

TEST(WxnCimParamValue, UnknownChildrenAreSkippedWithTheirContent)
{
    Call call(extrinsic("<PARAMVALUE NAME=\"P\" PARAMTYPE=\"string\">"
                        "<FOO><VALUE>inner</VALUE><BAR><VALUE.ARRAY><VALUE>x</VALUE></VALUE.ARRAY></BAR>text</FOO>"
                        "<VALUE.NULL/>"
                        "<VALUE>outer</VALUE>"
                        "</PARAMVALUE>"
                        "<PARAMVALUE NAME=\"Q\"><FOO><PARAMVALUE NAME=\"Hidden\"/></FOO></PARAMVALUE>"));
    WXNSmrPtr<WXNCIMParamValue> p = call.param("P");
    ASSERT_FALSE(p.IsNull());
    EXPECT_FALSE(p->isIntrinsic());
    EXPECT_EQ("outer", str(p->getValue()->getAsString()));
    ASSERT_FALSE(call.param("Q").IsNull());
    EXPECT_TRUE(call.param("Q")->getValue().IsNull());
    EXPECT_TRUE(call.param("Hidden").IsNull());
    EXPECT_EQ("CIM_Dev", str(call.param("ObjectName")->getValue()->getReference()->getClassname()));
}

TEST(WxnCimParamValue, ArraysTakeTheirTypeFromTheArrayElement)
{
    Call call(extrinsic(
        "<PARAMVALUE NAME=\"Refs\"><VALUE.REFARRAY><VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"A\"/>"
        "</VALUE.REFERENCE></VALUE.REFARRAY></PARAMVALUE>"
        "<PARAMVALUE NAME=\"Nums\" PARAMTYPE=\"string\"><VALUE.ARRAY PARAMTYPE=\"uint8\" TYPE=\"sint8\">"
        "<VALUE>1</VALUE><VALUE>2</VALUE></VALUE.ARRAY></PARAMVALUE>"
        "<PARAMVALUE NAME=\"Typed\"><VALUE.ARRAY TYPE=\"sint8\"><VALUE>-1</VALUE></VALUE.ARRAY></PARAMVALUE>"
        "<PARAMVALUE NAME=\"Old\"><VALUE.ARRAY NAME=\"Renamed\" TYPE=\"string\"/></PARAMVALUE>"));
    WXNSmrPtr<WXNCIMParamValue> refs = call.param("Refs");
    ASSERT_FALSE(refs.IsNull());
    EXPECT_EQ("reference", str(refs->getInternalTypeName()));
    EXPECT_TRUE(refs->getType()->isArray());
    EXPECT_EQ(1u, refs->getValue()->getArray()->entries());

    WXNSmrPtr<WXNCIMParamValue> nums = call.param("Nums");
    EXPECT_EQ("uint8", str(nums->getInternalTypeName()));
    ASSERT_EQ(2u, nums->getValue()->getArray()->entries());
    EXPECT_EQ(2, nums->getValue()->getArray()->at(1)->getAsUInt8());

    EXPECT_EQ("sint8", str(call.param("Typed")->getInternalTypeName()));
    // The array's NAME renames the parameter.
    EXPECT_TRUE(call.param("Old").IsNull());
    EXPECT_FALSE(call.param("Renamed").IsNull());
}

TEST(WxnCimParamValue, PathsAndInstancesBecomeReferencesAndObjects)
{
    Call call(intrinsic(
        "<IPARAMVALUE><INSTANCENAME CLASSNAME=\"CIM_Disk\"><KEYBINDING NAME=\"DeviceID\">"
        "<KEYVALUE>d1</KEYVALUE></KEYBINDING></INSTANCENAME></IPARAMVALUE>"
        "<IPARAMVALUE NAME=\"NewInstance\"><INSTANCE CLASSNAME=\"CIM_Disk\">"
        "<PROPERTY NAME=\"DeviceID\" TYPE=\"string\"><VALUE>d2</VALUE></PROPERTY></INSTANCE></IPARAMVALUE>"
        "<IPARAMVALUE NAME=\"Named\"><VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"CIM_Disk\">"
        "<KEYBINDING NAME=\"DeviceID\"><KEYVALUE>d3</KEYVALUE></KEYBINDING></INSTANCENAME>"
        "<INSTANCE CLASSNAME=\"CIM_Disk\"><PROPERTY NAME=\"DeviceID\" TYPE=\"string\"><VALUE>d3</VALUE></PROPERTY>"
        "</INSTANCE></VALUE.NAMEDINSTANCE></IPARAMVALUE>"
        "<IPARAMVALUE NAME=\"Ref\"><VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"CIM_Disk\"/></VALUE.REFERENCE></IPARAMVALUE>"));

    // A nameless parameter holding an instance name is named InstanceName.
    WXNSmrPtr<WXNCIMParamValue> name = call.param("InstanceName");
    ASSERT_FALSE(name.IsNull());
    WXNSmrPtr<IWexaInstanceName> disk = name->getValue()->getReference();
    EXPECT_EQ("CIM_Disk", str(disk->getClassname()));
    ASSERT_EQ(1u, disk->getNumberOfKeyProperties());
    EXPECT_EQ("d1", str(disk->getKeyPropertyAt(0)->getValue()->getAsString()));

    WXNSmrPtr<WXNCIMParamValue> instance = call.param("NewInstance");
    ASSERT_TRUE(instance->getType()->isObject());
    WXNSmrPtr<IWexaObject> object = instance->getValue()->getObject();
    EXPECT_EQ("CIM_Disk", str(object->getClassName()));
    EXPECT_EQ("d2", str(object->getPropertyByName("DeviceID", true)->getValue()->getAsString()));

    WXNSmrPtr<WXNCIMParamValue> named = call.param("Named");
    ASSERT_FALSE(named->getValue().IsNull());
    ASSERT_TRUE(named->getType()->isObject());
    WXNSmrPtr<IWexaObject> namedObject = named->getValue()->getObject();
    EXPECT_EQ(1u, namedObject->getInstanceName()->getNumberOfKeyProperties());
    EXPECT_EQ("d3", str(namedObject->getPropertyByName("DeviceID", true)->getValue()->getAsString()));

    WXNSmrPtr<WXNCIMParamValue> ref = call.param("Ref");
    ASSERT_FALSE(ref->getValue()->getReference().IsNull());
    EXPECT_EQ("CIM_Disk", str(ref->getValue()->getReference()->getClassname()));
}

TEST(WxnCimParamValue, LaterChildReplacesTheValue)
{
    Call call(intrinsic("<IPARAMVALUE NAME=\"P\" TYPE=\"string\"><VALUE>first</VALUE><CLASSNAME NAME=\"CIM_Last\"/>"
                        "</IPARAMVALUE>"
                        "<IPARAMVALUE NAME=\"Empty\"></IPARAMVALUE>"));
    WXNSmrPtr<WXNCIMParamValue> p = call.param("P");
    EXPECT_EQ("CIM_Last", str(p->getValue()->getAsString()));
    EXPECT_EQ("CIM_Last", str(p->getInternalTypeName()));
    WXNSmrPtr<WXNCIMParamValue> empty = call.param("Empty");
    ASSERT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty->getValue().IsNull());
    EXPECT_TRUE(empty->getType().IsNull());
    EXPECT_TRUE(empty->getForwardDirective().IsNull());
}

TEST(WxnCimParamValue, ForwardChildIsTheDirectiveNotTheValue)
{
    Call call(intrinsic("<IPARAMVALUE NAME=\"FORWARD\"><FORWARD><ADDRESS>10.1.1.1:5989</ADDRESS>"
                        "<FORWARD><ADDRESS>10.1.1.2:5990</ADDRESS></FORWARD></FORWARD></IPARAMVALUE>"
                        "<IPARAMVALUE NAME=\"After\" TYPE=\"uint32\">3</IPARAMVALUE>"));
    WXNSmrPtr<WXNCIMParamValue> p = call.param("forward");
    ASSERT_FALSE(p.IsNull());
    EXPECT_TRUE(p->getValue().IsNull());
    WXNSmrPtr<WXNCIMForward> forward = p->getForwardDirective();
    ASSERT_FALSE(forward.IsNull());
    EXPECT_EQ("10.1.1.1", str(forward->getNode()));
    EXPECT_EQ("5989", str(forward->getPort()));
    ASSERT_FALSE(forward->getForwardDirectives().IsNull());
    ASSERT_EQ(1u, forward->getForwardDirectives()->entries());
    EXPECT_EQ("10.1.1.2", str(forward->getForwardDirectives()->at(0)->getNode()));
    EXPECT_EQ(3u, call.param("After")->getValue()->getAsUInt());
}

TEST(WxnCimParamValue, ResponseParametersReturnToTheResponse)
{
    std::istringstream in(std::string(kHead) +
                          "<SIMPLERSP><METHODRESPONSE NAME=\"Reset\">"
                          "<RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>0</VALUE></RETURNVALUE>"
                          "<PARAMVALUE NAME=\"Job\"><INSTANCENAME CLASSNAME=\"CIM_Job\"><KEYBINDING NAME=\"Id\">"
                          "<KEYVALUE>j1</KEYVALUE></KEYBINDING></INSTANCENAME></PARAMVALUE>"
                          "<PARAMVALUE NAME=\"Count\" TYPE=\"uint16\">4</PARAMVALUE>"
                          "</METHODRESPONSE></SIMPLERSP>" + kTail);
    WXNCIMMessage message(in, false, false);
    ASSERT_TRUE(message.isWellFormed());
    ASSERT_FALSE(message.getSimpleRsp().IsNull());
    WXNSmrPtr<WXNCIMMethodResponse> response = message.getSimpleRsp()->getMethodResponse();
    ASSERT_FALSE(response.IsNull());
    WXNCIMMethodResponse::OutParameterListPtr out = response->getOutParameters();
    ASSERT_FALSE(out.IsNull());
    ASSERT_EQ(2u, out->entries());
    EXPECT_EQ("Count", str(out->at(0)->getName()));
    EXPECT_EQ(4u, out->at(0)->getValue()->getAsUInt());
    WXNSmrPtr<IWexaActualParameter> job = out->at(1);
    EXPECT_EQ("Job", str(job->getName()));
    WXNSmrPtr<IWexaInstanceName> name = job->getValue()->getReference();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("CIM_Job", str(name->getClassname()));
    EXPECT_EQ("j1", str(name->getKeyPropertyAt(0)->getValue()->getAsString()));
    EXPECT_FALSE(response->getReturnValue().IsNull());
}

TEST(WxnCimParamValue, DetachedParameterHoldsItsValue)
{
    WXNSmrPtr<IWexaValue> value(new CWexaValue(5u, CWexaType::uint32));
    WXNCIMParamValue parameter("Count", value, true);
    EXPECT_EQ("Count", str(parameter.getName()));
    EXPECT_EQ(value.Get(), parameter.getValue().Get());
    EXPECT_EQ("uint32", str(parameter.getType()->getName()));
    EXPECT_EQ("", str(parameter.getInternalTypeName()));
    EXPECT_TRUE(parameter.isIntrinsic());
    EXPECT_FALSE(parameter.isUnknownType());
    EXPECT_TRUE(parameter.getForwardDirective().IsNull());
}

TEST(WxnCimParamValue, ConsoleLineForEachKindOfParameter)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    list->append(WXNSmrPtr<IWexaValue>(new CWexaValue(1u, CWexaType::uint32)));
    list->append(WXNSmrPtr<IWexaValue>(new CWexaValue(2u, CWexaType::uint32)));

    struct Case {
        const char* name;
        WXNSmrPtr<IWexaValue> value;
        const char* expect;
    } cases[] = {
        {"Size", WXNSmrPtr<IWexaValue>(new CWexaValue(5u, CWexaType::uint32)), "Size:  5\n"},
        {"Label: ", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("x"))), "Label:   x\n"},
        {"Flag", WXNSmrPtr<IWexaValue>(new CWexaValue(true, CWexaType::boolean)), "Flag:  Yes\n"},
        {"Off", WXNSmrPtr<IWexaValue>(new CWexaValue(false, CWexaType::boolean)), "Off:  No\n"},
        {"", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("bare"))), "bare\n"},
        {"List", WXNSmrPtr<IWexaValue>(new CWexaValue(list, CWexaType::uint32)), "List:  1, 2\n"},
        {"Classic cli", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("x"))), ""},
        {"Nothing", WXNSmrPtr<IWexaValue>(), "Nothing:  \n"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        WXNCIMParamValue parameter(c.name, c.value, false);
        EXPECT_EQ(c.expect, WXNCIMParamValueConsole::render(parameter));
    }

    // Compatibility mode writes the name and value without a separator.
    Call call(intrinsic("<IPARAMVALUE NAME=\"Mode\" TYPE=\"string\">on</IPARAMVALUE>"), true);
    EXPECT_EQ("Modeon\n", WXNCIMParamValueConsole::render(*call.param("Mode")));
}
