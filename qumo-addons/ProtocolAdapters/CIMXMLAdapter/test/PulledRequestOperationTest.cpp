// How the eleven pulled-enumeration operations read a request: the name
// sets, the order in which parameters are read and where reading stops,
// the statuses and log lines of refusals (answered before the handler with
// the ERROR element alone), the values accepted, and each class's status
// filter.
#include <algorithm>
#include <functional>

#include "CloseEnumerationOperation.h"
#include "OpenAssociatorInstancesOperation.h"
#include "OpenEnumerateInstancePathsOperation.h"
#include "OpenEnumerateInstancesOperation.h"
#include "OpenQueryInstancesOperation.h"
#include "OpenReferenceInstancesOperation.h"
#include "PullInstancesOperation.h"
#include "PullInstancesWithPathOperation.h"
#include "PulledOperationTestSupport.h"

using namespace cxapulltest;

namespace {

const std::string OEI = "cimxmlpa::OpenEnumerateInstancesOperation::initialize ";
const std::string OEIP = "cimxmlpa::OpenEnumerateInstancePathsOperation::initialize ";
const std::string ORI = "cimxmlpa::OpenReferenceInstancesOperation::initialize ";
const std::string OAI = "cimxmlpa::OpenAssociatorInstancesOperation::initialize ";
const std::string OQI = "cimxmlpa::OpenQueryInstancesOperation::initialize ";
const std::string PIWP = "cimxmlpa::PullInstancesWithPathOperation::initialize ";
const std::string CE = "cimxmlpa::CloseEnumerationOperation::initialize ";

typedef LoggedOperationTest PulledRequestOperationTest;

// What a refused count is answered with: the one reader's words.
std::string countWords(const std::string& parameter, const std::string& text)
{
    return "Parameter '" + parameter + "' cannot take \"" + text +
           "\": it takes a whole number from 0 to 4294967295 (uint32).";
}

// What a refused flag is answered with: the one reader's words.
std::string flagWords(const std::string& parameter, const std::string& text)
{
    return "Parameter '" + parameter + "' cannot take \"" + text + "\": it takes TRUE or FALSE (boolean).";
}

std::string query(const std::string& text, const std::string& language = "DMTF:CQL")
{
    return param("FilterQuery", value(text)) + param("FilterQueryLanguage", value(language));
}

TEST_F(PulledRequestOperationTest, RefusedRequestsAreAnsweredBeforeTheHandler)
{
    const std::string thing = classNameParam("Oh_Thing");
    const std::string source = sourceParam("Oh_Thing", "t1");
    const std::string pull = contextParam("c1");
    struct Case {
        const char* name;
        const char* method;
        std::string params;
        int status;
        std::vector<std::string> logged;
        std::vector<std::string> notLogged;
        std::string described = "";  // the ERROR's words after the status's
    } cases[] = {
        // Name sets.
        {"a name given twice in two letter cases",
         "OpenEnumerateInstances",
         thing + param("classname", "<CLASSNAME NAME=\"Oh_Thing\"/>"),
         4,
         {"has duplicate parameter"},
         {}},
        {"a parameter of another operation",
         "OpenEnumerateInstancePaths",
         thing + propertyList({"Id"}),
         4,
         {"has unsupported parameter 'PropertyList'"},
         {}},
        {"Pull without MaxObjectCount",
         "PullInstances",
         pull,
         4,
         {"missing required parameter 'MaxObjectCount'"},
         {}},
        {"Pull with an Open's parameter",
         "PullInstancesWithPath",
         pull + maxParam(1) + param("OperationTimeout", value("5")),
         4,
         {"has unsupported parameter 'OperationTimeout'"},
         {}},
        {"Close with MaxObjectCount",
         "CloseEnumeration",
         pull + maxParam(1),
         4,
         {"has unsupported parameter 'MaxObjectCount'"},
         {}},
        {"Close without a context",
         "CloseEnumeration",
         "",
         4,
         {"missing required parameter 'EnumerationContext'"},
         {}},
        {"paths form with IncludeClassOrigin",
         "OpenReferenceInstancePaths",
         source + param("IncludeClassOrigin", value("true")),
         4,
         {"has unsupported parameter 'IncludeClassOrigin'"},
         {}},
        {"query with a ClassName",
         "OpenQueryInstances",
         query("SELECT * FROM Oh_Thing") + thing,
         4,
         {"has unsupported parameter 'ClassName'"},
         {}},
        // Counts. An empty VALUE, or one of blanks, holds no number.
        {"MaxObjectCount empty",
         "OpenEnumerateInstances",
         thing + param("MaxObjectCount", value("")),
         4,
         {OEI + "Invalid value for maxObjectCount: "},
         {},
         countWords("MaxObjectCount", "")},
        {"OperationTimeout of a blank",
         "OpenAssociatorInstances",
         source + param("OperationTimeout", value(" ")),
         4,
         {OAI + "Invalid value for operationTimeout: "},
         {},
         countWords("OperationTimeout", " ")},
        {"a Pull's MaxObjectCount closed in its tag",
         "PullInstancesWithPath",
         pull + param("MaxObjectCount", "<VALUE/>"),
         4,
         {PIWP + "Invalid value for maxObjectCount: "},
         {},
         countWords("MaxObjectCount", "")},
        {"LocalOnly, of no effect, is a flag all the same",
         "OpenEnumerateInstances",
         thing + param("LocalOnly", value("yes")),
         4,
         {OEI + "Invalid value for localOnly: yes"},
         {},
         flagWords("LocalOnly", "yes")},
        {"IncludeQualifiers 1",
         "OpenEnumerateInstances",
         thing + param("IncludeQualifiers", value("1")),
         4,
         {OEI + "Invalid value for includeQualifiers: 1"},
         {},
         flagWords("IncludeQualifiers", "1")},
        {"MaxObjectCount -1",
         "OpenEnumerateInstances",
         thing + param("MaxObjectCount", value("-1")),
         4,
         {OEI + "Invalid value for maxObjectCount: -1"},
         {},
         countWords("MaxObjectCount", "-1")},
        {"MaxObjectCount ++5",
         "PullInstancesWithPath",
         pull + param("MaxObjectCount", value("++5")),
         4,
         {PIWP + "Invalid value for maxObjectCount: ++5"},
         {},
         countWords("MaxObjectCount", "++5")},
        {"MaxObjectCount 1.0",
         "OpenEnumerateInstancePaths",
         thing + param("MaxObjectCount", value("1.0")),
         4,
         {OEIP + "Invalid value for maxObjectCount: 1.0"},
         {},
         countWords("MaxObjectCount", "1.0")},
        {"MaxObjectCount with a blank inside",
         "PullInstancesWithPath",
         pull + param("MaxObjectCount", value("5 5")),
         4,
         {"Invalid value for maxObjectCount: 5 5"},
         {},
         countWords("MaxObjectCount", "5 5")},
        {"MaxObjectCount past 32 bits",
         "OpenEnumerateInstances",
         thing + param("MaxObjectCount", value("4294967296")),
         4,
         {OEI + "Invalid value for maxObjectCount: 4294967296"},
         {},
         countWords("MaxObjectCount", "4294967296")},
        {"OperationTimeout past 32 bits",
         "OpenEnumerateInstances",
         thing + param("OperationTimeout", value("99999999999999999999")),
         4,
         {OEI + "Invalid value for operationTimeout: 99999999999999999999"},
         {},
         countWords("OperationTimeout", "99999999999999999999")},
        {"a line break in a logged value is escaped",
         "OpenEnumerateInstances",
         thing + param("MaxObjectCount", value("1&#10;2")),
         4,
         {OEI + "Invalid value for maxObjectCount: 1\\x0a2"},
         {},
         countWords("MaxObjectCount", "1\n2")},
        // ContinueOnError.
        {"ContinueOnError TRUE",
         "OpenEnumerateInstances",
         thing + param("ContinueOnError", value("TRUE")),
         26,
         {OEI + "ContinueOnError=true is not supported: TRUE"},
         {}},
        {"ContinueOnError yes",
         "OpenAssociatorInstances",
         source + param("ContinueOnError", value("yes")),
         4,
         {OAI + "Invalid value for continueOnError: yes"},
         {},
         flagWords("ContinueOnError", "yes")},
        // Filters: refused, and reading goes on except in the paths Open.
        {"a filter and a bad count",
         "OpenEnumerateInstances",
         thing + param("FilterQuery", value("x")) + param("MaxObjectCount", value("abc")),
         25,
         {OEI + "Query paramerter is not supported" + "x",
          OEI + "Invalid value for maxObjectCount: abc"},
         {}},
        {"paths Open stops at the first filter",
         "OpenEnumerateInstancePaths",
         thing + param("FilterQueryLanguage", value("DMTF:CQL")) +
             param("FilterQuery", value("x")) + param("OperationTimeout", value("abc")),
         25,
         {OEIP + "QueryLanguage paramert is not supportedDMTF:CQL"},
         {"Query paramerter", "operationTimeout"}},
        {"references read on after a filter",
         "OpenReferenceInstances",
         source + param("FilterQueryLanguage", value("DMTF:CQL")) +
             param("ContinueOnError", value("true")),
         25,
         {ORI + "QueryLanguage paramert is not supportedDMTF:CQL",
          ORI + "ContinueOnError=true is not supported: true"},
         {}},
        {"associators read on after a filter",
         "OpenAssociatorInstances",
         source + param("FilterQuery", value("x")) + param("MaxObjectCount", value("abc")),
         25,
         {OAI + "Query paramerter is not supportedx",
          OAI + "Invalid value for maxObjectCount: abc"},
         {}},
        // The Opens' own parameters.
        {"ClassName without a value",
         "OpenEnumerateInstances",
         param("ClassName", ""),
         4,
         {OEI + "Missing ClassName parameter."},
         {}},
        {"IncludeClassOrigin 1 stops the reading",
         "OpenEnumerateInstances",
         thing + param("IncludeClassOrigin", value("1")) + param("DeepInheritance", value("x")),
         4,
         {OEI + "Invalid value for includeClassOrigin: 1"},
         {"deepInheritance"},
         flagWords("IncludeClassOrigin", "1")},
        {"DeepInheritance x",
         "OpenEnumerateInstances",
         thing + param("DeepInheritance", value("x")),
         4,
         {OEI + "Invalid value for deepInheritance: x"},
         {},
         flagWords("DeepInheritance", "x")},
        {"PropertyList holding one value",
         "OpenEnumerateInstances",
         thing + param("PropertyList", value("Id")),
         1,
         {OEI + "Caught "},
         {}},
        {"InstanceName as a string",
         "OpenReferenceInstances",
         param("InstanceName", value("Oh_Thing.Id=\"t1\"")),
         4,
         {ORI + "Missing ClassName parameter."},
         {}},
        {"InstanceName without content",
         "OpenAssociatorInstancePaths",
         param("InstanceName", ""),
         4,
         {"cimxmlpa::OpenAssociatorInstancePathsOperation::initialize Missing ClassName "
          "parameter."},
         {}},
        {"IncludeClassOrigin yes stops the reading",
         "OpenReferenceInstances",
         source + param("IncludeClassOrigin", value("yes")) + param("MaxObjectCount", value("abc")),
         4,
         {ORI + "Invalid value for includeClassOrigin: yes"},
         {"maxObjectCount"},
         flagWords("IncludeClassOrigin", "yes")},
        // The query Open reads on after a missing query or language.
        {"empty query and language",
         "OpenQueryInstances",
         query("", ""),
         4,
         {OQI + "Missing Query parameter.", OQI + "Missing QueryLanguage parameter."},
         {}},
        {"empty query and ContinueOnError true",
         "OpenQueryInstances",
         query("") + param("ContinueOnError", value("true")),
         4,
         {OQI + "Missing Query parameter.",
          "initialize ContinueOnError=true is not supported: true"},
         {}},
        {"ReturnQueryResultClass 1",
         "OpenQueryInstances",
         query("SELECT * FROM Oh_Thing") + param("ReturnQueryResultClass", value("1")),
         4,
         {"initialize Invalid value for ReturnQueryResultClass: 1"},
         {OQI + "Invalid"},
         flagWords("ReturnQueryResultClass", "1")},
        {"ReturnQueryResultClass TRUE is not supported",
         "OpenQueryInstances",
         query("SELECT * FROM Oh_Thing") + param("ReturnQueryResultClass", value("TRUE")),
         7,
         {"ReturnQueryResultClass=true is not supported"},
         {}},
        {"a bad time-out stops the query Open before MaxObjectCount",
         "OpenQueryInstances",
         query("SELECT * FROM Oh_Thing") + param("OperationTimeout", value("abc")) +
             param("MaxObjectCount", value("-1")),
         4,
         {"initialize Invalid value for operationTimeout: abc"},
         {"maxObjectCount"},
         countWords("OperationTimeout", "abc")},
        {"query MaxObjectCount",
         "OpenQueryInstances",
         query("SELECT * FROM Oh_Thing") + param("MaxObjectCount", value("-1")),
         4,
         {OQI + "Invalid value for maxObjectCount: -1"},
         {},
         countWords("MaxObjectCount", "-1")},
        // Pull and Close.
        {"empty context stops the reading",
         "PullInstancesWithPath",
         param("EnumerationContext", value("")) + param("MaxObjectCount", value("-1")),
         4,
         {PIWP + "Missing EnumerationContext parameter."},
         {"maxObjectCount"}},
        {"Close with an empty context",
         "CloseEnumeration",
         param("EnumerationContext", ""),
         4,
         {CE + "Missing EnumerationContext parameter."},
         {}},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        const Reply r = call(c.method, c.params);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << log.all();
        EXPECT_EQ(r.body, pulledFrame(c.method, errorElement(c.status, c.described))) << c.name;
        for (const std::string& line : c.logged)
            EXPECT_TRUE(log.has(line)) << c.name << ": " << line << "\n" << log.all();
        for (const std::string& line : c.notLogged)
            EXPECT_FALSE(log.has(line)) << c.name << ": " << line << "\n" << log.all();
        EXPECT_TRUE(ohtest::allCalls(w).empty()) << c.name;
    }
}

TEST_F(PulledRequestOperationTest, AcceptedValuesReachTheOperation)
{
    const std::string thing = classNameParam("Oh_Thing");
    const std::string source = sourceParam("Oh_Thing", "t1");
    struct Case {
        const char* name;
        const char* method;
        std::string params;
        std::function<std::string(WexaOperationBase&)> read;
        std::string expected;
    } cases[] = {
        {"defaults of OpenEnumerateInstances", "openenumerateinstances", thing,
         [](WexaOperationBase& op) {
             auto& o = dynamic_cast<cimxmlpa::OpenEnumerateInstancesOperation&>(op);
             return text(o.getOperationName()) + " " + text(o.getClassName()) + " " +
                    std::to_string(o.getMaxObjectCount()) + " " +
                    std::to_string(o.isOperationTimeoutPresent()) + " " +
                    std::to_string(o.getDeepInheritance()) + std::to_string(o.getClassOrigin()) +
                    " " + joined(o.getPropertyList());
         },
         "OpenEnumerateInstances Oh_Thing 0 0 10 null"},
        {"counts with leading zeros, flags in any case, lists lower-cased",
         "OpenEnumerateInstances",
         thing + param("MaxObjectCount", value("007")) + param("OperationTimeout", value("0030")) +
             param("DeepInheritance", value("FALSE")) + param("IncludeClassOrigin", value("True")) +
             param("ContinueOnError", value("False")) + propertyList({"Name", "name", "Caption"}) +
             param("LocalOnly", value("false")) + param("IncludeQualifiers", value("TRUE")),
         [](WexaOperationBase& op) {
             auto& o = dynamic_cast<cimxmlpa::OpenEnumerateInstancesOperation&>(op);
             return std::to_string(o.getMaxObjectCount()) + " " +
                    std::to_string(o.getOperationTimeout()) + " " +
                    std::to_string(o.getDeepInheritance()) + std::to_string(o.getClassOrigin()) +
                    " " + joined(o.getPropertyList());
         },
         "7 30 01 name,caption"},
        // A count is a uint32 as a VALUE gives one: blanks around, hexadecimal,
        // a plus sign.
        {"counts in every form of a VALUE", "OpenEnumerateInstances",
         thing + param("MaxObjectCount", value(" +5\n")) + param("OperationTimeout", value("+0x1E")),
         [](WexaOperationBase& op) {
             auto& o = dynamic_cast<cimxmlpa::OpenEnumerateInstancesOperation&>(op);
             return std::to_string(o.getMaxObjectCount()) + " " + std::to_string(o.getOperationTimeout());
         },
         "5 30"},
        {"a PropertyList without a value means all properties", "OpenEnumerateInstances",
         thing + param("PropertyList", ""),
         [](WexaOperationBase& op) {
             return joined(
                 dynamic_cast<cimxmlpa::OpenEnumerateInstancesOperation&>(op).getPropertyList());
         },
         "null"},
        {"the largest time-out reads as none given", "OpenEnumerateInstancePaths",
         thing + param("OperationTimeout", value("4294967295")) + param("MaxObjectCount", ""),
         [](WexaOperationBase& op) {
             auto& o = dynamic_cast<cimxmlpa::OpenEnumerateInstancePathsOperation&>(op);
             return std::to_string(o.isOperationTimeoutPresent()) + " " +
                    std::to_string(o.getMaxObjectCount());
         },
         "0 0"},
        {"the source path and filters of an associator Open", "OpenAssociatorInstances",
         source + param("AssocClass", value("Oh_Link")) + param("ResultClass", value("oh_other")) +
             param("Role", value("")) + param("ResultRole", value("Right")),
         [](WexaOperationBase& op) {
             auto& o = dynamic_cast<cimxmlpa::OpenAssociatorInstancesOperation&>(op);
             return text(o.getClassName()) + " " + text(o.getSourceInstance()->getClassname()) +
                    " " + text(o.getAssociationClass()) + "|" + text(o.getResultClass()) + "|" +
                    text(o.getRole()) + "|" + text(o.getResultRole());
         },
         "Oh_Thing Oh_Thing Oh_Link|oh_other||Right"},
        {"the reference Open's options", "OpenReferenceInstances",
         source + param("IncludeClassOrigin", value("FALSE")) +
             param("PropertyList", "<VALUE.ARRAY/>"),
         [](WexaOperationBase& op) {
             auto& o = dynamic_cast<cimxmlpa::OpenReferenceInstancesOperation&>(op);
             return std::to_string(o.getClassOrigin()) + " [" + joined(o.getPropertyList()) + "]";
         },
         "0 []"},
        {"the query and its language unchecked", "OpenQueryInstances",
         query("SELECT * FROM Oh_Thing", "Any language") +
             param("ReturnQueryResultClass", value("false")),
         [](WexaOperationBase& op) {
             auto& o = dynamic_cast<cimxmlpa::OpenQueryInstancesOperation&>(op);
             return text(o.getFilterQueryLanguage()) + "|" + text(o.getFilterQuery()) + "|" +
                    std::to_string(o.getReturnQueryResultClass());
         },
         "Any language|SELECT * FROM Oh_Thing|0"},
        {"a Pull's context as sent, its count empty", "PullInstancesWithPath",
         param("enumerationcontext", value(" Ctx ")) + param("MaxObjectCount", ""),
         [](WexaOperationBase& op) {
             auto& o = dynamic_cast<cimxmlpa::PullInstancesWithPathOperation&>(op);
             return "[" + text(o.getEnumerationContext()) + "] " +
                    std::to_string(o.getMaxObjectCount());
         },
         "[ Ctx ] 0"},
        {"a Close's context", "CloseEnumeration", contextParam("c-1"),
         [](WexaOperationBase& op) {
             return text(
                 dynamic_cast<cimxmlpa::CloseEnumerationOperation&>(op).getEnumerationContext());
         },
         "c-1"},
    };
    for (const Case& c : cases) {
        const WXNSmrPtr<WexaOperationBase> op = build(c.method, c.params);
        ASSERT_FALSE(op.IsNull()) << c.name;
        EXPECT_EQ(op->getErrorCode(), 0) << c.name << "\n" << log->all();
        EXPECT_TRUE(op->isValid()) << c.name;
        EXPECT_EQ(c.read(*op), c.expected) << c.name;
    }
}

TEST_F(PulledRequestOperationTest, EachClassLetsItsOwnStatusesThrough)
{
    const std::string thing = classNameParam("Oh_Thing");
    const std::string source = sourceParam("Oh_Thing", "t1");
    const std::string query =
        param("FilterQuery", value("q")) + param("FilterQueryLanguage", value("l"));
    const std::string pull = contextParam("c") + maxParam(1);
    const struct {
        const char* method;
        std::string params;
        std::vector<int> kept;
        // An unknown source class (5) is written as a bad parameter (4).
        bool sourceClassIsParameter = false;
    } classes[] = {
        {"OpenEnumerateInstances", thing, {1, 2, 3, 4, 5, 7, 14, 16, 22, 25, 26, 27, 28}},
        {"OpenEnumerateInstancePaths", thing, {1, 2, 3, 4, 5, 7, 14, 16, 22, 25, 26, 27, 28}},
        {"OpenReferenceInstances", source, {1, 2, 3, 4, 6, 7, 14, 16, 22, 25, 26, 27, 28}, true},
        {"OpenReferenceInstancePaths", source, {1, 2, 3, 4, 6, 7, 14, 16, 22, 25, 26, 27, 28}, true},
        {"OpenAssociatorInstances", source, {1, 2, 3, 4, 6, 7, 14, 16, 22, 25, 26, 27, 28}, true},
        {"OpenAssociatorInstancePaths", source, {1, 2, 3, 4, 6, 7, 14, 16, 22, 25, 26, 27, 28}, true},
        {"OpenQueryInstances", query, {1, 2, 3, 4, 5, 7, 14, 15, 16, 22, 26, 27, 28}},
        {"PullInstancesWithPath", pull, {1, 2, 3, 4, 7, 21, 23, 27, 28}},
        {"PullInstancePaths", pull, {1, 2, 3, 4, 7, 21, 23, 27, 28}},
        {"PullInstances", pull, {1, 2, 3, 4, 7, 21, 23, 27, 28}},
        {"CloseEnumeration", contextParam("c"), {1, 2, 3, 4, 7, 21, 23, 28}},
    };
    for (const auto& c : classes) {
        for (int status = -3; status <= 30; ++status) {
            const WXNSmrPtr<WexaOperationBase> op = build(c.method, c.params);
            ASSERT_EQ(op->getErrorCode(), 0) << c.method;
            op->setErrorCode(status);
            const bool kept = std::find(c.kept.begin(), c.kept.end(), status) != c.kept.end();
            const int written = kept ? status : (status == 5 && c.sourceClassIsParameter ? 4 : 1);
            EXPECT_EQ(op->getErrorCode(), written) << c.method << " " << status;
            EXPECT_FALSE(op->isValid()) << c.method << " " << status;
        }
    }
}

}  // namespace
