// Associators, AssociatorNames, References and ReferenceNames against the
// real operation handler: reading the source path and the filters, the
// class-origin flag and property list, the result elements for instances,
// paths and classes, and the statuses that reach the client.
#include "AssociatorNamesOperation.h"
#include "AssociatorsOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CWexaNameSpacePath.h"
#include "CWexaValue.h"
#include "IntrinsicOperationTestSupport.h"
#include "ReferenceNamesOperation.h"
#include "ReferencesOperation.h"

using namespace cxaoptest;
using cimxmlpa::AssociatorNamesOperation;
using cimxmlpa::AssociatorsOperation;
using cimxmlpa::CIMXMLStream;
using cimxmlpa::CIMXMLUtil;
using cimxmlpa::ReferenceNamesOperation;
using cimxmlpa::ReferencesOperation;

namespace {

std::string source(const char* id = "t1")
{
    return param("ObjectName", instanceName("Oh_Thing", id));
}

std::string filter(const char* name, const char* text)
{
    return param(name, value(text));
}

// Runs the named operation; keep receives it as its operation base.
Reply runNamed(const std::string& op, const std::string& params,
               WXNSmrPtr<WexaOperationBase>* keep = nullptr)
{
    // The sources, held by a provider of their class.
    ohtest::world().gamma.named = {ohtest::instance("Oh_Thing", "t1"), ohtest::instance("Oh_Thing", "t2")};
    Reply r;
    if (op == "Associators") {
        WXNSmrPtr<AssociatorsOperation> kept;
        r = run<AssociatorsOperation>(op, params, &kept);
        if (keep != nullptr)
            CopySmrPtr(*keep, kept);
    } else if (op == "AssociatorNames") {
        WXNSmrPtr<AssociatorNamesOperation> kept;
        r = run<AssociatorNamesOperation>(op, params, &kept);
        if (keep != nullptr)
            CopySmrPtr(*keep, kept);
    } else if (op == "References") {
        WXNSmrPtr<ReferencesOperation> kept;
        r = run<ReferencesOperation>(op, params, &kept);
        if (keep != nullptr)
            CopySmrPtr(*keep, kept);
    } else {
        WXNSmrPtr<ReferenceNamesOperation> kept;
        r = run<ReferenceNamesOperation>(op, params, &kept);
        if (keep != nullptr)
            CopySmrPtr(*keep, kept);
    }
    return r;
}

WXNSmrPtr<IWexaValue> embedded(const WXNSmrPtr<IWexaObject>& o)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(o));
}

std::string objectWithPath(const WXNSmrPtr<IWexaObject>& o, const Names& properties,
                           const WXNSmrPtr<IWexaClass>& cls, bool origin)
{
    CIMXMLStream s;
    CIMXMLUtil::streamValueObjectWithPath(s, *o, properties, true, cls, origin);
    return s.str();
}

std::string objectPath(const WXNSmrPtr<IWexaInstanceName>& name)
{
    CIMXMLStream s;
    CIMXMLUtil::streamObjectPath(s, *name, true);
    return s.str();
}

class AssociationOperationTest : public LoggedOperationTest {};

TEST_F(AssociationOperationTest, NamesAndTheSourcePathAreChecked)
{
    const struct {
        const char* op;
        std::string params;
        const char* logged;  // "" when the request is valid
    } cases[] = {
        {"Associators", param("objectname", instanceName("Oh_Thing", "t1")), ""},
        {"AssociatorNames", param("OBJECTNAME", instanceName("Oh_Thing", "t1")), ""},
        {"References", param("ObjectName", "<CLASSNAME NAME=\"Oh_Thing\"/>"), ""},
        {"ReferenceNames", source() + filter("resultclass", "Oh_Link"), ""},
        {"Associators", source() + filter("LocalOnly", "true"),
         "Operation 'Associators' has unsupported parameter 'LocalOnly'"},
        {"AssociatorNames", source() + propertyList({"Name"}),
         "has unsupported parameter 'PropertyList'"},
        {"ReferenceNames", source() + filter("AssocClass", "Oh_Link"),
         "has unsupported parameter 'AssocClass'"},
        {"References", source() + source("t2"), "has duplicate parameter 'ObjectName'"},
        {"AssociatorNames", filter("Role", "Left"), "missing required parameter 'objectname'"},
        {"Associators", filter("ObjectName", "Oh_Thing"),
         "Missing required parameter OBJECTNAME, or OBJECTNAME is not a REFERENCE type"},
        {"AssociatorNames", filter("ObjectName", "Oh_Thing"), "Invalid parameter value."},
        {"References", param("ObjectName", ""), "Missing ObjectName parameter."},
        {"ReferenceNames", filter("ObjectName", "Oh_Thing"), "Missing ObjectName parameter."},
    };
    for (const auto& c : cases) {
        w.reset();
        const LogMark caseLog = mark();
        const Reply r = runNamed(c.op, c.params);
        const bool valid = *c.logged == '\0';
        EXPECT_EQ(r.status, valid ? 0 : 4) << c.op << " " << c.logged;
        EXPECT_EQ(errorCodeOf(r.body), valid ? "" : "4") << c.op << " " << r.body;
        if (!valid) {
            EXPECT_TRUE(caseLog.has(c.logged)) << c.logged << "\n" << caseLog.all();
            EXPECT_TRUE(ohtest::allCalls(w).empty()) << c.op << " " << c.logged;
            EXPECT_EQ(r.body, frame(c.op, r.body.substr(r.body.find("<ERROR"),
                                                        r.body.find("</IMETHODRESPONSE>") -
                                                            r.body.find("<ERROR"))));
        }
    }
}

TEST_F(AssociationOperationTest, FiltersReachTheHandlerAndEmptyOnesAreNone)
{
    WXNSmrPtr<WexaOperationBase> kept;
    runNamed("AssociatorNames",
             source() + filter("AssocClass", "Oh_Link") + filter("ResultClass", "Oh_Other") +
                 filter("Role", "Left") + filter("ResultRole", "Right"),
             &kept);
    EXPECT_EQ(w.assoc.callLog(),
              std::vector<std::string>{"associatorNames t1 Oh_Link|Oh_Other|Left|Right"});
    EXPECT_EQ(text(kept->getClassName()), "Oh_Thing");
    EXPECT_TRUE(log->has("AssocClass: Oh_Link")) << log->all();

    // Empty values: no filter, so the source class's own providers answer,
    // and those of the association classes that can name it.
    w.reset();
    WXNSmrPtr<WexaOperationBase> empty;
    runNamed("Associators",
             source() + filter("AssocClass", "") + filter("ResultClass", "") + filter("Role", "") +
                 filter("ResultRole", ""),
             &empty);
    // Their answer is empty: only then is the source looked for, by the
    // providers of its class.
    EXPECT_EQ(w.alpha.callLog(), (std::vector<std::string>{"associators t1 |||", "getInstance t1"}));
    EXPECT_EQ(w.assoc.callLog(), std::vector<std::string>{"associators t1 |||"});
    WXNSmrPtr<AssociatorsOperation> typed;
    ForceCopySmrPtr(typed, empty);
    EXPECT_TRUE(typed->getAssociationClass().isNull() ||
                typed->getAssociationClass().length() == 0);

    w.reset();
    runNamed("References", source() + filter("ResultClass", "Oh_Link") + filter("Role", "Left"));
    EXPECT_EQ(w.assoc.callLog(), std::vector<std::string>{"references t1 Oh_Link|Left"});
    w.reset();
    runNamed("ReferenceNames",
             source() + filter("ResultClass", "Oh_Link") + filter("Role", "Left"));
    EXPECT_EQ(w.assoc.callLog(), std::vector<std::string>{"referenceNames t1 Oh_Link|Left"});
}

TEST_F(AssociationOperationTest, ClassOriginAndPropertyListAreReadForTheObjectForms)
{
    const struct {
        std::string params;
        int status;
        bool origin;
        const char* properties;
    } cases[] = {
        {filter("IncludeClassOrigin", "True"), 0, true, "null"},
        {filter("IncludeClassOrigin", "TRUE"), 0, true, "null"},
        {filter("IncludeClassOrigin", "False"), 0, false, "null"},
        {param("IncludeClassOrigin", "") + propertyList({"Name", "NAME", "Caption"}), 0, false,
         "name,caption"},
        // An empty VALUE holds no flag.
        {filter("IncludeClassOrigin", "") + propertyList({"Name"}), 4, false, "null"},
        // An invalid flag ends the reading: the list is never read.
        {filter("IncludeClassOrigin", "yes") + propertyList({"Name"}), 4, false, "null"},
        {filter("IncludeClassOrigin", "1") + propertyList({"Name"}), 4, false, "null"},
        {param("PropertyList", ""), 0, false, "null"},
        {propertyList({}), 0, false, ""},
        // IncludeQualifiers is read as every flag and changes nothing.
        {filter("IncludeQualifiers", "false"), 0, false, "null"},
        {filter("IncludeQualifiers", "bogus"), 4, false, "null"},
    };
    for (const char* op : {"Associators", "References"}) {
        for (const auto& c : cases) {
            w.reset();
            WXNSmrPtr<WexaOperationBase> kept;
            const std::string filters = std::string(op) == "Associators"
                                            ? filter("AssocClass", "Oh_Link")
                                            : filter("ResultClass", "Oh_Link");
            const Reply r = runNamed(op, source() + filters + c.params, &kept);
            EXPECT_EQ(r.status, c.status) << op << " " << c.params;
            WXNSmrPtr<IWexaClassOriginatedOperation> origin;
            ForceCopySmrPtr(origin, kept);
            EXPECT_EQ(origin->getClassOrigin(), c.origin) << op << " " << c.params;
            WXNSmrPtr<IWexaPropertyListOperation> properties;
            ForceCopySmrPtr(properties, kept);
            EXPECT_EQ(joined(properties->getPropertyList()), c.properties) << op << " " << c.params;
        }
    }
    EXPECT_TRUE(log->has("Invalid value for includeClassOrigin: yes")) << log->all();
}

TEST_F(AssociationOperationTest, ResultsAreWrittenAsTheirElements)
{
    const WXNSmrPtr<IWexaObject> other = ohtest::instance("Oh_Other", "e1");
    w.assoc.values = {embedded(other)};
    const Reply associators = runNamed("Associators", source() + filter("AssocClass", "Oh_Link"));
    EXPECT_EQ(associators.status, 0);
    EXPECT_EQ(
        associators.body,
        frame("Associators", "<IRETURNVALUE>" + objectWithPath(other, nullptr, nullptr, false) +
                                 "</IRETURNVALUE>"));

    const WXNSmrPtr<IWexaObject> link = ohtest::instance("Oh_Link", "l1");
    w.assoc.references_ = {link};
    const Reply references = runNamed("References", source() + filter("ResultClass", "Oh_Link"));
    EXPECT_EQ(references.body,
              frame("References", "<IRETURNVALUE>" + objectWithPath(link, nullptr, nullptr, false) +
                                      "</IRETURNVALUE>"));
    const Reply referenceNames =
        runNamed("ReferenceNames", source() + filter("ResultClass", "Oh_Link"));
    EXPECT_EQ(referenceNames.body,
              frame("ReferenceNames",
                    "<IRETURNVALUE>" + objectPath(link->getInstanceName()) + "</IRETURNVALUE>"));

    w.assoc.names = {ohtest::path("Oh_Other", "o1"), ohtest::path("Oh_Other", "o2")};
    const Reply names = runNamed("AssociatorNames", source() + filter("AssocClass", "Oh_Link"));
    EXPECT_EQ(names.body,
              frame("AssociatorNames", "<IRETURNVALUE>" + objectPath(w.assoc.names[0]) +
                                           objectPath(w.assoc.names[1]) + "</IRETURNVALUE>"));
    EXPECT_NE(names.body.find("<OBJECTPATH>"), std::string::npos);
}

TEST_F(AssociationOperationTest, AClassSourceAnswersClassesWithTheServersHostName)
{
    const Reply r = runNamed("Associators", param("ObjectName", "<CLASSNAME NAME=\"Oh_Thing\"/>") +
                                                filter("AssocClass", "Oh_Link") +
                                                filter("IncludeQualifiers", "true"));
    EXPECT_EQ(r.status, 0) << r.body;
    const WXNSmrPtr<IWexaClass> other = context().getClass(NS, "Oh_Other");
    ASSERT_FALSE(other.IsNull());
    // Qualifiers left out and local-only, whatever the request says.
    CIMXMLStream expected;
    CIMXMLUtil::streamValueClassObjectWithPath(
        expected, other, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("cxahost", NS)),
        nullptr, true, false, false, true);
    EXPECT_EQ(r.body, frame("Associators", "<IRETURNVALUE>" + expected.str() + "</IRETURNVALUE>"))
        << log->all();
    EXPECT_NE(r.body.find("<HOST>cxahost</HOST>"), std::string::npos);

    // The association classes carry a qualifier, which is still left out.
    const Reply links = runNamed(
        "References", param("ObjectName", "<CLASSNAME NAME=\"Oh_Thing\"/>") +
                          filter("IncludeQualifiers", "true") + filter("ResultClass", "Oh_Link"));
    EXPECT_EQ(occurrences(links.body, "<CLASS NAME=\"Oh_Link\""), 1u) << links.body;
    EXPECT_EQ(links.body.find("<QUALIFIER"), std::string::npos) << links.body;
    CIMXMLStream withQualifiers;
    CIMXMLUtil::streamClass(withQualifiers, *context().getClass(NS, "Oh_Link"), nullptr, true,
                            false, true);
    EXPECT_NE(withQualifiers.str().find("<QUALIFIER"), std::string::npos) << withQualifiers.str();
    EXPECT_NE(links.body.find("<HOST>cxahost</HOST>"), std::string::npos) << links.body;

    const Reply refs =
        runNamed("ReferenceNames", param("ObjectName", "<CLASSNAME NAME=\"Oh_Other\"/>"));
    EXPECT_EQ(refs.status, 0) << refs.body;
    EXPECT_EQ(occurrences(refs.body, "<OBJECTPATH>"), 1u) << refs.body;
    EXPECT_NE(refs.body.find("<CLASSPATH>"), std::string::npos) << refs.body;
}

TEST_F(AssociationOperationTest, ClassOriginLooksTheClassUpAndWritesTheInstanceAnyway)
{
    const WXNSmrPtr<IWexaObject> other = ohtest::instance("Oh_Other", "e1");
    const WXNSmrPtr<IWexaObject> unknown = ohtest::instance("Oh_Unknown", "u1");
    w.assoc.values = {embedded(other), embedded(unknown)};
    const Reply r = runNamed("Associators", source() + filter("AssocClass", "Oh_Link") +
                                                filter("IncludeClassOrigin", "true"));
    EXPECT_EQ(r.status, 0);
    const WXNSmrPtr<IWexaClass> otherClass = context().getClass(NS, "Oh_Other");
    ASSERT_FALSE(otherClass.IsNull());
    EXPECT_EQ(r.body,
              frame("Associators",
                    "<IRETURNVALUE>" + objectWithPath(other, nullptr, otherClass, true) +
                        objectWithPath(unknown, nullptr, nullptr, true) + "</IRETURNVALUE>"));
    EXPECT_EQ(log->count("Unable to get class metadata for Oh_Unknown"), 1u) << log->all();
    EXPECT_EQ(log->count("Unable to get class metadata for Oh_Other"), 0u);
}

TEST_F(AssociationOperationTest, ProviderStatusesAreMappedAndALateFailureAbandonsTheReply)
{
    const struct {
        int providerCode;
        const char* written;
    } cases[] = {{6, "4"}, {16, "1"}, {2, "2"}, {7, "7"}, {5, "1"}};
    for (const auto& c : cases) {
        for (const char* op : {"AssociatorNames", "References"}) {
            w.reset();
            w.assoc.mode = ohtest::TestProvider::THROW_WEXA;
            w.assoc.failCode = c.providerCode;
            const std::string filters = std::string(op) == "AssociatorNames"
                                            ? filter("AssocClass", "Oh_Link")
                                            : filter("ResultClass", "Oh_Link");
            const Reply r = runNamed(op, source() + filters);
            EXPECT_EQ(errorCodeOf(r.body), c.written) << op << " " << c.providerCode << r.body;
        }
    }

    // A failure after the first result never reads as a whole result: the
    // reply is given up unfinished.
    w.reset();
    const LogMark late = mark();
    w.assoc.names = {ohtest::path("Oh_Other", "o1"), ohtest::path("Oh_Other", "o2")};
    w.assoc.mode = ohtest::TestProvider::THROW_WEXA;
    w.assoc.failAfter = 1;
    const Reply partial = runNamed("AssociatorNames", source() + filter("AssocClass", "Oh_Link"));
    EXPECT_TRUE(partial.abandoned);
    EXPECT_EQ(partial.body.find("</IRETURNVALUE>"), std::string::npos) << partial.body;
    EXPECT_TRUE(late.has("cimxmlpa::AssociatorNamesOperation::writeResponse Reply abandoned "
                         "after its results began"))
        << late.all();
}

TEST_F(AssociationOperationTest, AFailureWhileWritingAbandonsTheReply)
{
    // The second path has no namespace: the path writer refuses it.
    w.assoc.names = {ohtest::path("Oh_Other", "o1"), ohtest::path("Oh_Other", "o2", false),
                     ohtest::path("Oh_Other", "o3")};
    CIMXMLStream refused;
    int code = -1;
    try {
        CIMXMLUtil::streamObjectPath(refused, *w.assoc.names[1], true);
    } catch (const WexaBaseException& e) {
        code = e.getCode();
    }
    ASSERT_EQ(code, 1);
    // Nothing of the refused path is written, so the reply stays well-formed.
    EXPECT_EQ(refused.str(), "");
    const Reply r = runNamed("AssociatorNames", source() + filter("AssocClass", "Oh_Link"));
    // After the first path nothing completes the reply.
    EXPECT_TRUE(r.abandoned);
    EXPECT_EQ(r.body.find("</IRETURNVALUE>"), std::string::npos) << r.body;
    EXPECT_EQ(log->count("cimxmlpa::AssociatorNamesOperation::writeResponse Exception while "
                         "writing response. err=1"),
              1u)
        << log->all();
    EXPECT_EQ(log->count("cimxmlpa::AssociatorNamesOperation::writeResponse Reply abandoned "
                         "after its results began; the connection is closed. err=1"),
              1u)
        << log->all();
}

TEST_F(AssociationOperationTest, OnlyTheOperationsStatusesAreKept)
{
    const struct {
        int given;
        int kept;
    } cases[] = {{1, 1}, {2, 2},  {3, 3}, {4, 4},  {7, 7}, {6, 4},
                 {5, 1}, {16, 1}, {0, 1}, {-1, 1}, {12, 1}};
    for (const char* op : {"Associators", "AssociatorNames", "References", "ReferenceNames"}) {
        for (const auto& c : cases) {
            ParsedCall parsed(op, source() + filter("ResultClass", "Oh_Link"));
            ASSERT_FALSE(parsed.call.IsNull());
            WXNSmrPtr<WexaOperationBase> base;
            const std::string name = op;
            if (name == "Associators")
                base = new AssociatorsOperation(&context(), parsed.call, ohtest::token());
            else if (name == "AssociatorNames")
                base = new AssociatorNamesOperation(&context(), parsed.call, ohtest::token());
            else if (name == "References")
                base = new ReferencesOperation(&context(), parsed.call, ohtest::token());
            else
                base = new ReferenceNamesOperation(&context(), parsed.call, ohtest::token());
            EXPECT_TRUE(base->isValid()) << op;
            base->setErrorCode(c.given);
            EXPECT_EQ(base->getErrorCode(), c.kept) << op << " " << c.given;
            base->signalProcessCompletion();
        }
    }
}

}  // namespace
