// Requests read from CIM-XML: the method call's namespace, target object,
// parameters, markers and errors, and the forward directive.
#include <gtest/gtest.h>

#include <string>

#include "IWexaInstanceName.h"
#include "IWexaProperty.h"
#include "WXNCIMForward.h"
#include "WXNCIMMessageTestSupport.h"
#include "WXNCIMParamValue.h"
#include "WexaBaseException.h"

using namespace wxnmsgtest;

namespace {

class WxnCIMRequestReader : public LoggedTest
{
protected:
    // The call of a document holding one SIMPLEREQ; fails the test when the
    // document is not well formed.
    WXNSmrPtr<WXNCIMMethodCall> call(const std::string& callXml)
    {
        message = read(doc("<SIMPLEREQ>" + callXml + "</SIMPLEREQ>"));
        EXPECT_TRUE(message->isWellFormed()) << callXml;
        if (message->getSimpleRq().IsNull())
            return WXNSmrPtr<WXNCIMMethodCall>();
        return message->getSimpleRq()->getMethodCall();
    }

    std::vector<std::string> names(const WXNSmrPtr<WXNCIMMethodCall>& c)
    {
        std::vector<std::string> out;
        for (WXNValSlistIterator<WXNSmrPtr<WXNCIMParamValue> > it(c->getParameterList()); it();)
            out.push_back(str(it.key()->getName()));
        return out;
    }

    WXNSmrPtr<WXNCIMMessage> message;
};

const std::string kNs = "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH>";

TEST_F(WxnCIMRequestReader, ParametersNewestFirstAndFoundByNameIgnoringCase)
{
    WXNSmrPtr<WXNCIMMethodCall> c =
        call("<IMETHODCALL NAME=\"EnumerateInstances\">" + kNs +
             "<IPARAMVALUE NAME=\"A\"><VALUE>first</VALUE></IPARAMVALUE>"
             "<IPARAMVALUE NAME=\"B\"><VALUE>second</VALUE></IPARAMVALUE>"
             "<IPARAMVALUE NAME=\"a\"><VALUE>again</VALUE></IPARAMVALUE></IMETHODCALL>");
    ASSERT_FALSE(c.IsNull());
    EXPECT_EQ(names(c), (std::vector<std::string>{"a", "B", "A"}));
    EXPECT_EQ(c->getParameterListPtr().Get(), &c->getParameterList());
    ASSERT_FALSE(c->getParameterByName("A").IsNull());
    EXPECT_EQ(str(c->getParameterByName("A")->getName()), "a") << "the last of the document wins";
    EXPECT_EQ(str(c->getParameterValueByName("A")), "again");
    EXPECT_EQ(str(c->getParameterValueByName("b")), "second");
    EXPECT_TRUE(c->getParameterByName("C").IsNull());
    EXPECT_EQ(str(c->getParameterValueByName("C")), "");
    EXPECT_FALSE(c->isAsync());
    EXPECT_TRUE(c->isFailOverToPeer());
    EXPECT_TRUE(c->shouldIncludePeerInstances());
    c->setIncludePeerInstances(false);
    EXPECT_FALSE(c->shouldIncludePeerInstances());
}

TEST_F(WxnCIMRequestReader, ParameterWithoutValueGivesEmptyText)
{
    WXNSmrPtr<WXNCIMMethodCall> c =
        call("<IMETHODCALL NAME=\"GetClass\">" + kNs + "<IPARAMVALUE NAME=\"PropertyList\"/></IMETHODCALL>");
    ASSERT_FALSE(c.IsNull());
    ASSERT_FALSE(c->getParameterByName("PropertyList").IsNull());
    EXPECT_TRUE(c->getParameterByName("PropertyList")->getValue().IsNull());
    EXPECT_EQ(str(c->getParameterValueByName("PropertyList")), "");
}

TEST_F(WxnCIMRequestReader, AsyncFromNameOrResponseDestination)
{
    struct Case {
        std::string xml;
        bool async;
    } const cases[] = {
        {"<IMETHODCALL NAME=\"EnumerateInstancesAsync\">" + kNs + "</IMETHODCALL>", true},
        {"<METHODCALL NAME=\"RunASYNC\">" + kNs + "</METHODCALL>", true},
        {"<IMETHODCALL NAME=\"AsyncRun\">" + kNs + "</IMETHODCALL>", false},
        {"<IMETHODCALL NAME=\"GetInstance\">" + kNs +
             "<RESPONSEDESTINATION><INSTANCE CLASSNAME=\"X\"/></RESPONSEDESTINATION></IMETHODCALL>",
         true},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<WXNCIMMethodCall> m = call(c.xml);
        ASSERT_FALSE(m.IsNull()) << c.xml;
        EXPECT_EQ(m->isAsync(), c.async) << c.xml;
        EXPECT_TRUE(m->getParameterList().isEmpty()) << "content of RESPONSEDESTINATION is not a parameter";
    }
}

TEST_F(WxnCIMRequestReader, ExtrinsicCallOnInstancePath)
{
    WXNSmrPtr<WXNCIMMethodCall> c = call(
        "<METHODCALL NAME=\"RequestStateChange\"><LOCALINSTANCEPATH>" + kNs +
        "<INSTANCENAME CLASSNAME=\"CIM_Disk\"><KEYBINDING NAME=\"DeviceID\"><KEYVALUE VALUETYPE=\"string\">d1"
        "</KEYVALUE></KEYBINDING><KEYBINDING NAME=\"System\"><KEYVALUE>s</KEYVALUE></KEYBINDING></INSTANCENAME>"
        "</LOCALINSTANCEPATH><PARAMVALUE NAME=\"RequestedState\" PARAMTYPE=\"uint16\"><VALUE>3</VALUE></PARAMVALUE>"
        "</METHODCALL>");
    ASSERT_FALSE(c.IsNull());
    EXPECT_FALSE(c->isIntrinsic());
    EXPECT_EQ(str(c->getNameSpace()), "root/cimv2");
    EXPECT_EQ(names(c), (std::vector<std::string>{"RequestedState", "ObjectName"}));
    WXNSmrPtr<WXNCIMParamValue> target = c->getParameterByName("ObjectName");
    ASSERT_FALSE(target->getValue().IsNull());
    WXNSmrPtr<IWexaInstanceName> name = target->getValue()->getReference();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ(str(name->getClassname()), "CIM_Disk");
    ASSERT_EQ(name->getNumberOfKeyProperties(), 2u);
    EXPECT_EQ(str(name->getKeyPropertyAt(0)->getName()), "DeviceID");
    EXPECT_EQ(str(name->getKeyPropertyAt(0)->getValue()->getAsString()), "d1");
    EXPECT_EQ(str(c->getParameterValueByName("RequestedState")), "3");
}

TEST_F(WxnCIMRequestReader, ExtrinsicCallOnClassPath)
{
    WXNSmrPtr<WXNCIMMethodCall> c = call("<METHODCALL NAME=\"Create\"><LOCALCLASSPATH>" + kNs +
                                         "<CLASSNAME NAME=\"CIM_Pool\"/></LOCALCLASSPATH></METHODCALL>");
    ASSERT_FALSE(c.IsNull());
    EXPECT_EQ(names(c), (std::vector<std::string>{"ObjectName", "CLASSNAME"}));
    EXPECT_EQ(str(c->getParameterValueByName("CLASSNAME")), "CIM_Pool");
    WXNSmrPtr<IWexaInstanceName> name = c->getParameterByName("ObjectName")->getValue()->getReference();
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ(str(name->getClassname()), "CIM_Pool");
    EXPECT_EQ(name->getNumberOfKeyProperties(), 0u);

    // An intrinsic call gets the class name alone.
    WXNSmrPtr<WXNCIMMethodCall> i = call("<IMETHODCALL NAME=\"GetClass\"><LOCALCLASSPATH>" + kNs +
                                         "<CLASSNAME NAME=\"CIM_Pool\"/></LOCALCLASSPATH></IMETHODCALL>");
    ASSERT_FALSE(i.IsNull());
    EXPECT_EQ(names(i), (std::vector<std::string>{"CLASSNAME"}));
}

TEST_F(WxnCIMRequestReader, MalformedCallsAreRefused)
{
    struct Case {
        std::string inner;
        const char* error;
    } const cases[] = {
        {"<NAMESPACE NAME=\"root\"/>", "LOCALNAMESPACEPATH element expected before NAMESPACE element"},
        {"<LOCALNAMESPACEPATH><NAMESPACE/></LOCALNAMESPACEPATH>", "NAME attribute expected with NAMESPACE element"},
        {"<FAILOVERTOPEER/>", "FORWARD attribute expected with FAILOVERTOPEER element"},
        {"<NAMESPACEPATH><HOST>h</HOST></NAMESPACEPATH>", "NAMESPACEPATHs are not supported"},
        {"<MethodCall NAME=\"Inner\"/>", "Invalid element MethodCall"},
        {"<IMETHODCALL NAME=\"Inner\"/>", "Invalid element IMETHODCALL"},
        {"<EXPMETHODCALL NAME=\"Inner\"/>", "Invalid element EXPMETHODCALL"},
    };
    for (const Case& c : cases) {
        recorder->lines.clear();
        WXNSmrPtr<WXNCIMMessage> m = read(doc("<SIMPLEREQ><METHODCALL NAME=\"Outer\">" + c.inner +
                                              "</METHODCALL></SIMPLEREQ>"));
        EXPECT_FALSE(m->isWellFormed()) << c.inner;
        ASSERT_EQ(recorder->lines.size(), 1u) << c.inner;
        EXPECT_EQ(recorder->lines[0].text, std::string("XML request invalid: ") + c.error) << c.inner;
        ASSERT_FALSE(m->getSimpleRq().IsNull());
        EXPECT_EQ(str(m->getSimpleRq()->getMethodCall()->getMethodName()), "Outer") << "partial tree kept";
    }
}

TEST_F(WxnCIMRequestReader, FailOverMarker)
{
    struct Case {
        const char* value;
        bool failOver;
    } const cases[] = {{"false", false}, {"FALSE", false}, {"False", false}, {"no", true}, {"true", true}, {"", true}};
    for (const Case& c : cases) {
        WXNSmrPtr<WXNCIMMethodCall> m = call(std::string("<IMETHODCALL NAME=\"GetInstance\"><FAILOVERTOPEER FORWARD=\"") +
                                             c.value + "\"/>" + kNs + "</IMETHODCALL>");
        ASSERT_FALSE(m.IsNull()) << c.value;
        EXPECT_EQ(m->isFailOverToPeer(), c.failOver) << c.value;
        EXPECT_EQ(str(m->getNameSpace()), "root/cimv2");
    }
}

TEST_F(WxnCIMRequestReader, ForwardDirectiveTree)
{
    WXNSmrPtr<WXNCIMMethodCall> c = call(
        "<IMETHODCALL NAME=\"EnumerateInstances\">" + kNs +
        "<IPARAMVALUE NAME=\"FORWARD\"><FORWARD><ADDRESS>10.1.1.1:5989</ADDRESS>"
        "<FORWARD><ADDRESS>10.1.1.2:5989</ADDRESS></FORWARD>"
        "<FORWARD>peer3:5990 trailing<FORWARD><ADDRESS>fe80::1</ADDRESS></FORWARD></FORWARD>"
        "</FORWARD></IPARAMVALUE>"
        "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"CIM_Foo\"/></IPARAMVALUE></IMETHODCALL>");
    ASSERT_FALSE(c.IsNull());
    WXNSmrPtr<WXNCIMParamValue> p = c->getParameterByName("FORWARD");
    ASSERT_FALSE(p.IsNull());
    EXPECT_TRUE(p->getValue().IsNull()) << "a forward parameter has no value";
    WXNSmrPtr<WXNCIMForward> root = p->getForwardDirective();
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ(str(root->getNode()), "10.1.1.1");
    EXPECT_EQ(str(root->getPort()), "5989");
    WXNCIMForward::ForwardListPtr kids = root->getForwardDirectives();
    ASSERT_FALSE(kids.IsNull());
    ASSERT_EQ(kids->entries(), 2u);
    EXPECT_EQ(str(kids->at(0)->getNode()), "10.1.1.2");
    EXPECT_EQ(str(kids->at(0)->getPort()), "5989");
    EXPECT_TRUE(kids->at(0)->getForwardDirectives().IsNull());
    // Text directly inside FORWARD; the port ends at the first blank.
    EXPECT_EQ(str(kids->at(1)->getNode()), "peer3");
    EXPECT_EQ(str(kids->at(1)->getPort()), "5990");
    ASSERT_FALSE(kids->at(1)->getForwardDirectives().IsNull());
    WXNSmrPtr<WXNCIMForward> v6 = kids->at(1)->getForwardDirectives()->first();
    EXPECT_EQ(str(v6->getNode()), "fe80") << "the node ends at the first colon";
    EXPECT_EQ(str(v6->getPort()), ":1") << "later colons stay in the port";
    // The parameters after the directive are read by the call again.
    EXPECT_EQ(str(c->getParameterValueByName("ClassName")), "CIM_Foo");
}

TEST(WxnCIMForward, BuiltInCode)
{
    WXNSmrPtr<WXNCIMForward> root(new WXNCIMForward("a", "1"));
    EXPECT_EQ(str(root->getNode()), "a");
    EXPECT_EQ(str(root->getPort()), "1");
    EXPECT_TRUE(root->getForwardDirectives().IsNull());
    EXPECT_THROW(root->removeChildNode(WXNSmrPtr<WXNCIMForward>(new WXNCIMForward("x", "2"))), WexaBaseException);
    WXNSmrPtr<WXNCIMForward> b(new WXNCIMForward("b", "2"));
    WXNSmrPtr<WXNCIMForward> c(new WXNCIMForward("c", "3"));
    root->addChildNode(b);
    root->addChildNode(c);
    root->addChildNode(b);
    root->removeChildNode(b);
    ASSERT_EQ(root->getForwardDirectives()->entries(), 2u);
    EXPECT_TRUE(root->getForwardDirectives()->at(0) == c) << "the first match goes";
    EXPECT_TRUE(root->getForwardDirectives()->at(1) == b);
    root->setNode("z");
    root->setPort("9");
    EXPECT_EQ(str(root->getNode()), "z");
    EXPECT_EQ(str(root->getPort()), "9");
}

TEST_F(WxnCIMRequestReader, ExportRequest)
{
    WXNSmrPtr<WXNCIMMessage> m = read(doc(
        "<SIMPLEEXPREQ><EXPMETHODCALL NAME=\"ExportIndication\">\n"
        "<EXPPARAMVALUE NAME=\"NewIndication\">\n<INSTANCE CLASSNAME=\"CIM_Alert\">"
        "<PROPERTY NAME=\"Severity\" TYPE=\"uint16\"><VALUE>2</VALUE></PROPERTY></INSTANCE>\n"
        "</EXPPARAMVALUE>\n<EXPPARAMVALUE NAME=\"Empty\"/>"
        "<EXPPARAMVALUE NAME=\"Odd\"><IPARAMVALUE NAME=\"Inside\"><VALUE>x</VALUE></IPARAMVALUE>"
        "</EXPPARAMVALUE><IPARAMVALUE NAME=\"Older\"><VALUE>y</VALUE></IPARAMVALUE>"
        "</EXPMETHODCALL></SIMPLEEXPREQ>"));
    ASSERT_TRUE(m->isWellFormed());
    ASSERT_FALSE(m->getSimpleExpRq().IsNull());
    WXNSmrPtr<WXNCIMMethodCall> c = m->getSimpleExpRq()->getMethodCall();
    ASSERT_FALSE(c.IsNull());
    EXPECT_TRUE(c->isIntrinsic());
    EXPECT_EQ(str(c->getMethodName()), "ExportIndication");
    // Every EXPPARAMVALUE is a parameter; what it may not hold is skipped.
    EXPECT_EQ(names(c), (std::vector<std::string>{"Older", "Odd", "Empty", "NewIndication"}));
    WXNSmrPtr<IWexaValue> v = c->getParameterByName("NewIndication")->getValue();
    ASSERT_FALSE(v.IsNull());
    ASSERT_FALSE(v->getObject().IsNull());
    EXPECT_EQ(str(v->getObject()->getClassName()), "CIM_Alert");
    WXNSmrPtr<IWexaProperty> severity = v->getObject()->getPropertyByName("Severity", true);
    ASSERT_FALSE(severity.IsNull());
    EXPECT_EQ(2u, severity->getValue()->getAsUInt16());
    EXPECT_TRUE(c->getParameterByName("Empty")->getValue().IsNull());
    EXPECT_TRUE(c->getParameterByName("Odd")->getValue().IsNull());
    EXPECT_EQ(str(c->getParameterValueByName("Older")), "y");
}

TEST_F(WxnCIMRequestReader, EmptyRequestsHaveNoCall)
{
    WXNSmrPtr<WXNCIMMessage> m = read(doc("<MULTIREQ><SIMPLEREQ/><SIMPLEREQ></SIMPLEREQ></MULTIREQ>"));
    ASSERT_TRUE(m->isWellFormed());
    ASSERT_EQ(m->getSimpleRequestList()->entries(), 2u);
    EXPECT_TRUE(m->getSimpleRequestList()->at(0)->getMethodCall().IsNull());
    EXPECT_TRUE(m->getSimpleRequestList()->at(1)->getMethodCall().IsNull());
    WXNSmrPtr<WXNCIMMessage> e = read(doc("<SIMPLEEXPREQ/>"));
    ASSERT_TRUE(e->isWellFormed());
    EXPECT_TRUE(e->getSimpleExpRq()->getMethodCall().IsNull());
}

}  // namespace
