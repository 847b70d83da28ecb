// Invoke against the real operation handler and provider manager: input
// parameters typed by the method definition (arrays, date-times, embedded
// instances, references and object paths), the "<Method>_OUTPUT" reply,
// and the faults of reading the request and of the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWexaActualParameter.h"
#include "CWexaObject.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaActualParameter.h"
#include "InvokeMethodOperation.h"
#include "WSManBodyTestSupport.h"

using namespace wsmbody;

namespace {

const std::string RESET = BODY_URI + "/Reset";
const std::string INNER_URI = CLASS_URI + "Wsm_Inner";
const std::string INVALID_VALUE = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValue";
const std::string INVALID_NAME = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidName";
const std::string STAMP = "20260102030405.000000+000";
const std::string OTHER_STAMP = "20270102030405.000000+000";

typedef WXNValSlist<WXNSmrPtr<IWexaActualParameter> > ParameterList;

const std::string XSI = "http://www.w3.org/2001/XMLSchema-instance";

// The method name as the adapter hands it: the action after its last "/".
Outcome invoke(const std::string& xml, const std::string& action, WXNSmrPtr<InvokeMethodOperation>* keep = nullptr)
{
    const SOAPString method = action.substr(action.rfind('/') + 1);
    return run<InvokeMethodOperation>(
        xml,
        [method](WXNSmrPtr<SOAPMessage>& m) {
            return new InvokeMethodOperation(&context(), m, ohtest::token(), method);
        },
        keep);
}

std::string targetSelectors()
{
    return nsSelector() + sel("Id", "t1");
}

std::string input(const std::string& parameters, const std::string& method = "Reset")
{
    return "<p:" + method + "_INPUT>" + parameters + "</p:" + method + "_INPUT>";
}

std::string inner(const std::string& label, const std::string& size)
{
    return "<i:Label xmlns:i=\"" + INNER_URI + "\">" + label + "</i:Label><i:Size xmlns:i=\"" + INNER_URI + "\">" +
           size + "</i:Size>";
}

std::string wrapped(const std::string& element, const std::string& eprContent)
{
    return "<p:" + element + "><a:EndpointReference>" + eprContent + "</a:EndpointReference></p:" + element + ">";
}

std::string describe(const WXNSmrPtr<ParameterList>& parameters)
{
    if (parameters.IsNull())
        return "null";
    std::string s;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*parameters);
    while (it())
        s += ohtest::text(it.key()->getName()) + "=" + wsmbody::describe(it.key()->getValue()) + ";";
    return s;
}

WXNSmrPtr<IWexaActualParameter> parameter(const char* name, IWexaValue* value)
{
    return WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(name, WXNSmrPtr<IWexaValue>(value)));
}

IWexaValue* codes()
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > items(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    items->append(WXNSmrPtr<IWexaValue>(new CWexaValue(static_cast<unsigned short>(1), CWexaType::uint16)));
    items->append(WXNSmrPtr<IWexaValue>(new CWexaValue(static_cast<unsigned short>(2), CWexaType::uint16)));
    return new CWexaValue(items, WXNSmrPtr<IWexaType>(new CWexaType("uint16", true, false, true, false, false)));
}

class WSManInvokeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ohtest::world().failure, "");
        registerClasses();
        resetAll();
        _log.reset(new ohtest::ServerLog());
        p.instances.push_back(ohtest::instance("Wsm_Body", "t1"));
        p.returnValue = WXNSmrPtr<IWexaValue>(new CWexaValue(0u, CWexaType::uint32));
    }
    void TearDown() override { EXPECT_TRUE(bodyProviderSettled()); }

    ohtest::TestProvider& p = bodyProvider();
    std::unique_ptr<ohtest::ServerLog> _log;
};

}  // namespace

TEST_F(WSManInvokeTest, InputParametersAreTypedByTheMethod)
{
    const std::string parameters =
        "<p:Force>true</p:Force><p:Count>12</p:Count><p:Ids>a</p:Ids><p:Ids>12x</p:Ids>"
        "<p:When><p:Datetime>" + STAMP + "</p:Datetime></p:When>"
        "<p:Until>" + OTHER_STAMP + "</p:Until>"
        "<p:Item>" + inner("L", "3") + "</p:Item>"
        "<p:Items>" + inner("A", "1") + "</p:Items><p:Items>" + inner("B", "2") + "</p:Items>" +
        wrapped("Target", thingEpr("t1")) + wrapped("Targets", thingEpr("t2")) + wrapped("Targets", thingEpr("t3")) +
        wrapped("Path", thingEpr("q\"x\\,Id=\"z"));
    WXNSmrPtr<InvokeMethodOperation> op;
    const Outcome r = invoke(request(RESET, BODY_URI, targetSelectors(), input(parameters)), RESET, &op);
    ASSERT_FALSE(r.faulted) << r.fault.printed;
    expectReplyTo(r.out, RESET);
    EXPECT_EQ((std::vector<std::string>{"getInstance t1", "executeMethod t1 Reset"}), p.callLog());
    EXPECT_TRUE(p.lastInParameters == op->getInputParameters());
    // A string array keeps any text; the wrapper's text counts for its own parameter only; the
    // object path's key value (XML-escaped like every selector text) has
    // its backslash escaped and cannot add a key.
    EXPECT_EQ("Force=true;Count=12;Ids=[a,12x];When=" + STAMP + ";Until=" + OTHER_STAMP +
                  ";Item=obj(Wsm_Inner{Label=L;Size=3;});"
                  "Items=[obj(Wsm_Inner{Label=A;Size=1;}),obj(Wsm_Inner{Label=B;Size=2;})];"
                  "Target=ref(root/oh:Oh_Thing.Id=t1);"
                  "Targets=[ref(root/oh:Oh_Thing.Id=t2),ref(root/oh:Oh_Thing.Id=t3)];"
                  "Path=///root/oh:Oh_Thing.Id=\"q&quot;x\\\\,Id=&quot;z\";",
              describe(op->getInputParameters()));
    EXPECT_EQ("Wsm_Body.Id=t1", wsmbody::describe(op->getInstanceName()));
    EXPECT_EQ("Reset", ohtest::text(op->getMethodName()));
}

// A reference parameter as the parameter's own Address and
// ReferenceParameters reads as one wrapped in an EndpointReference; its
// ResourceURI and SelectorSet never become the request's, whichever form
// comes first.
TEST_F(WSManInvokeTest, ReferencesAsAddressAndReferenceParametersReadAsWrapped)
{
    const auto bare = [](const std::string& element, const std::string& eprContent) {
        return "<p:" + element + ">" + eprContent + "</p:" + element + ">";
    };
    const struct {
        const char* name;
        std::string parameters;
    } cases[] = {
        {"all bare",
         bare("Target", thingEpr("t1")) + bare("Targets", thingEpr("t2")) + bare("Targets", thingEpr("t3")) +
             bare("Path", thingEpr("q"))},
        {"bare after wrapped",
         wrapped("Target", thingEpr("t1")) + bare("Targets", thingEpr("t2")) + wrapped("Targets", thingEpr("t3")) +
             bare("Path", thingEpr("q"))},
        {"wrapped after bare",
         bare("Target", thingEpr("t1")) + wrapped("Targets", thingEpr("t2")) + bare("Targets", thingEpr("t3")) +
             wrapped("Path", thingEpr("q"))},
    };
    for (const auto& c : cases) {
        resetAll();
        p.instances.push_back(ohtest::instance("Wsm_Body", "t1"));
        p.returnValue = WXNSmrPtr<IWexaValue>(new CWexaValue(0u, CWexaType::uint32));
        WXNSmrPtr<InvokeMethodOperation> op;
        const Outcome r =
            invoke(request(RESET, BODY_URI, targetSelectors(), input(c.parameters + "<p:Count>3</p:Count>")), RESET,
                   &op);
        ASSERT_FALSE(r.faulted) << c.name << "\n" << r.fault.printed;
        EXPECT_EQ((std::vector<std::string>{"getInstance t1", "executeMethod t1 Reset"}), p.callLog()) << c.name;
        EXPECT_EQ("Target=ref(root/oh:Oh_Thing.Id=t1);"
                  "Targets=[ref(root/oh:Oh_Thing.Id=t2),ref(root/oh:Oh_Thing.Id=t3)];"
                  "Path=///root/oh:Oh_Thing.Id=\"q\";Count=3;",
                  describe(op->getInputParameters()))
            << c.name;
        EXPECT_EQ("Wsm_Body.Id=t1", wsmbody::describe(op->getInstanceName())) << c.name;
        EXPECT_EQ("Wsm_Body", ohtest::text(op->getClassName())) << c.name;
    }
}

TEST_F(WSManInvokeTest, ArraysAndDateTimeWrappers)
{
    struct Case {
        const char* what;
        std::string parameters;
        std::string expected;
    } cases[] = {
        {"a run per array", "<p:Ids>a</p:Ids><p:Force>false</p:Force><p:Ids>b</p:Ids>",
         "Ids=[a];Force=false;Ids=[b];"},
        {"wrapper in another namespace",
         "<p:When><c:Datetime xmlns:c=\"http://schemas.dmtf.org/wbem/wscim/1/common\">" + STAMP +
             "</c:Datetime></p:When>",
         "When=" + STAMP + ";"},
        {"wrapper named Interval", "<p:When><p:Interval>00000001000000.000000:000</p:Interval></p:When>",
         "When=00000001000000.000000:000;"},
        {"no parameters", "", "null"},
        // xsi:nil is a NULL, in its place; an empty text is an empty string.
        {"NULL elements keep their place",
         "<p:Ids xsi:nil=\"true\" xmlns:xsi=\"" + XSI + "\"/><p:Ids>a</p:Ids><p:Ids/>"
         "<p:Ids xsi:nil=\"1\" xmlns:xsi=\"" + XSI + "\">ignored</p:Ids>"
         "<p:Items>" + inner("A", "1") + "</p:Items><p:Items xsi:nil=\"true\" xmlns:xsi=\"" + XSI + "\"/>"
         "<p:Targets xsi:nil=\"true\" xmlns:xsi=\"" + XSI + "\"/>"
         "<p:Count xsi:nil=\"true\" xmlns:xsi=\"" + XSI + "\"/>",
         "Ids=[NULL,a,,NULL];Items=[obj(Wsm_Inner{Label=A;Size=1;}),NULL];Targets=[NULL];Count=NULL;"},
        {"object path without selectors",
         "<p:Path><a:EndpointReference><a:Address>http://wsmhost/wsman</a:Address><a:ReferenceParameters>"
         "<m:ResourceURI>" + THING_URI + "</m:ResourceURI></a:ReferenceParameters></a:EndpointReference></p:Path>",
         "Path=///root/oh:Oh_Thing.;"},
    };
    for (const Case& c : cases) {
        resetAll();
        p.instances.push_back(ohtest::instance("Wsm_Body", "t1"));
        p.returnValue = WXNSmrPtr<IWexaValue>(new CWexaValue(0u, CWexaType::uint32));
        WXNSmrPtr<InvokeMethodOperation> op;
        const Outcome r = invoke(request(RESET, BODY_URI, targetSelectors(), input(c.parameters)), RESET, &op);
        ASSERT_FALSE(r.faulted) << c.what << ": " << r.fault.printed;
        EXPECT_EQ(c.expected, describe(op->getInputParameters())) << c.what;
    }
}

TEST_F(WSManInvokeTest, OutputReply)
{
    p.outParameters.push_back(parameter("Job", new CWexaValue(WXNString("j<1>"))));
    p.outParameters.push_back(parameter("Codes", codes()));
    // A reference output is the parameter's own Address and
    // ReferenceParameters, each reference of an array one element.
    p.outParameters.push_back(parameter("Target", new CWexaValue(ohtest::path("Oh_Thing", "t2"))));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > two(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    two->append(WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::path("Oh_Thing", "t3"))));
    two->append(WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::path("Oh_Thing", "t1"))));
    p.outParameters.push_back(
        parameter("Targets", new CWexaValue(two, WXNSmrPtr<IWexaType>(
                                                     new CWexaType("Oh_Thing", false, true, true, false, false)))));
    p.returnValue = WXNSmrPtr<IWexaValue>(new CWexaValue(4096u, CWexaType::uint32));
    const Outcome r = invoke(request(RESET, BODY_URI, targetSelectors(), input("")), RESET);
    ASSERT_FALSE(r.faulted) << r.fault.printed;
    expectReplyTo(r.out, RESET);
    EXPECT_NE(std::string::npos,
              r.out.find("<s:Body><p:Reset_OUTPUT><p:Job>j&lt;1&gt;</p:Job><p:Codes>1</p:Codes><p:Codes>2</p:Codes>"
                         "<p:Target>" + thingEpr("t2") + "</p:Target><p:Targets>" + thingEpr("t3") +
                         "</p:Targets><p:Targets>" + thingEpr("t1") + "</p:Targets>"
                         "<p:ReturnValue>4096</p:ReturnValue></p:Reset_OUTPUT></s:Body>"))
        << r.out;

    // The body's method element names the reply; the action names the
    // method called.
    resetAll();
    p.instances.push_back(ohtest::instance("Wsm_Body", "t1"));
    p.returnValue = WXNSmrPtr<IWexaValue>(new CWexaValue(1u, CWexaType::uint32));
    WXNSmrPtr<InvokeMethodOperation> op;
    const Outcome other = invoke(
        request(RESET, BODY_URI, targetSelectors(), "<q:Other_INPUT xmlns:q=\"" + BODY_URI + "\"/>"), RESET, &op);
    ASSERT_FALSE(other.faulted) << other.fault.printed;
    EXPECT_NE(std::string::npos, other.out.find("<q:Other_OUTPUT><q:ReturnValue>1</q:ReturnValue></q:Other_OUTPUT>"))
        << other.out;
    EXPECT_TRUE(op->getInputParameters().IsNull());
    EXPECT_EQ((std::vector<std::string>{"getInstance t1", "executeMethod t1 Reset"}), p.callLog());

    // Without selectors the target is the class itself.
    Parsed parsed = wsmantest::parse(request(RESET, BODY_URI, nsSelector(), input("")));
    SOAPString method("Reset");
    WXNSmrPtr<InvokeMethodOperation> classLevel(
        new InvokeMethodOperation(&context(), parsed.message, ohtest::token(), method));
    EXPECT_EQ("Wsm_Body", wsmbody::describe(classLevel->getInstanceName()));
}

TEST_F(WSManInvokeTest, EmbeddedReturnValue)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    properties->append(textProperty("Label", "in", false));
    p.returnValue = WXNSmrPtr<IWexaValue>(
        new CWexaValue(WXNSmrPtr<IWexaObject>(new CWexaObject(ohtest::NS, "Wsm_Inner", "", properties))));
    p.outParameters.push_back(parameter("Codes", codes()));
    const std::string fetch = BODY_URI + "/Fetch";
    const Outcome r = invoke(request(fetch, BODY_URI, targetSelectors(), input("", "Fetch")), fetch);
    ASSERT_FALSE(r.faulted) << r.fault.printed;
    expectReplyTo(r.out, fetch);
    // A plain array beside an embedded return value stays in the method's
    // namespace; the embedded instance declares its own.
    EXPECT_NE(std::string::npos,
              r.out.find("<p:Fetch_OUTPUT><p:Codes>1</p:Codes><p:Codes>2</p:Codes><p:ReturnValue xmlns:e=\"" +
                         std::string("http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/Wsm_Inner\"")))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("<e:Label>in</e:Label>")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("</p:ReturnValue></p:Fetch_OUTPUT></s:Body>")) << r.out;
}

TEST_F(WSManInvokeTest, FaultsOfTheRequest)
{
    struct Case {
        const char* what;
        std::string action;
        std::string uri;
        std::string selectors;
        std::string body;
        const char* code;
        const char* subcode;
        std::string reason;  // a prefix of the reason
        std::string detail;
    } cases[] = {
        {"unknown parameter", RESET, BODY_URI, targetSelectors(), input("<p:Bogus>1</p:Bogus>"), "s:Sender",
         "wsman:InvalidParameter", "Parameter Bogus not found in method Reset of class Wsm_Body", INVALID_NAME},
        {"reference without EndpointReference", RESET, BODY_URI, targetSelectors(),
         input("<p:Target>t1</p:Target>"), "s:Sender", "wsman:InvalidParameter",
         "Parameter Target is a Reference type, but no EPR found", INVALID_NAME},
        {"reference without selectors", RESET, BODY_URI, targetSelectors(),
         input("<p:Target><a:EndpointReference><a:Address>http://wsmhost/wsman</a:Address><a:ReferenceParameters>"
               "<m:ResourceURI>" + THING_URI + "</m:ResourceURI></a:ReferenceParameters></a:EndpointReference>"
               "</p:Target>"),
         "s:Sender", "wsman:InvalidParameter", "Empty SelectorSet on EPR", INVALID_NAME},
        {"unknown method", BODY_URI + "/Nope", BODY_URI, targetSelectors(), input("", "Nope"), "s:Sender",
         "a:ActionNotSupported", "Method Nope not found in class Wsm_Body", ""},
        {"empty method name", BODY_URI + "/", BODY_URI, targetSelectors(), input("", "X"), "s:Sender",
         "a:ActionNotSupported", "Method  not found in class Wsm_Body", ""},
        {"unknown class", CLASS_URI + "Wsm_Nope/Reset", CLASS_URI + "Wsm_Nope", targetSelectors(), "", "s:Sender",
         "wsman:InvalidParameter", "Body has no Reset_INPUT method element", ""},
        {"unknown class with a method element", CLASS_URI + "Wsm_Nope/Reset", CLASS_URI + "Wsm_Nope",
         targetSelectors(), input(""), "s:Sender", "a:DestinationUnreachable", "", ""},
        // A value that does not convert to its declared type is refused
        // before the method runs.
        {"letters for a number", RESET, BODY_URI, targetSelectors(), input("<p:Count>x</p:Count>"), "s:Sender",
         "wsman:InvalidParameter", "Parameter 'Count' cannot take \"x\": it takes a whole number from 0 to 4294967295 (uint32).", INVALID_VALUE},
        {"negative for an unsigned", RESET, BODY_URI, targetSelectors(), input("<p:Count>-1</p:Count>"), "s:Sender",
         "wsman:InvalidParameter", "Parameter 'Count' cannot take \"-1\": it takes a whole number from 0 to 4294967295 (uint32).", INVALID_VALUE},
        {"no text for a number", RESET, BODY_URI, targetSelectors(), input("<p:Count></p:Count>"), "s:Sender",
         "wsman:InvalidParameter", "Parameter 'Count' cannot take \"\": it takes a whole number from 0 to 4294967295 (uint32).", INVALID_VALUE},
        {"a sign stripped off", RESET, BODY_URI, targetSelectors(), input("<p:Count>--5</p:Count>"), "s:Sender",
         "wsman:InvalidParameter", "Parameter 'Count' cannot take \"--5\": it takes a whole number from 0 to 4294967295 (uint32).", INVALID_VALUE},
        {"a boolean as no XML Schema boolean", RESET, BODY_URI, targetSelectors(), input("<p:Force>yes</p:Force>"),
         "s:Sender", "wsman:InvalidParameter", "Parameter 'Force' cannot take \"yes\": it takes true, false, 1 or 0 (boolean).",
         INVALID_VALUE},
        {"an embedded instance's property", RESET, BODY_URI, targetSelectors(),
         input("<p:Item>" + inner("B", "x") + "</p:Item>"), "s:Sender", "wsman:InvalidParameter",
         "Property 'Size' cannot take \"x\": it takes a whole number from 0 to 65535 (uint16).", INVALID_VALUE},
        {"an xsi:nil that is no boolean", RESET, BODY_URI, targetSelectors(),
         input("<p:Ids xsi:nil=\"nil\" xmlns:xsi=\"" + XSI + "\"/>"), "s:Sender", "wsman:InvalidParameter",
         "Parameter 'Ids' cannot take xsi:nil=\"nil\": it takes an xsi:nil of true, false, 1 or 0.", INVALID_VALUE},
        {"no method element", RESET, BODY_URI, targetSelectors(), "", "s:Sender", "wsman:InvalidParameter",
         "Body has no Reset_INPUT method element", ""},
        {"parameters without method element", RESET, BODY_URI, targetSelectors(), "<p:Force>true</p:Force>",
         "s:Sender", "wsman:InvalidParameter", "Body has no Reset_INPUT method element", ""},
    };
    for (const Case& c : cases) {
        resetAll();
        const Outcome r = invoke(request(c.action, c.uri, c.selectors, c.body), c.action);
        ASSERT_TRUE(r.faulted) << c.what << ": " << r.out;
        EXPECT_FALSE(r.constructed) << c.what;
        EXPECT_EQ(c.code, r.fault.code) << c.what;
        EXPECT_EQ(c.subcode, r.fault.subcode) << c.what;
        EXPECT_EQ(c.reason, r.fault.reason.substr(0, c.reason.size())) << c.what << ": " << r.fault.reason;
        EXPECT_EQ(wsmantest::shownDetail(c.detail), r.fault.detail) << c.what;
        EXPECT_TRUE(p.callLog().empty()) << c.what;
    }
}

TEST_F(WSManInvokeTest, FaultsOfTheCall)
{
    struct Case {
        const char* what;
        ohtest::TestProvider::Mode mode;
        int failCode;
        bool returnValue;
        bool undeclaredOutput;
        int status;  // the operation's stored status afterwards
        const char* code;
        const char* subcode;
        const char* reason;
    } cases[] = {
        {"provider refuses", ohtest::TestProvider::THROW_WEXA, 2, true, false, 1, "s:Sender", "wsman:AccessDenied",
         "provider failed"},
        {"no return value", ohtest::TestProvider::ANSWER, 0, false, false, 0, "s:Receiver", "wsman:InternalError",
         "The method Reset returned no value"},
        {"undeclared output", ohtest::TestProvider::ANSWER, 0, true, true, 0, "s:Sender", "wsman:InvalidParameter",
         "Parameter Extra not found in method Reset"},
    };
    for (const Case& c : cases) {
        resetAll();
        p.instances.push_back(ohtest::instance("Wsm_Body", "t1"));
        p.methodMode = c.mode;
        p.failCode = c.failCode;
        if (c.returnValue)
            p.returnValue = WXNSmrPtr<IWexaValue>(new CWexaValue(0u, CWexaType::uint32));
        if (c.undeclaredOutput)
            p.outParameters.push_back(parameter("Extra", new CWexaValue(WXNString("e"))));
        const Outcome r = invoke(request(RESET, BODY_URI, targetSelectors(), input("")), RESET);
        ASSERT_TRUE(r.faulted) << c.what << ": " << r.out;
        EXPECT_TRUE(r.constructed) << c.what;
        EXPECT_EQ(c.status, r.status) << c.what;
        EXPECT_EQ(c.code, r.fault.code) << c.what;
        EXPECT_EQ(c.subcode, r.fault.subcode) << c.what;
        EXPECT_EQ(c.reason, r.fault.reason) << c.what;
        EXPECT_EQ("", r.out) << c.what;
        EXPECT_EQ((std::vector<std::string>{"getInstance t1", "executeMethod t1 Reset"}), p.callLog()) << c.what;
    }
    EXPECT_TRUE(_log->has("InvokeMethodOperation::writeResponse The call of Reset stored no return value"))
        << _log->all();
}

TEST_F(WSManInvokeTest, NamesAreTrimmed)
{
    WXNSmrPtr<InvokeMethodOperation> op;
    const std::string action = BODY_URI + "/ Reset\n";
    const Outcome r = invoke(request(action, BODY_URI, sel("__cimnamespace", " root/oh\t") + sel("Id", "t1"),
                                     input("<p:Force>true</p:Force>")),
                             action, &op);
    ASSERT_FALSE(r.faulted) << r.fault.printed;
    EXPECT_EQ("Reset", ohtest::text(op->getMethodName()));
    EXPECT_EQ("root/oh", ohtest::text(op->getNameSpace()));
    EXPECT_EQ("Wsm_Body", ohtest::text(op->getClassName()));
}
