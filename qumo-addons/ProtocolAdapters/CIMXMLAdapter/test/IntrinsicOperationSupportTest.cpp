// What every intrinsic operation shares: the parameter-name check, the
// reading of flags, counts and property lists, and each operation's status
// mapping.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CIMXMLUtil.h"
#include "CreateInstanceOperation.h"
#include "DeleteInstanceOperation.h"
#include "EnumerateInstanceNamesOperation.h"
#include "EnumerateInstancesOperation.h"
#include "GetInstanceOperation.h"
#include "GetPropertyOperation.h"
#include "IntrinsicOperationSupport.h"
#include "IntrinsicOperationTestSupport.h"
#include "ModifyInstanceOperation.h"
#include "SetPropertyOperation.h"

using namespace cxaoptest;
using cimxmlpa::IntrinsicOperationSupport;

namespace {

const char* const kValidation = "cimxmlpa::CIMXMLUtil::validateParameterNames";

TEST(IntrinsicOperationSupport, ParameterNamesAreCheckedWithoutCaseAndEveryFaultIsLogged)
{
    const std::set<WXNString> required = {"instancename", "PropertyName"};
    const std::set<WXNString> optional = {"NewValue"};
    const std::string path = instanceName("Oh_Thing", "a");
    struct Case {
        const char* name;
        std::string params;
        bool valid;
        std::vector<std::string> lines;  // validation lines, in order
    } cases[] = {
        {"exact names", param("InstanceName", path) + param("PropertyName", value("Id")), true, {}},
        {"names in other cases",
         param("INSTANCENAME", path) + param("propertyname", value("Id")) +
             param("NEWVALUE", value("x")),
         true,
         {}},
        {"unsupported and missing",
         param("PropertyName", value("Id")) + param("LocalOnly", value("TRUE")),
         false,
         {"Operation 'SetProperty' has unsupported parameter 'LocalOnly'",
          "Operation 'SetProperty' missing required parameter 'instancename'"}},
        {"duplicate, even with valid values",
         param("InstanceName", path) + param("instanceName", path) +
             param("PropertyName", value("Id")),
         false,
         {"Operation 'SetProperty' has duplicate parameter 'InstanceName'"}},
        {"nothing at all",
         "",
         false,
         {"Operation 'SetProperty' missing required parameter 'instancename'",
          "Operation 'SetProperty' missing required parameter 'PropertyName'"}},
    };
    for (const Case& c : cases) {
        ohtest::ServerLog log;
        ParsedCall parsed("SetProperty", c.params);
        ASSERT_FALSE(parsed.call.IsNull()) << c.name;
        EXPECT_EQ(cimxmlpa::CIMXMLUtil::validateParameterNames(parsed.call, required, optional),
                  c.valid)
            << c.name;
        EXPECT_EQ(log.count(kValidation), c.lines.size()) << c.name << "\n" << log.all();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.has(std::string(kValidation) + " " + line))
                << c.name << ": " << line << "\n" << log.all();
    }
}

TEST(IntrinsicOperationSupport, FlagsCountsAndPropertyListsFollowTheReadingRules)
{
    typedef IntrinsicOperationSupport S;
    const std::string flagWords = "it takes TRUE or FALSE (boolean).";
    const std::string countWords = "it takes a whole number from 0 to 4294967295 (uint32).";
    struct TypedCase {
        std::string params;
        S::Outcome expected;
        int value;              // the flag (0 or 1) or the count read, -1 as it was
        std::string described;  // the refusal's words
    } flags[] = {
        {"", S::ABSENT, -1, ""},
        {param("DeepInheritance", ""), S::ABSENT, -1, ""},
        {param("DeepInheritance", value("TRUE")), S::READ, 1, ""},
        {param("deepinheritance", value("true")), S::READ, 1, ""},
        {param("DeepInheritance", value("False")), S::READ, 0, ""},
        {param("DeepInheritance", value("\n  TRUE \t")), S::READ, 1, ""},
        {param("DeepInheritance", "\n  " + value("false") + "\n"), S::READ, 0, ""},
        {param("DeepInheritance", value("")), S::REFUSED, -1,
         "Parameter 'DeepInheritance' cannot take \"\": " + flagWords},
        {param("DeepInheritance", "<VALUE/>"), S::REFUSED, -1,
         "Parameter 'DeepInheritance' cannot take \"\": " + flagWords},
        {param("DeepInheritance", value(" ")), S::REFUSED, -1,
         "Parameter 'DeepInheritance' cannot take \" \": " + flagWords},
        {param("DeepInheritance", value("yes")), S::REFUSED, -1,
         "Parameter 'DeepInheritance' cannot take \"yes\": " + flagWords},
        {param("DeepInheritance", value("1")), S::REFUSED, -1,
         "Parameter 'DeepInheritance' cannot take \"1\": " + flagWords},
    };
    TypedCase counts[] = {
        {"", S::ABSENT, -1, ""},
        {param("MaxObjectCount", ""), S::ABSENT, -1, ""},
        {param("MaxObjectCount", value(" 0x1E ")), S::READ, 30, ""},
        {param("MaxObjectCount", value("007")), S::READ, 7, ""},
        {param("MaxObjectCount", value("")), S::REFUSED, -1,
         "Parameter 'MaxObjectCount' cannot take \"\": " + countWords},
        {param("MaxObjectCount", "<VALUE/>"), S::REFUSED, -1,
         "Parameter 'MaxObjectCount' cannot take \"\": " + countWords},
        {param("MaxObjectCount", value(" ")), S::REFUSED, -1,
         "Parameter 'MaxObjectCount' cannot take \" \": " + countWords},
        {param("MaxObjectCount", value("-1")), S::REFUSED, -1,
         "Parameter 'MaxObjectCount' cannot take \"-1\": " + countWords},
    };
    const auto check = [&](const TypedCase& c, const char* name, const char* logName, bool flag) {
        SCOPED_TRACE(c.params);
        ohtest::ServerLog log;
        ParsedCall parsed("EnumerateInstances", c.params);
        ASSERT_FALSE(parsed.call.IsNull());
        ParsedCall valid("EnumerateInstances", param("ClassName", "<CLASSNAME NAME=\"Oh_Thing\"/>"));
        cimxmlpa::EnumerateInstancesOperation op(nullptr, valid.call, ohtest::token());
        ASSERT_EQ(op.getErrorCode(), 0);
        int read = -1;
        S::Outcome outcome;
        if (flag) {
            bool b = false;
            outcome = S::readFlag(op, *parsed.call, name, logName, "src", b);
            if (outcome == S::READ)
                read = b;
        } else {
            WXNuint32 n = 0;
            outcome = S::readCount(op, *parsed.call, name, logName, "src", n);
            if (outcome == S::READ)
                read = static_cast<int>(n);
        }
        EXPECT_EQ(c.expected, outcome);
        EXPECT_EQ(c.value, read);
        EXPECT_EQ(c.expected == S::REFUSED ? 4 : 0, op.getErrorCode());
        const WXNSmrPtr<WexaBaseException> error = op.getErrorContext();
        EXPECT_EQ(c.described, error.IsNull() ? std::string() : std::string(error->getMessage().data()));
        EXPECT_EQ(c.expected == S::REFUSED ? 1u : 0u, log.count(std::string("src Invalid value for ") + logName + ": "))
            << log.all();
    };
    for (const TypedCase& c : flags)
        check(c, "DeepInheritance", "deepInheritance", true);
    for (const TypedCase& c : counts)
        check(c, "MaxObjectCount", "maxObjectCount", false);

    struct ListCase {
        std::string params;
        const char* expected;  // null: no list (all properties)
    } lists[] = {
        {"", nullptr},
        {param("PropertyList", ""), nullptr},
        {param("PropertyList", "<VALUE.ARRAY></VALUE.ARRAY>"), ""},
        {propertyList({"Name", "NAME", "Id", "name"}), "name,id"},
        {propertyList({"B", "a"}), "b,a"},
    };
    for (const ListCase& c : lists) {
        ParsedCall parsed("EnumerateInstances", c.params);
        ASSERT_FALSE(parsed.call.IsNull()) << c.params;
        const WXNSmrPtr<WXNValSlist<WXNString> > list = S::readPropertyList(*parsed.call);
        if (c.expected == nullptr) {
            EXPECT_TRUE(list.IsNull()) << c.params;
            continue;
        }
        ASSERT_FALSE(list.IsNull()) << c.params;
        std::string joined;
        for (WXNValSlistIterator<WXNString> it(*list); it();)
            joined += (joined.empty() ? "" : ",") + text(it.key());
        EXPECT_EQ(joined, c.expected) << c.params;
    }
}

TEST(IntrinsicOperationSupport, InstancePathsMustBeReferenceValues)
{
    struct Case {
        std::string params;
        bool usable;
    } cases[] = {
        {param("InstanceName", instanceName("Oh_Thing", "a")), true},
        {param("InstanceName", value("Oh_Thing.Id=\"a\"")), false},
        {param("InstanceName", "<CLASSNAME NAME=\"Oh_Thing\"/>"), false},
        {param("InstanceName", ""), false},
        {"", false},
    };
    for (const Case& c : cases) {
        ParsedCall parsed("GetInstance", c.params);
        ASSERT_FALSE(parsed.call.IsNull()) << c.params;
        const WXNSmrPtr<IWexaInstanceName> path =
            IntrinsicOperationSupport::readInstancePath(*parsed.call, "instancename");
        EXPECT_EQ(!path.IsNull(), c.usable) << c.params;
        if (!path.IsNull()) {
            EXPECT_EQ(text(path->getClassname()), "Oh_Thing");
        }
    }
}

// Each operation keeps the codes DSP0200 lists for it and reports any
// other as 1; the mapping applies to every code given to setErrorCode.
TEST(IntrinsicOperationSupport, EachOperationKeepsOnlyItsOwnStatuses)
{
    typedef std::function<WXNSmrPtr<WexaOperationBase>(WXNSmrPtr<WXNCIMMethodCall>&)> Factory;
    const std::string path = param("InstanceName", instanceName("Oh_Thing", "a"));
    struct Case {
        const char* method;
        std::string params;
        Factory make;
        std::set<int> kept;
    } cases[] = {
        {"GetInstance", path,
         [](WXNSmrPtr<WXNCIMMethodCall>& c) {
             return WXNSmrPtr<WexaOperationBase>(
                 new cimxmlpa::GetInstanceOperation(nullptr, c, ohtest::token()));
         },
         {1, 2, 3, 4, 6}},
        {"EnumerateInstances", param("ClassName", "<CLASSNAME NAME=\"Oh_Thing\"/>"),
         [](WXNSmrPtr<WXNCIMMethodCall>& c) {
             return WXNSmrPtr<WexaOperationBase>(
                 new cimxmlpa::EnumerateInstancesOperation(nullptr, c, ohtest::token()));
         },
         {1, 2, 3, 4, 5, 7}},
        {"EnumerateInstanceNames", param("ClassName", "<CLASSNAME NAME=\"Oh_Thing\"/>"),
         [](WXNSmrPtr<WXNCIMMethodCall>& c) {
             return WXNSmrPtr<WexaOperationBase>(
                 new cimxmlpa::EnumerateInstanceNamesOperation(nullptr, c, ohtest::token()));
         },
         {1, 2, 3, 4, 5, 7}},
        {"CreateInstance", param("NewInstance", instanceXml("Oh_Thing", "a")),
         [](WXNSmrPtr<WXNCIMMethodCall>& c) {
             return WXNSmrPtr<WexaOperationBase>(
                 new cimxmlpa::CreateInstanceOperation(nullptr, c, ohtest::token()));
         },
         {1, 2, 3, 4, 5, 7, 11}},
        {"ModifyInstance",
         param("ModifiedInstance",
               "<VALUE.NAMEDINSTANCE>" + instanceName("Oh_Thing", "a") +
                   instanceXml("Oh_Thing", "a") + "</VALUE.NAMEDINSTANCE>"),
         [](WXNSmrPtr<WXNCIMMethodCall>& c) {
             return WXNSmrPtr<WexaOperationBase>(
                 new cimxmlpa::ModifyInstanceOperation(nullptr, c, ohtest::token()));
         },
         {1, 2, 3, 4, 5, 6, 7}},
        {"DeleteInstance", path,
         [](WXNSmrPtr<WXNCIMMethodCall>& c) {
             return WXNSmrPtr<WexaOperationBase>(
                 new cimxmlpa::DeleteInstanceOperation(nullptr, c, ohtest::token()));
         },
         {1, 2, 3, 4, 5, 6, 7}},
        {"GetProperty", path + param("PropertyName", value("Id")),
         [](WXNSmrPtr<WXNCIMMethodCall>& c) {
             return WXNSmrPtr<WexaOperationBase>(
                 new cimxmlpa::GetPropertyOperation(nullptr, c, ohtest::token()));
         },
         {1, 2, 3, 4, 5, 6, 12}},
        {"SetProperty", path + param("PropertyName", value("Id")),
         [](WXNSmrPtr<WXNCIMMethodCall>& c) {
             return WXNSmrPtr<WexaOperationBase>(
                 new cimxmlpa::SetPropertyOperation(nullptr, c, ohtest::token()));
         },
         {1, 2, 3, 4, 5, 6, 7, 12, 13}},
    };
    ohtest::ServerLog log;
    const int codes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1000};
    for (Case& c : cases) {
        for (int code : codes) {
            ParsedCall parsed(c.method, c.params);
            ASSERT_FALSE(parsed.call.IsNull()) << c.method;
            WXNSmrPtr<WexaOperationBase> op = c.make(parsed.call);
            ASSERT_TRUE(op->isValid()) << c.method << " did not read its request";
            op->setErrorCode(code);
            EXPECT_EQ(op->getErrorCode(), c.kept.count(code) != 0 ? code : 1)
                << c.method << " given " << code;
            EXPECT_FALSE(op->isValid()) << c.method;
            op->signalProcessCompletion();
        }
    }
}

}  // namespace
