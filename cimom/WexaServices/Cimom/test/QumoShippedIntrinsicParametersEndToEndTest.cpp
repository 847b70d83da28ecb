// The real program qumo on the configuration shipped in config/ and its
// shipped providers, met by curl speaking CIM-XML as the administrator.
// Every flag and count an intrinsic operation takes, classic and pulled,
// is read one way: TRUE or FALSE in any letter case and a uint32, white
// space around either carrying nothing; an IPARAMVALUE without a VALUE is
// the NULL that leaves the default; a VALUE that holds no text, or only
// blanks, holds no flag and no number, and is refused as 1, yes and -1
// are, with CIM_ERR_INVALID_PARAMETER in the one reader's words. And the
// associations of an instance that is not there are asked for alike in
// every namespace: CIM_ERR_INVALID_PARAMETER for the classic operations,
// CIM_ERR_NOT_FOUND for the pulled ones, naming the instance.
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace
{

using servertest::between;
using servertest::contains;

std::string nameSpacePath(const std::string& nameSpace)
{
    std::string path = "<LOCALNAMESPACEPATH>";
    for (size_t at = 0;;) {
        const size_t slash = nameSpace.find('/', at);
        path += "<NAMESPACE NAME=\"" + nameSpace.substr(at, slash == std::string::npos ? slash : slash - at) + "\"/>";
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return path + "</LOCALNAMESPACEPATH>";
}

std::string profile(const std::string& instanceId)
{
    return "<INSTANCENAME CLASSNAME=\"CIM_RegisteredProfile\"><KEYBINDING NAME=\"InstanceID\"><KEYVALUE "
           "VALUETYPE=\"string\">" +
           instanceId + "</KEYVALUE></KEYBINDING></INSTANCENAME>";
}

std::string iparam(const std::string& name, const std::string& content)
{
    return "<IPARAMVALUE NAME=\"" + name + "\">" + content + "</IPARAMVALUE>";
}

// The ERROR element of a refusal in the reader's words; the text as sent.
std::string refused(const std::string& parameter, const std::string& text, const std::string& takes)
{
    return "<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "
           "(Parameter &apos;" +
           parameter + "&apos; cannot take &quot;" + text + "&quot;: it takes " + takes + ".)\"/>";
}

class QumoShippedIntrinsicParameters : public servertest::ShippedServerTest
{
protected:
    static void TearDownTestSuite()
    {
        if (server != nullptr) {
            EXPECT_EQ(4, server->stop()) << server->diagnostics();
            EXPECT_FALSE(contains(server->diagnostics(), "ERROR: AddressSanitizer")) << server->diagnostics();
            EXPECT_FALSE(contains(server->diagnostics(), "runtime error:")) << server->diagnostics();
        }
        ShippedServerTest::TearDownTestSuite();
    }

    // What an intrinsic call in the namespace answered, inside its
    // IMETHODRESPONSE.
    static std::string call(const std::string& method, const std::string& nameSpace, const std::string& parameters)
    {
        static int serial = 0;
        const std::string file = server->run + "/call" + std::to_string(++serial) + ".xml";
        const std::string answer = servertest::cimXmlPost(
            server->origin(false) + "/cimom", 30, "admin:" + server->password, file, method, nameSpace,
            "<IMETHODCALL NAME=\"" + method + "\">" + nameSpacePath(nameSpace) + parameters + "</IMETHODCALL>");
        return between(answer, "<IMETHODRESPONSE NAME=\"" + method + "\">", "</IMETHODRESPONSE>");
    }
    // "answered" for a call that succeeded, else its ERROR element. An
    // enumeration it opened is closed.
    static std::string outcome(const std::string& answer, const std::string& nameSpace = "interop")
    {
        const size_t error = answer.find("<ERROR ");
        if (error != std::string::npos)
            return answer.substr(error, answer.find("/>", error) + 2 - error);
        const std::string context =
            between(between(answer, "<PARAMVALUE NAME=\"EnumerationContext\"", "</PARAMVALUE>"), "<VALUE>", "</VALUE>");
        if (!context.empty() && !contains(answer, "<VALUE>TRUE</VALUE>")) {
            const std::string closed =
                call("CloseEnumeration", nameSpace, iparam("EnumerationContext", "<VALUE>" + context + "</VALUE>"));
            if (contains(closed, "<ERROR"))
                return "not closed: " + closed;
        }
        return contains(answer, "<IRETURNVALUE>") ? "answered" : "no answer: " + answer.substr(0, 500);
    }
    // The INSTANCENAME of the first registered profile of the namespace,
    // as EnumerateInstanceNames gives it.
    static std::string firstProfile(const std::string& nameSpace)
    {
        const std::string names =
            call("EnumerateInstanceNames", nameSpace, iparam("ClassName", "<CLASSNAME NAME=\"CIM_RegisteredProfile\"/>"));
        const std::string name = between(names, "<INSTANCENAME", "</INSTANCENAME>");
        return name.empty() ? name : "<INSTANCENAME" + name + "</INSTANCENAME>";
    }
};

TEST_F(QumoShippedIntrinsicParameters, EveryFlagAndCountIsReadOneWay)
{
    const std::string flag = "TRUE or FALSE (boolean)";
    const std::string count = "a whole number from 0 to 4294967295 (uint32)";
    const std::string profileClass = iparam("ClassName", "<CLASSNAME NAME=\"CIM_RegisteredProfile\"/>");
    const std::string named = firstProfile("interop");
    ASSERT_FALSE(named.empty()) << server->diagnostics();
    const std::string query =
        iparam("FilterQueryLanguage", "<VALUE>DMTF:CQL</VALUE>") +
        iparam("FilterQuery", "<VALUE>SELECT * FROM CIM_RegisteredProfile</VALUE>");
    // Each operation with what it needs besides the parameter.
    struct Operation {
        const char* method;
        std::string needs;
    };
    const Operation openEnumerate{"OpenEnumerateInstances", profileClass};
    const Operation openAssociators{"OpenAssociatorInstances", iparam("InstanceName", named)};
    const Operation openReferencePaths{"OpenReferenceInstancePaths", iparam("InstanceName", named)};
    const Operation openQuery{"OpenQueryInstances", query};
    const Operation enumerate{"EnumerateInstances", profileClass};
    const Operation get{"GetInstance", iparam("InstanceName", named)};
    const Operation getClass{"GetClass", profileClass};
    const Operation enumerateClasses{"EnumerateClasses", profileClass};
    const Operation classNames{"EnumerateClassNames", profileClass};
    const Operation associators{"Associators", iparam("ObjectName", named)};
    const Operation references{"References", iparam("ObjectName", named)};
    const struct {
        Operation op;
        const char* parameter;
        bool isFlag;
    } parameters[] = {
        {openEnumerate, "MaxObjectCount", false},    {openEnumerate, "OperationTimeout", false},
        {openEnumerate, "DeepInheritance", true},    {openEnumerate, "IncludeClassOrigin", true},
        {openEnumerate, "LocalOnly", true},          {openEnumerate, "IncludeQualifiers", true},
        {openEnumerate, "ContinueOnError", true},    {openAssociators, "MaxObjectCount", false},
        {openAssociators, "IncludeClassOrigin", true}, {openReferencePaths, "OperationTimeout", false},
        {openQuery, "ReturnQueryResultClass", true}, {openQuery, "MaxObjectCount", false},
        {enumerate, "DeepInheritance", true},        {enumerate, "IncludeClassOrigin", true},
        {enumerate, "LocalOnly", true},              {enumerate, "IncludeQualifiers", true},
        {get, "IncludeClassOrigin", true},           {get, "LocalOnly", true},
        {get, "IncludeQualifiers", true},            {getClass, "LocalOnly", true},
        {getClass, "IncludeQualifiers", true},       {getClass, "IncludeClassOrigin", true},
        {enumerateClasses, "DeepInheritance", true}, {enumerateClasses, "LocalOnly", true},
        {classNames, "DeepInheritance", true},       {associators, "IncludeClassOrigin", true},
        {associators, "IncludeQualifiers", true},    {references, "IncludeClassOrigin", true},
        {references, "IncludeQualifiers", true},
    };
    for (const auto& p : parameters) {
        const std::string takes = p.isFlag ? flag : count;
        // What the operation takes of the parameter: ContinueOnError and
        // ReturnQueryResultClass only false.
        const bool falseOnly = std::string(p.parameter) == "ContinueOnError" ||
                               std::string(p.parameter) == "ReturnQueryResultClass";
        const std::string good = p.isFlag ? (falseOnly ? "false" : "TRUE") : "5";
        const struct {
            std::string content;  // of the IPARAMVALUE
            std::string expected;
        } forms[] = {
            {"<VALUE>" + good + "</VALUE>", "answered"},
            {"<VALUE> " + good + "\n</VALUE>", "answered"},
            {"\n  <VALUE>" + good + "</VALUE>\n", "answered"},
            {"", "answered"},
            {"<VALUE></VALUE>", refused(p.parameter, "", takes)},
            {"<VALUE/>", refused(p.parameter, "", takes)},
            {"<VALUE> </VALUE>", refused(p.parameter, " ", takes)},
            {"<VALUE>yes</VALUE>", refused(p.parameter, "yes", takes)},
            {"<VALUE>1</VALUE>", p.isFlag ? refused(p.parameter, "1", takes) : "answered"},
            {"<VALUE>-1</VALUE>", refused(p.parameter, "-1", takes)},
        };
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(p.op.method) + " " + p.parameter + " " + f.content);
            EXPECT_EQ(f.expected, outcome(call(p.op.method, "interop", p.op.needs + iparam(p.parameter, f.content))));
        }
    }
    // What the server does not support is told as such.
    EXPECT_EQ("<ERROR CODE=\"26\" DESCRIPTION=\"The CIM Server does not support continuation on error.\"/>",
              outcome(call("OpenEnumerateInstances", "interop",
                           profileClass + iparam("ContinueOnError", "<VALUE>TRUE</VALUE>"))));
}

TEST_F(QumoShippedIntrinsicParameters, TheAssociationsOfAnInstanceThatIsNotThereAreRefusedAlikeInEveryNamespace)
{
    const struct {
        const char* method;
        const char* source;  // the parameter that names the instance
        std::string refusal;
    } operations[] = {
        {"Associators", "ObjectName", "<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "},
        {"AssociatorNames", "ObjectName", "<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "},
        {"References", "ObjectName", "<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "},
        {"ReferenceNames", "ObjectName", "<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "},
        {"OpenAssociatorInstances", "InstanceName", "<ERROR CODE=\"6\" DESCRIPTION=\"The requested object cannot be found. "},
        {"OpenAssociatorInstancePaths", "InstanceName", "<ERROR CODE=\"6\" DESCRIPTION=\"The requested object cannot be found. "},
        {"OpenReferenceInstances", "InstanceName", "<ERROR CODE=\"6\" DESCRIPTION=\"The requested object cannot be found. "},
        {"OpenReferenceInstancePaths", "InstanceName", "<ERROR CODE=\"6\" DESCRIPTION=\"The requested object cannot be found. "},
    };
    for (const char* nameSpace : {"interop", "root/vantor"}) {
        const std::string there = firstProfile(nameSpace);
        ASSERT_FALSE(there.empty()) << nameSpace << server->diagnostics();
        for (const auto& o : operations) {
            SCOPED_TRACE(std::string(nameSpace) + " " + o.method);
            EXPECT_EQ(o.refusal + "(Not found: CIM_RegisteredProfile.InstanceID=&quot;SNIA+Nowhere+0.0&quot;)\"/>",
                      outcome(call(o.method, nameSpace, iparam(o.source, profile("SNIA+Nowhere+0.0")))));
            // An Open hands the first results over at once.
            const std::string first =
                std::string(o.method).compare(0, 4, "Open") == 0 ? iparam("MaxObjectCount", "<VALUE>10</VALUE>") : "";
            const std::string found = call(o.method, nameSpace, iparam(o.source, there) + first);
            EXPECT_EQ("answered", outcome(found, nameSpace));
            EXPECT_TRUE(contains(found, "<INSTANCENAME") || contains(found, "<VALUE.INSTANCEWITHPATH>")) << found;
        }
    }
}

}  // namespace
