// GetClass, EnumerateClasses and EnumerateClassNames against the real
// operation handler and the registrations' class repository: the flags and
// their defaults, the order in which they are read, the CLASS and CLASSNAME
// replies, and the statuses that reach the client.

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "EnumerateClassNamesOperation.h"
#include "EnumerateClassesOperation.h"
#include "GetClassOperation.h"
#include "IntrinsicOperationTestSupport.h"

using namespace cxaoptest;
using cimxmlpa::CIMXMLStream;
using cimxmlpa::CIMXMLUtil;
using cimxmlpa::EnumerateClassesOperation;
using cimxmlpa::EnumerateClassNamesOperation;
using cimxmlpa::GetClassOperation;

namespace {

std::string flag(const char* name, const char* text)
{
    return param(name, value(text));
}

std::string className(const char* name)
{
    return param("ClassName", "<CLASSNAME NAME=\"" + std::string(name) + "\"/>");
}

std::string written(const char* name, const Names& properties, bool qualifiers, bool origin,
                    bool localOnly)
{
    const WXNSmrPtr<IWexaClass> cls = context().getClass(NS, name);
    if (cls.IsNull())
        return std::string("no class ") + name;
    CIMXMLStream s;
    CIMXMLUtil::streamClass(s, *cls, properties, qualifiers, origin, localOnly);
    return s.str();
}

class ClassOperationTest : public LoggedOperationTest {};

TEST_F(ClassOperationTest, GetClassReadsItsFlagsInOrder)
{
    const struct {
        const char* what;
        std::string params;
        int status;
        bool qualifiers, origin, localOnly;
        const char* properties;
        const char* logged;
    } cases[] = {
        {"defaults", className("Oh_Thing"), 0, true, false, true, "null", ""},
        {"names in any case",
         className("Oh_Thing") + flag("LOCALONLY", "false") + flag("includeQualifiers", "False"), 0,
         false, false, false, "null", ""},
        {"every flag",
         className("Oh_Thing") + flag("IncludeClassOrigin", "TRUE") + flag("LocalOnly", "FALSE") +
             flag("IncludeQualifiers", "true"),
         0, true, true, false, "null", ""},
        // An empty VALUE holds no flag: refused as any other text no flag has;
        // NULL (no VALUE) keeps the default.
        {"empty flag", className("Oh_Thing") + flag("LocalOnly", ""), 4, true, false, true, "null",
         "Invalid value for localOnly: "},
        {"NULL flag keeps the default", className("Oh_Thing") + param("LocalOnly", ""), 0, true, false, true,
         "null", ""},
        {"property list", className("Oh_Thing") + propertyList({"Name", "NAME", "Id"}), 0, true,
         false, true, "name,id", ""},
        {"NULL property list", className("Oh_Thing") + param("PropertyList", ""), 0, true, false,
         true, "null", ""},
        {"empty property list", className("Oh_Thing") + propertyList({}), 0, true, false, true, "",
         ""},
        {"LocalOnly 1", className("Oh_Thing") + flag("LocalOnly", "1"), 4, true, false, true,
         "null", "Invalid value for localOnly: 1"},
        {"LocalOnly no", className("Oh_Thing") + flag("LocalOnly", "no"), 4, true, false, true,
         "null", "Invalid value for localOnly: no"},
        // The first invalid flag ends the reading: nothing after it is read.
        {"qualifiers first",
         className("Oh_Thing") + flag("IncludeQualifiers", "yes") +
             flag("IncludeClassOrigin", "true") + flag("LocalOnly", "false"),
         4, true, false, true, "null", "Invalid value for includeQualifiers: yes"},
        {"origin before local",
         className("Oh_Thing") + flag("IncludeClassOrigin", "x") + flag("LocalOnly", "y"), 4, true,
         false, true, "null", "Invalid value for includeClassOrigin: x"},
        {"deep inheritance", className("Oh_Thing") + flag("DeepInheritance", "true"), 4, true,
         false, true, "null", "has unsupported parameter 'DeepInheritance'"},
        {"no class name", flag("LocalOnly", "true"), 4, true, false, true, "null",
         "missing required parameter 'classname'"},
        {"NULL class name", param("ClassName", ""), 4, true, false, true, "null",
         "Missing ClassName parameter."},
    };
    for (const auto& c : cases) {
        w.reset();
        const LogMark caseLog = mark();
        WXNSmrPtr<GetClassOperation> op;
        const Reply r = run<GetClassOperation>("GetClass", c.params, &op);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_EQ(op->getIncludeQualifiers(), c.qualifiers) << c.what;
        EXPECT_EQ(op->getClassOrigin(), c.origin) << c.what;
        EXPECT_EQ(op->getLocalOnly(), c.localOnly) << c.what;
        EXPECT_EQ(joined(op->getPropertyList()), c.properties) << c.what;
        if (c.status != 0) {
            EXPECT_EQ(errorCodeOf(r.body), "4") << c.what;
            EXPECT_EQ(caseLog.count("Invalid value for"), *c.logged == 'I' ? 1u : 0u) << c.what;
            EXPECT_TRUE(caseLog.has(c.logged)) << c.what << "\n" << caseLog.all();
            continue;
        }
        EXPECT_EQ(text(op->getClassName()), "Oh_Thing") << c.what;
        EXPECT_EQ(r.body, frame("GetClass", "<IRETURNVALUE>" +
                                                written("Oh_Thing", op->getPropertyList(),
                                                        c.qualifiers, c.origin, c.localOnly) +
                                                "</IRETURNVALUE>"))
            << c.what;
    }
}

TEST_F(ClassOperationTest, GetClassKeepsTheHandlersCodes)
{
    const Reply missing = run<GetClassOperation>("GetClass", className("Oh_Nothing"));
    EXPECT_EQ(errorCodeOf(missing.body), "6") << missing.body;
    w.authenticator.deny("Oh_Thing");
    const Reply denied = run<GetClassOperation>("GetClass", className("Oh_Thing"));
    EXPECT_EQ(errorCodeOf(denied.body), "2") << denied.body;

    const struct {
        int given;
        int kept;
    } codes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {5, 1}, {7, 1}, {12, 1}, {0, 1}, {-6, 1}};
    for (const auto& c : codes) {
        ParsedCall parsed("GetClass", className("Oh_Thing"));
        WXNSmrPtr<GetClassOperation> op(
            new GetClassOperation(&context(), parsed.call, ohtest::token()));
        op->setErrorCode(c.given);
        EXPECT_EQ(op->getErrorCode(), c.kept) << c.given;
    }
}

TEST_F(ClassOperationTest, GetClassWithoutAClassFromTheHandlerFails)
{
    // Without a handler context nothing sets the class.
    ParsedCall parsed("GetClass", className("Oh_Thing"));
    WXNSmrPtr<WexaOperationBase> op(new GetClassOperation(nullptr, parsed.call, ohtest::token()));
    wxnhttptest::MemoryOStream out;
    op->process(out, op);
    out.flush();
    EXPECT_EQ(errorCodeOf(out.text()), "1") << out.text();
    EXPECT_EQ(op->getErrorCode(), 1);
    EXPECT_TRUE(
        log->has("cimxmlpa::GetClassOperation::writeResponse CIMOM returned CIM_SUCCESS but "
                 "failed to supply an instance"))
        << log->all();
}

TEST_F(ClassOperationTest, EnumerateClassesWritesEachClassWithTheFlags)
{
    WXNSmrPtr<EnumerateClassesOperation> op;
    const Reply defaults = run<EnumerateClassesOperation>("EnumerateClasses", "", &op);
    EXPECT_EQ(defaults.status, 0) << defaults.body;
    EXPECT_TRUE(op->getClassName().length() == 0);
    EXPECT_FALSE(op->getDeepInheritance());
    EXPECT_TRUE(op->getLocalOnly());
    EXPECT_TRUE(op->getIncludeQualifiers());
    EXPECT_FALSE(op->getClassOrigin());
    // Only the root classes without DeepInheritance.
    EXPECT_NE(defaults.body.find("<CLASS NAME=\"Oh_Base\""), std::string::npos) << defaults.body;
    EXPECT_EQ(defaults.body.find("<CLASS NAME=\"Oh_Thing\""), std::string::npos);

    const Reply child = run<EnumerateClassesOperation>(
        "EnumerateClasses", className("Oh_Thing") + flag("DeepInheritance", "TRUE") +
                                flag("LocalOnly", "false") + flag("IncludeQualifiers", "FALSE") +
                                flag("IncludeClassOrigin", "true"));
    EXPECT_EQ(child.body,
              frame("EnumerateClasses", "<IRETURNVALUE>" +
                                            written("Oh_Child", nullptr, false, true, false) +
                                            "</IRETURNVALUE>"));

    const Reply none = run<EnumerateClassesOperation>("EnumerateClasses", className("Oh_Child"));
    EXPECT_EQ(none.body, frame("EnumerateClasses", "<IRETURNVALUE></IRETURNVALUE>"));
}

TEST_F(ClassOperationTest, EnumerationsRefuseBadRequestsAndMapTheHandlersCodes)
{
    const struct {
        const char* op;
        std::string params;
        const char* code;
        const char* logged;
    } cases[] = {
        {"EnumerateClasses", propertyList({"Name"}), "4",
         "has unsupported parameter 'PropertyList'"},
        {"EnumerateClassNames", flag("LocalOnly", "true"), "4",
         "has unsupported parameter 'LocalOnly'"},
        {"EnumerateClasses", flag("DeepInheritance", "yes") + flag("LocalOnly", "no"), "4",
         "cimxmlpa::EnumerateClassesOperation::setRequest Invalid value for deepInheritance: yes"},
        {"EnumerateClasses", flag("LocalOnly", "maybe"), "4", "Invalid value for localOnly: maybe"},
        {"EnumerateClasses", flag("IncludeQualifiers", "0"), "4",
         "Invalid value for includeQualifiers: 0"},
        {"EnumerateClassNames", flag("DeepInheritance", "2"), "4",
         "cimxmlpa::EnumerateClassNamesOperation Invalid value for deepInheritance: 2"},
        // The handler's refusal of an unknown class is kept; so is access.
        {"EnumerateClassNames", className("Oh_Nothing"), "5", ""},
        {"EnumerateClasses", className("Oh_Nothing"), "5", ""},
    };
    for (const auto& c : cases) {
        w.reset();
        const LogMark caseLog = mark();
        const std::string name = c.op;
        const Reply r = name == "EnumerateClasses"
                            ? run<EnumerateClassesOperation>(name, c.params)
                            : run<EnumerateClassNamesOperation>(name, c.params);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.op << " " << c.params << r.body;
        EXPECT_EQ(r.body.find("IRETURNVALUE"), std::string::npos) << c.op;
        EXPECT_EQ(caseLog.count("Invalid value for"),
                  std::string(c.logged).find("Invalid") != std::string::npos ? 1u : 0u)
            << c.op << " " << c.params;
        EXPECT_TRUE(caseLog.has(c.logged)) << c.logged << "\n" << caseLog.all();
    }

    const struct {
        int given;
        int kept;
    } codes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {6, 1}, {16, 1}, {0, 1}, {-1, 1}};
    for (const auto& c : codes) {
        ParsedCall classes("EnumerateClasses", "");
        WXNSmrPtr<EnumerateClassesOperation> op(
            new EnumerateClassesOperation(&context(), classes.call, ohtest::token()));
        op->setErrorCode(c.given);
        EXPECT_EQ(op->getErrorCode(), c.kept) << c.given;
        op->signalProcessCompletion();
        ParsedCall names("EnumerateClassNames", "");
        WXNSmrPtr<EnumerateClassNamesOperation> namesOp(
            new EnumerateClassNamesOperation(&context(), names.call, ohtest::token()));
        namesOp->setErrorCode(c.given);
        EXPECT_EQ(namesOp->getErrorCode(), c.kept) << c.given;
        namesOp->signalProcessCompletion();
    }
}

TEST_F(ClassOperationTest, EnumerateClassNamesWritesOneNamePerLine)
{
    const Reply deep = run<EnumerateClassNamesOperation>(
        "EnumerateClassNames", className("Oh_Thing") + flag("deepinheritance", "true"));
    EXPECT_EQ(deep.body, frame("EnumerateClassNames",
                               "<IRETURNVALUE><CLASSNAME NAME=\"Oh_Child\"/>\n"
                               "</IRETURNVALUE>"));
    const Reply base =
        run<EnumerateClassNamesOperation>("EnumerateClassNames", className("Oh_Base"));
    EXPECT_EQ(occurrences(base.body, "<CLASSNAME NAME=\""), 2u) << base.body;
    EXPECT_NE(base.body.find("<CLASSNAME NAME=\"Oh_Thing\"/>\n"), std::string::npos);
    EXPECT_NE(base.body.find("<CLASSNAME NAME=\"Oh_Secret\"/>\n"), std::string::npos);
    const Reply none =
        run<EnumerateClassNamesOperation>("EnumerateClassNames", className("Oh_Child"));
    EXPECT_EQ(none.body, frame("EnumerateClassNames", "<IRETURNVALUE></IRETURNVALUE>"));
}

}  // namespace
