// InvokeMethod against the real operation handler: the target and the input
// parameters as the reader types them, the refusals before any provider is
// asked, the METHODRESPONSE with its return value and output parameters,
// and the statuses that reach the client.
#include <algorithm>

#include <memory>

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CIMUtil.h"
#include "CWexaActualParameter.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IntrinsicOperationTestSupport.h"
#include "InvokeMethodOperation.h"

using namespace cxaoptest;
using cimxmlpa::CIMXMLStream;
using cimxmlpa::CIMXMLUtil;
using cimxmlpa::InvokeMethodOperation;

namespace {

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > ParameterList;

std::string localNameSpace()
{
    return "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"oh\"/>"
           "</LOCALNAMESPACEPATH>";
}

std::string instanceTarget(const char* id = "t1")
{
    return "<LOCALINSTANCEPATH>" + localNameSpace() + instanceName("Oh_Thing", id) +
           "</LOCALINSTANCEPATH>";
}

std::string classTarget()
{
    return "<LOCALCLASSPATH>" + localNameSpace() +
           "<CLASSNAME NAME=\"Oh_Thing\"/></LOCALCLASSPATH>";
}

std::string paramValue(const char* name, const char* type, const char* text)
{
    return std::string("<PARAMVALUE NAME=\"") + name + "\" PARAMTYPE=\"" + type + "\"><VALUE>" +
           text + "</VALUE></PARAMVALUE>";
}

// The METHODCALL of one document, run as request processing runs it.
Reply invoke(const std::string& method, const std::string& target, const std::string& params,
             WXNSmrPtr<InvokeMethodOperation>* keep = nullptr)
{
    std::istringstream in(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
        "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><METHODCALL NAME=\"" +
        method + "\">" + target + params + "</METHODCALL></SIMPLEREQ></MESSAGE></CIM>");
    WXNSmrPtr<WXNCIMMessage> message(new WXNCIMMessage(in, false, false));
    if (!message->isWellFormed() || message->getSimpleRq().IsNull() ||
        message->getSimpleRq()->getMethodCall().IsNull()) {
        ADD_FAILURE() << "the request does not parse: " << target << params;
        return Reply();
    }
    WXNSmrPtr<WXNCIMMethodCall> call = message->getSimpleRq()->getMethodCall();
    WXNSmrPtr<InvokeMethodOperation> op(
        new InvokeMethodOperation(&context(), call, ohtest::token()));
    WXNSmrPtr<WexaOperationBase> base;
    CopySmrPtr(base, op);
    wxnhttptest::MemoryOStream out;
    ohtest::bounded([&] { base->process(out, base); });
    if (keep != nullptr)
        *keep = op;
    out.flush();
    Reply reply;
    reply.body = out.text();
    reply.status = base->getErrorCode();
    return reply;
}

std::string namesOf(const ParameterList& list)
{
    if (list.IsNull())
        return "null";
    std::string names;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*list);
    while (it())
        names += (names.empty() ? "" : ",") + text(it.key()->getName());
    return names;
}

std::string value(const IWexaValue& v, bool forceEmpty)
{
    CIMXMLStream s;
    CIMXMLUtil::streamValue(s, v, true, false, forceEmpty, false);
    return s.str();
}

std::string parameter(const IWexaActualParameter& p)
{
    CIMXMLStream s;
    CIMXMLUtil::streamParameter(s, p, false, true);
    return s.str();
}

WXNSmrPtr<IWexaActualParameter> output(const char* name, const WXNSmrPtr<IWexaValue>& v)
{
    return WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(name, v));
}

// A return value that cannot be read.
class BrokenValue : public CWexaValue {
public:
    BrokenValue() : CWexaValue(WXNString("broken")) {}
    WXNString getAsString() const override
    {
        throw WexaBaseException("", "BrokenValue", "", "unreadable", 6);
    }
    std::ostream& getAsStream(std::ostream&) const override
    {
        throw WexaBaseException("", "BrokenValue", "", "unreadable", 6);
    }
};

class InvokeMethodOperationTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        w.alpha.instances = {ohtest::instance("Oh_Thing", "t1")};
        log.reset(new LogMark(mark()));
    }
    std::unique_ptr<LogMark> log;
};

TEST_F(InvokeMethodOperationTest, TheProvidersAnswerBecomesTheMethodResponse)
{
    const WXNSmrPtr<IWexaValue> returned(new CWexaValue(7u, CWexaType::uint32));
    w.alpha.returnValue = returned;
    w.alpha.outParameters = {output("Job", textValue("j<1>")), output("Count", textValue("2"))};
    WXNSmrPtr<InvokeMethodOperation> op;
    const Reply r = invoke(
        "Reset", instanceTarget(),
        paramValue("Force", "boolean", "TRUE") + paramValue("Note", "string", "a&amp;b"), &op);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body,
              "<SIMPLERSP><METHODRESPONSE NAME=\"Reset\"><RETURNVALUE PARAMTYPE=\"uint32\">" +
                  value(*returned, false) + "</RETURNVALUE>" +
                  parameter(*w.alpha.outParameters[0]) + parameter(*w.alpha.outParameters[1]) +
                  "</METHODRESPONSE></SIMPLERSP>");
    EXPECT_NE(r.body.find("<PARAMVALUE"), std::string::npos);

    // The target reaches the handler; the input list is the parsed call's
    // own parameters, the reader's target entry among them.
    ASSERT_FALSE(op->getInstanceName().IsNull());
    EXPECT_EQ(ohtest::idOf(op->getInstanceName()), "t1");
    EXPECT_EQ(text(op->getClassName()), "Oh_Thing");
    EXPECT_EQ(text(op->getMethodName()), "Reset");
    EXPECT_EQ(text(op->getNameSpace()), NS);
    EXPECT_TRUE(w.alpha.lastInParameters == op->getInputParameters());
    const std::string names = namesOf(op->getInputParameters());
    for (const char* name : {"ObjectName", "Force", "Note"})
        EXPECT_NE(names.find(name), std::string::npos) << names;
    EXPECT_EQ(std::count(names.begin(), names.end(), ','), 2) << names;
    EXPECT_EQ(ohtest::allCalls(w).back(), "OhAlpha: executeMethod t1 Reset");
}

TEST_F(InvokeMethodOperationTest, TargetEntriesAreHandedOnWithTheParameters)
{
    // No PARAMVALUE: the list still holds the target entry.
    WXNSmrPtr<InvokeMethodOperation> op;
    invoke("Reset", instanceTarget(), "", &op);
    EXPECT_EQ(namesOf(op->getInputParameters()), "ObjectName");

    // A class target: a path without keys, and the class name entry too.
    WXNSmrPtr<InvokeMethodOperation> onClass;
    invoke("Create", classTarget(), paramValue("Size", "uint64", "10"), &onClass);
    ASSERT_FALSE(onClass->getInstanceName().IsNull());
    EXPECT_EQ(onClass->getInstanceName()->getNumberOfKeyProperties(), 0u);
    EXPECT_EQ(text(onClass->getClassName()), "Oh_Thing");
    const std::string names = namesOf(onClass->getInputParameters());
    for (const char* name : {"ObjectName", "CLASSNAME", "Size"})
        EXPECT_NE(names.find(name), std::string::npos) << names;
}

TEST_F(InvokeMethodOperationTest, RefusedParametersNeverReachAProvider)
{
    const struct {
        const char* what;
        std::string target;
        std::string params;
        const char* logged;
    } cases[] = {
        {"names differing in case", instanceTarget(),
         paramValue("Size", "uint64", "1") + paramValue("SIZE", "uint64", "2"),
         "Duplicate Input Parameter: size"},
        {"a parameter named like the target", instanceTarget(),
         "<PARAMVALUE NAME=\"objectName\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>"
         "<INSTANCENAME CLASSNAME=\"Oh_Thing\"><KEYBINDING NAME=\"Id\"><KEYVALUE "
         "VALUETYPE=\"string\">t2</KEYVALUE></KEYBINDING></INSTANCENAME></VALUE.REFERENCE>"
         "</PARAMVALUE>",
         "Duplicate Input Parameter: objectname"},
        {"an unknown type", instanceTarget(), paramValue("Level", "bogus", "3"),
         "Unknown PARAMTYPE: PARAMVALUE NAME=Level PARAMTYPE=bogus on method Reset for class "
         "Oh_Thing"},
        {"no target", localNameSpace(), paramValue("Force", "boolean", "TRUE"),
         "No InstanceName or ClassName specified for extrinsic method Reset"},
    };
    for (const auto& c : cases) {
        w.reset();
        w.alpha.instances = {ohtest::instance("Oh_Thing", "t1")};
        const LogMark caseLog = mark();
        WXNSmrPtr<InvokeMethodOperation> op;
        const Reply r = invoke("Reset", c.target, c.params, &op);
        EXPECT_EQ(r.status, 4) << c.what;
        EXPECT_EQ(errorCodeOf(r.body), "4") << c.what << ": " << r.body;
        EXPECT_EQ(caseLog.count(c.logged), 1u) << c.what << "\n" << caseLog.all();
        EXPECT_TRUE(ohtest::allCalls(w).empty()) << c.what;
        EXPECT_TRUE(op->getInputParameters().IsNull()) << c.what;
        EXPECT_EQ(r.body.find("RETURNVALUE"), std::string::npos) << c.what;
    }
}

TEST_F(InvokeMethodOperationTest, TheReturnValuesTypeNamesTheReturnValue)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > none;
    const struct {
        const char* what;
        WXNSmrPtr<IWexaValue> returned;
        const char* startTag;
    } cases[] = {
        {"uint32", WXNSmrPtr<IWexaValue>(new CWexaValue(0u, CWexaType::uint32)),
         "<RETURNVALUE PARAMTYPE=\"uint32\">"},
        {"string", textValue("ok"), "<RETURNVALUE PARAMTYPE=\"string\">"},
        {"reference", WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::path("Oh_Thing", "t9"))),
         "<RETURNVALUE PARAMTYPE=\"reference\">"},
        {"embedded instance",
         WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::instance("Oh_Thing", "t8"))),
         "<RETURNVALUE PARAMTYPE=\"string\" EmbeddedObject=\"instance\">"},
    };
    for (const auto& c : cases) {
        w.reset();
        w.alpha.instances = {ohtest::instance("Oh_Thing", "t1")};
        w.alpha.returnValue = c.returned;
        const Reply r = invoke("Reset", instanceTarget(), "");
        EXPECT_EQ(r.status, 0) << c.what;
        const bool embedded = std::string(c.what) == "embedded instance";
        EXPECT_EQ(r.body, "<SIMPLERSP><METHODRESPONSE NAME=\"Reset\">" + std::string(c.startTag) +
                              value(*c.returned, embedded) +
                              "</RETURNVALUE></METHODRESPONSE></SIMPLERSP>")
            << c.what;
    }

    // A method without a return value and without outputs.
    w.reset();
    w.alpha.instances = {ohtest::instance("Oh_Thing", "t1")};
    const Reply empty = invoke("Reset", instanceTarget(), "");
    EXPECT_EQ(empty.body,
              "<SIMPLERSP><METHODRESPONSE NAME=\"Reset\"><RETURNVALUE><VALUE></VALUE>"
              "</RETURNVALUE></METHODRESPONSE></SIMPLERSP>");
}

TEST_F(InvokeMethodOperationTest, AFailureWhileWritingEndsWithAnUnhandledExceptionError)
{
    w.alpha.returnValue = WXNSmrPtr<IWexaValue>(new BrokenValue());
    w.alpha.outParameters = {output("Job", textValue("j1"))};
    const Reply r = invoke("Reset", instanceTarget(), "");
    EXPECT_EQ(r.status, 1);
    // The ERROR follows what was written; the outputs are not written.
    const std::string start =
        "<SIMPLERSP><METHODRESPONSE NAME=\"Reset\"><RETURNVALUE PARAMTYPE=\"string\">";
    const std::string end = text(CIMXMLUtil::createCIMErrorMsg(1, "Unhandled Exception")) +
                            "\n</METHODRESPONSE></SIMPLERSP>";
    EXPECT_EQ(r.body.rfind(start, 0), 0u) << r.body;
    ASSERT_GE(r.body.size(), end.size());
    EXPECT_EQ(r.body.substr(r.body.size() - end.size()), end) << r.body;
    EXPECT_EQ(r.body.find("Job"), std::string::npos) << r.body;
    EXPECT_EQ(log->count("cimxmlpa::InvokeMethodOperation::writeResponse Unhandled Exception "
                         "writing response for method Reset"),
              1u)
        << log->all();
}

TEST_F(InvokeMethodOperationTest, TheMethodNameIsEscapedInTheReply)
{
    w.alpha.returnValue = textValue("ok");
    const Reply r = invoke("Re&amp;set&quot;&lt;", instanceTarget(), "");
    EXPECT_EQ(r.body.rfind("<SIMPLERSP><METHODRESPONSE NAME=\"Re&amp;set&quot;&lt;\">", 0), 0u)
        << r.body;
    EXPECT_EQ(ohtest::allCalls(w).back(), "OhAlpha: executeMethod t1 Re&set\"<");
}

TEST_F(InvokeMethodOperationTest, ProviderStatusesReachTheClientMapped)
{
    const struct {
        int providerCode;
        const char* written;
    } cases[] = {{17, "17"}, {6, "6"},  {4, "4"}, {7, "7"},
                 {2, "2"},   {16, "1"}, {5, "1"}, {13, "1"}};
    for (const auto& c : cases) {
        w.reset();
        w.alpha.instances = {ohtest::instance("Oh_Thing", "t1")};
        w.alpha.methodMode = ohtest::TestProvider::THROW_WEXA;
        w.alpha.failCode = c.providerCode;
        const Reply r = invoke("Reset", instanceTarget(), "");
        EXPECT_EQ(errorCodeOf(r.body), c.written) << c.providerCode << ": " << r.body;
        EXPECT_EQ(std::to_string(r.status), c.written) << c.providerCode;
        EXPECT_NE(r.body.find("provider failed"), std::string::npos) << c.providerCode;
    }

    const struct {
        int given;
        int kept;
    } codes[] = {{1, 1},   {2, 2},  {3, 3}, {4, 4}, {6, 6},  {7, 7},
                 {17, 17}, {16, 1}, {5, 1}, {0, 1}, {-2, 1}, {1000, 1}};
    for (const auto& c : codes) {
        WXNSmrPtr<InvokeMethodOperation> op;
        w.reset();
        w.alpha.instances = {ohtest::instance("Oh_Thing", "t1")};
        invoke("Reset", instanceTarget(), "", &op);
        op->setErrorCode(c.given);
        EXPECT_EQ(op->getErrorCode(), c.kept) << c.given;
    }
}

std::string typedTarget()
{
    return "<LOCALINSTANCEPATH>" + localNameSpace() + instanceName("Cxa_Typed", "t1") +
           "</LOCALINSTANCEPATH>";
}

// A PARAMVALUE without PARAMTYPE: plain text until the declaration types it.
std::string untyped(const char* name, const char* text)
{
    return std::string("<PARAMVALUE NAME=\"") + name + "\"><VALUE>" + text +
           "</VALUE></PARAMVALUE>";
}

TEST_F(InvokeMethodOperationTest, TheTargetClassMustBeKnown)
{
    const std::string unknown = "<LOCALINSTANCEPATH>" + localNameSpace() +
                                instanceName("Oh_Nowhere", "t1") + "</LOCALINSTANCEPATH>";
    const Reply r = invoke("Reset", unknown, paramValue("Force", "boolean", "TRUE"));
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(errorCodeOf(r.body), "6") << r.body;
    EXPECT_EQ(log->count("Class Oh_Nowhere is not known in namespace " + std::string(NS)), 1u)
        << log->all();
    EXPECT_TRUE(ohtest::allCalls(w).empty());
}

TEST_F(InvokeMethodOperationTest, InputsOfADeclaredMethodAreTypedFromTheDeclaration)
{
    WXNSmrPtr<InvokeMethodOperation> op;
    invoke("scale", typedTarget(), untyped("factor", "0x10") + untyped("Label", "big"), &op);
    const ParameterList inputs = op->getInputParameters();
    ASSERT_FALSE(inputs.IsNull());
    const std::string names = "," + namesOf(inputs) + ",";
    for (const char* name : {",ObjectName,", ",Factor,", ",Label,"})
        EXPECT_NE(names.find(name), std::string::npos) << names << ": named as declared";
    EXPECT_EQ(std::count(names.begin(), names.end(), ','), 4) << names;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*inputs);
    while (it()) {
        if (text(it.key()->getName()) != "Factor")
            continue;
        EXPECT_EQ(text(it.key()->getValue()->getType()->getName()), "uint32");
        EXPECT_EQ(it.key()->getValue()->getAsUInt(), 16u);
    }

    const struct {
        const char* what;
        std::string params;
        const char* logged;
    } refused[] = {
        {"text that is no number", untyped("Factor", "abc"),
         "Parameter 'Factor' cannot take \"abc\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"a typed value that does not fit", paramValue("Factor", "string", "-3"),
         "Parameter 'Factor' cannot take \"-3\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"a number its own type refused", paramValue("Factor", "uint32", "-1"),
         "Parameter 'Factor' cannot take \"-1\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"a sign twice", paramValue("Factor", "uint32", "--5"),
         "Parameter 'Factor' cannot take \"--5\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"an array for a number",
         "<PARAMVALUE NAME=\"Factor\" PARAMTYPE=\"uint32\"><VALUE.ARRAY><VALUE>1</VALUE></VALUE.ARRAY>"
         "</PARAMVALUE>",
         "Parameter 'Factor' cannot take an array: it takes a whole number from 0 to 4294967295 (uint32)."},
        {"an unknown extra parameter", untyped("Factor", "2") + untyped("Speed", "1"),
         "Method Scale has no input parameter Speed"},
        {"an output parameter given as input", untyped("Factor", "2") + untyped("Result", "1"),
         "Method Scale has no input parameter Result"},
        {"a required parameter missing", untyped("Label", "x"),
         "The required parameter Factor of method Scale is missing"},
    };
    for (const auto& c : refused) {
        w.reset();
        const LogMark caseLog = mark();
        WXNSmrPtr<InvokeMethodOperation> refusedOp;
        const Reply r = invoke("Scale", typedTarget(), c.params, &refusedOp);
        EXPECT_EQ(r.status, 4) << c.what;
        EXPECT_EQ(errorCodeOf(r.body), "4") << c.what << ": " << r.body;
        EXPECT_EQ(caseLog.count(c.logged), 1u) << c.what << "\n" << caseLog.all();
        EXPECT_TRUE(refusedOp->getInputParameters().IsNull()) << c.what;
        // The client reads what was refused.
        const std::string described =
            "DESCRIPTION=\"" +
            text(CIMUtil::xmlEncode(CIMXMLUtil::getStatusCodeDescription(4) + " (" + c.logged + ")")) +
            "\"";
        EXPECT_NE(r.body.find(described), std::string::npos) << c.what << ": " << r.body;
    }
}

}  // namespace
