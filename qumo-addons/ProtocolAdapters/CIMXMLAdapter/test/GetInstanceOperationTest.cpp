// GetInstance against the real operation handler: reading the request, the
// reply frame, and the statuses that reach the client.
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "GetInstanceOperation.h"
#include "IntrinsicOperationTestSupport.h"

using namespace cxaoptest;
using cimxmlpa::GetInstanceOperation;

namespace {

const char* const kRead = "cimxmlpa::GetInstanceOperation::initialize";

class GetInstanceOperationTest : public OperationTest {
protected:
    WXNSmrPtr<IWexaObject> thing()
    {
        return ohtest::instance("Oh_Thing", "a", {textProperty("Name", "x<y", false)});
    }
    // The INSTANCE element the writer makes of the object.
    std::string written(const WXNSmrPtr<IWexaObject>& object,
                        const WXNSmrPtr<WXNValSlist<WXNString> >& properties,
                        const WXNSmrPtr<IWexaClass>& cls, bool origin)
    {
        cimxmlpa::CIMXMLStream s;
        cimxmlpa::CIMXMLUtil::streamInstance(s, *object, properties, true, cls, origin, false);
        return s.str();
    }
};

TEST_F(GetInstanceOperationTest, ReturnsTheInstanceInsideTheFrame)
{
    w.alpha.instances.push_back(thing());
    // The parameter name in any case; LocalOnly and IncludeQualifiers are
    // read as every flag and change nothing.
    const char* names[] = {"InstanceName", "INSTANCENAME", "instancename"};
    for (const char* name : names) {
        const Reply r = run<GetInstanceOperation>(
            "GetInstance", param(name, instanceName("Oh_Thing", "a")) +
                               param("LocalOnly", value("TRUE")) +
                               param("IncludeQualifiers", value("FALSE")));
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.body, frame("GetInstance", "<IRETURNVALUE>" +
                                                   written(thing(), nullptr, nullptr, false) +
                                                   "</IRETURNVALUE>"))
            << name;
    }
    EXPECT_NE(written(thing(), nullptr, nullptr, false).find("x&lt;y"), std::string::npos);
}

TEST_F(GetInstanceOperationTest, PropertyListAndClassOriginReachHandlerAndWriter)
{
    w.alpha.instances.push_back(thing());
    const LogMark log = mark();
    WXNSmrPtr<GetInstanceOperation> op;
    const Reply r = run<GetInstanceOperation>(
        "GetInstance",
        param("InstanceName", instanceName("Oh_Thing", "a")) + propertyList({"Name", "NAME"}) +
            param("IncludeClassOrigin", value("true")),
        &op);
    ASSERT_EQ(r.status, 0) << r.body;
    ASSERT_FALSE(op->getPropertyList().IsNull());
    EXPECT_EQ(op->getPropertyList()->entries(), 1u);
    EXPECT_TRUE(op->getPropertyList()->contains("name"));
    EXPECT_TRUE(op->getClassOrigin());
    EXPECT_TRUE(log.has(std::string(kRead) + " Adding PropertyList with size=1"));
    const WXNSmrPtr<IWexaClass> cls = context().getClass(NS, "Oh_Thing");
    ASSERT_FALSE(cls.IsNull());
    EXPECT_EQ(r.body, frame("GetInstance", "<IRETURNVALUE>" +
                                               written(thing(), op->getPropertyList(), cls, true) +
                                               "</IRETURNVALUE>"));

    // An empty array asks for no property; IncludeClassOrigin NULL leaves
    // the flag false.
    const Reply none = run<GetInstanceOperation>(
        "GetInstance", param("InstanceName", instanceName("Oh_Thing", "a")) +
                           param("PropertyList", "<VALUE.ARRAY></VALUE.ARRAY>") +
                           param("IncludeClassOrigin", ""),
        &op);
    ASSERT_EQ(none.status, 0) << none.body;
    ASSERT_FALSE(op->getPropertyList().IsNull());
    EXPECT_EQ(op->getPropertyList()->entries(), 0u);
    EXPECT_FALSE(op->getClassOrigin());
    EXPECT_EQ(none.body.find("PROPERTY NAME=\"Name\""), std::string::npos) << none.body;
    EXPECT_TRUE(log.has(std::string(kRead) + " Adding PropertyList with size=0"));
}

// A bad request is answered with ERROR 4 (or 1) and never reaches a provider.
TEST_F(GetInstanceOperationTest, BadRequestsAreRefusedBeforeTheHandler)
{
    const std::string path = instanceName("Oh_Thing", "a");
    struct Case {
        const char* name;
        std::string params;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"unsupported and missing", param("Foo", value("1")), 4,
         {"Operation 'GetInstance' has unsupported parameter 'Foo'",
          "Operation 'GetInstance' missing required parameter 'instancename'"}},
        {"duplicate", param("InstanceName", path) + param("InstanceName", path), 4,
         {"Operation 'GetInstance' has duplicate parameter 'InstanceName'"}},
        {"string instead of a path", param("InstanceName", value("Oh_Thing.Id=\"a\"")), 4,
         {std::string(kRead) + " Missing InstanceName parameter"}},
        {"NULL path", param("InstanceName", ""), 4,
         {std::string(kRead) + " Missing InstanceName parameter"}},
        {"IncludeClassOrigin not boolean",
         param("InstanceName", path) + param("IncludeClassOrigin", value("yes")), 4,
         {std::string(kRead) + " Invalid value for includeClassOrigin: yes"}},
        // Flags the operation has no use for are flags all the same.
        {"LocalOnly not boolean", param("InstanceName", path) + param("LocalOnly", value("maybe")), 4,
         {std::string(kRead) + " Invalid value for localOnly: maybe"}},
        {"IncludeQualifiers empty", param("InstanceName", path) + param("IncludeQualifiers", value("")), 4,
         {std::string(kRead) + " Invalid value for includeQualifiers: "}},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        const Reply r = run<GetInstanceOperation>("GetInstance", c.params);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(errorCodeOf(r.body), std::to_string(c.status)) << c.name << ": " << r.body;
        EXPECT_EQ(r.body.find("<SIMPLERSP><IMETHODRESPONSE NAME=\"GetInstance\"><ERROR CODE="), 0u)
            << c.name << ": " << r.body;
        EXPECT_EQ(r.body.find("IRETURNVALUE"), std::string::npos) << c.name;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.has(line)) << c.name << ": " << line << "\n" << log.all();
        EXPECT_TRUE(ohtest::allCalls(w).empty()) << c.name;
    }
}

// An error the handler records keeps its code; a handler that reports
// success without an instance is answered with 1.
TEST_F(GetInstanceOperationTest, StatusesThatReachTheClient)
{
    const std::string request = param("InstanceName", instanceName("Oh_Other", "a"));
    struct Case {
        const char* name;
        int failCode;  // 0: the provider answers nothing
        bool denied;
        std::string code;
    } cases[] = {
        {"provider invalid class", 5, false, "5"},
        {"provider not found", 6, false, "6"},
        {"no instance found", 0, false, "6"},
        {"access denied", 0, true, "2"},
    };
    for (const Case& c : cases) {
        w.reset();
        failWith(w.beta, c.failCode);
        if (c.denied)
            w.authenticator.deny("Oh_Other");
        const Reply r = run<GetInstanceOperation>("GetInstance", request);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.name << ": " << r.body;
        EXPECT_EQ(std::to_string(r.status), c.code) << c.name;
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }

    // Without a handler context the handler is never asked: success
    // without an instance.
    const LogMark log = mark();
    ParsedCall parsed("GetInstance", request);
    WXNSmrPtr<WexaOperationBase> op(
        new GetInstanceOperation(nullptr, parsed.call, ohtest::token()));
    wxnhttptest::MemoryOStream out;
    op->process(out, op);
    out.flush();
    EXPECT_EQ(errorCodeOf(out.text()), "1") << out.text();
    EXPECT_EQ(op->getErrorCode(), 1);
    EXPECT_TRUE(log.has("cimxmlpa::GetInstanceOperation::writeResponse CIMOM returned CIM_SUCCESS "
                        "but failed to supply an instance for "))
        << log.all();
}

}  // namespace
