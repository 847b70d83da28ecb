// GetProperty against the real operation handler: the value inside
// IRETURNVALUE, its two required parameters and the statuses it reports.
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "GetPropertyOperation.h"
#include "IntrinsicOperationTestSupport.h"

using namespace cxaoptest;
using cimxmlpa::GetPropertyOperation;

namespace {

const char* const kRead = "cimxmlpa::GetPropertyOperation::setRequestParameters";

class GetPropertyOperationTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        w.alpha.instances = {
            ohtest::instance("Oh_Thing", "a", {textProperty("Name", "x<y", false)})};
    }
};

std::string request(const char* instanceParam, const char* propertyParam, const char* property)
{
    return param(instanceParam, instanceName("Oh_Thing", "a")) +
           param(propertyParam, value(property));
}

TEST_F(GetPropertyOperationTest, AnswersTheValue)
{
    cimxmlpa::CIMXMLStream expected;
    cimxmlpa::CIMXMLUtil::streamValue(expected, *textValue("x<y"), true, false, false, false);
    const char* spellings[][2] = {{"InstanceName", "PropertyName"},
                                  {"INSTANCENAME", "propertyname"}};
    for (const auto& s : spellings) {
        w.reset();
        w.alpha.instances = {
            ohtest::instance("Oh_Thing", "a", {textProperty("Name", "x<y", false)})};
        const LogMark log = mark();
        const Reply r = run<GetPropertyOperation>("GetProperty", request(s[0], s[1], "Name"));
        EXPECT_EQ(r.body,
                  frame("GetProperty", "<IRETURNVALUE>" + expected.str() + "</IRETURNVALUE>"))
            << s[0];
        EXPECT_TRUE(log.has(std::string(kRead) + " InstanceName: ")) << log.all();
        EXPECT_TRUE(log.has(std::string(kRead) + " propertyName:  Name")) << log.all();
    }

    // Without a handler no value is stored: an empty IRETURNVALUE.
    ParsedCall parsed("GetProperty", request("InstanceName", "PropertyName", "Name"));
    WXNSmrPtr<WexaOperationBase> op(
        new GetPropertyOperation(nullptr, parsed.call, ohtest::token()));
    wxnhttptest::MemoryOStream out;
    op->process(out, op);
    out.flush();
    EXPECT_EQ(out.text(), frame("GetProperty", "<IRETURNVALUE></IRETURNVALUE>"));
}

TEST_F(GetPropertyOperationTest, AnEmptyStringIsAValueNotNull)
{
    w.reset();
    w.alpha.instances = {ohtest::instance("Oh_Thing", "a", {textProperty("Name", "", false)})};
    const Reply r =
        run<GetPropertyOperation>("GetProperty", request("InstanceName", "PropertyName", "Name"));
    EXPECT_EQ(r.body, frame("GetProperty", "<IRETURNVALUE><VALUE></VALUE>\n</IRETURNVALUE>"));
}

TEST_F(GetPropertyOperationTest, FaultsAndStatuses)
{
    struct Case {
        const char* name;
        std::string params;
        int failCode;
        bool denied;
        std::string code;
        bool missingLine;
    } cases[] = {
        {"extra LocalOnly", request("InstanceName", "PropertyName", "Name") +
                                param("LocalOnly", value("TRUE")),
         0, false, "4", false},
        {"empty PropertyName", request("InstanceName", "PropertyName", ""), 0, false, "4", true},
        {"NULL PropertyName",
         param("InstanceName", instanceName("Oh_Thing", "a")) + param("PropertyName", ""), 0,
         false, "4", true},
        {"class name instead of a path",
         param("InstanceName", "<CLASSNAME NAME=\"Oh_Thing\"/>") +
             param("PropertyName", value("Name")),
         0, false, "4", true},
        {"no such property", request("InstanceName", "PropertyName", "Nope"), 0, false, "12",
         false},
        {"provider invalid class", request("InstanceName", "PropertyName", "Name"), 5, false, "5",
         false},
        {"access denied", request("InstanceName", "PropertyName", "Name"), 0, true, "2", false},
    };
    for (const Case& c : cases) {
        w.reset();
        w.alpha.instances = {ohtest::instance("Oh_Thing", "a", {textProperty("Name", "x", false)})};
        const LogMark log = mark();
        failWith(w.alpha, c.failCode);
        if (c.denied)
            w.authenticator.deny("Oh_Thing");
        const Reply r = run<GetPropertyOperation>("GetProperty", c.params);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.name << ": " << r.body;
        EXPECT_EQ(r.body.find("IRETURNVALUE"), std::string::npos) << c.name;
        EXPECT_EQ(log.has(std::string(kRead) + " Missing required parameter"), c.missingLine)
            << c.name << "\n" << log.all();
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }
    // 7 is no GetProperty status.
    ParsedCall parsed("GetProperty", request("InstanceName", "PropertyName", "Name"));
    GetPropertyOperation op(nullptr, parsed.call, ohtest::token());
    op.setErrorCode(7);
    EXPECT_EQ(op.getErrorCode(), 1);
}

}  // namespace
