// CreateInstance against the real operation handler: the new path in
// IRETURNVALUE, the faults of its one parameter, and the instance typed from
// its class.
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CreateInstanceOperation.h"
#include "IntrinsicOperationTestSupport.h"

using namespace cxaoptest;
using cimxmlpa::CreateInstanceOperation;

namespace {

const char* const kRead = "cimxmlpa::CreateInstanceOperation::setRequestInstance";

class CreateInstanceOperationTest : public OperationTest {};

TEST_F(CreateInstanceOperationTest, AnswersTheNewPath)
{
    const LogMark log = mark();
    w.alpha.createdName = ohtest::path("Oh_Thing", "new");
    WXNSmrPtr<CreateInstanceOperation> op;
    const Reply r = run<CreateInstanceOperation>(
        "CreateInstance", param("NewInstance", instanceXml("Oh_Thing", "new")), &op);
    cimxmlpa::CIMXMLStream path;
    cimxmlpa::CIMXMLUtil::streamInstanceName(path, *ohtest::path("Oh_Thing", "new"), true, false);
    EXPECT_EQ(r.body, frame("CreateInstance", "<IRETURNVALUE>" + path.str() + "</IRETURNVALUE>"));
    EXPECT_EQ(occurrences(r.body, "<INSTANCENAME "), 1u);
    // The INSTANCE carries no key marks, so the provider sees no path of it.
    EXPECT_EQ(ohtest::allCalls(w), std::vector<std::string>{"OhAlpha: createInstance "});
    EXPECT_EQ(text(op->getClassName()), "Oh_Thing");
    ASSERT_FALSE(op->getInstance().IsNull());
    EXPECT_EQ(text(op->getInstance()->getClassName()), "Oh_Thing");
    ASSERT_FALSE(op->getInstance()->getPropertyByName("Id").IsNull());
    EXPECT_TRUE(log.has(std::string(kRead) + " Oh_Thing")) << log.all();
}

// A PROPERTY of the given TYPE holding text.
std::string property(const char* name, const char* type, const char* text)
{
    return std::string("<PROPERTY NAME=\"") + name + "\" TYPE=\"" + type + "\"><VALUE>" + text +
           "</VALUE></PROPERTY>";
}

TEST_F(CreateInstanceOperationTest, TheInstanceIsTypedFromItsClassBeforeAnyProviderIsCalled)
{
    const struct {
        const char* name;
        std::string more;  // properties after Id
        int status;
        const char* line;  // logged at error on a refusal
    } cases[] = {
        {"text for uint32 typed", property("Count", "string", "7"), 0, ""},
        {"names in any case", property("count", "uint32", "7") + property("NOTE", "string", "n"),
         0, ""},
        {"a string that is no number", property("Count", "string", "big"), 4,
         "Property 'Count' cannot take \"big\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"a number its own type refused", property("Count", "uint32", "-1"), 4,
         "Property 'Count' cannot take \"-1\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"a property the class does not have", property("Weight", "uint32", "1"), 4,
         "Class Cxa_Typed has no property Weight"},
    };
    for (const auto& c : cases) {
        const LogMark log = mark();
        ParsedCall parsed("CreateInstance",
                          param("NewInstance", instanceXml("Cxa_Typed", "t", c.more)));
        ASSERT_FALSE(parsed.call.IsNull()) << c.name;
        CreateInstanceOperation op(&context(), parsed.call, ohtest::token());
        EXPECT_EQ(op.getErrorCode(), c.status) << c.name << "\n" << log.all();
        if (c.status != 0) {
            EXPECT_TRUE(op.getInstance().IsNull()) << c.name;
            EXPECT_TRUE(log.has(std::string(kRead) + " " + c.line)) << c.name << "\n" << log.all();
            // The client is told the same.
            ASSERT_FALSE(op.getErrorContext().IsNull()) << c.name;
            EXPECT_EQ(c.line, text(op.getErrorContext()->getMessage())) << c.name;
            continue;
        }
        ASSERT_FALSE(op.getInstance().IsNull()) << c.name;
        const WXNSmrPtr<IWexaProperty> count = op.getInstance()->getPropertyByName("Count");
        ASSERT_FALSE(count.IsNull()) << c.name;
        EXPECT_EQ(text(count->getValue()->getType()->getName()), "uint32") << c.name;
        EXPECT_EQ(count->getValue()->getAsUInt(), 7u) << c.name;
    }
}

TEST_F(CreateInstanceOperationTest, FaultsAndStatuses)
{
    struct Case {
        const char* name;
        std::string params;
        int failCode;  // the provider's, 0 for none
        std::string code;
        std::string line;
    } cases[] = {
        {"no value", param("NewInstance", ""), 0, "4",
         std::string(kRead) + " Invalid parameter value."},
        {"value holds no instance", param("NewInstance", value("text")), 0, "1",
         std::string(kRead) + " Caught "},
        {"unsupported parameter",
         param("NewInstance", instanceXml("Oh_Thing", "n")) + param("PropertyList", ""), 0, "4",
         "has unsupported parameter 'PropertyList'"},
        {"already exists", param("NewInstance", instanceXml("Oh_Thing", "n")), 11, "11", ""},
        {"a handler error keeps its code", param("NewInstance", instanceXml("Oh_Thing", "n")),
         6, "6", ""},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        w.alpha.createdName = ohtest::path("Oh_Thing", "n");
        failWith(w.alpha, c.failCode);
        const Reply r = run<CreateInstanceOperation>("CreateInstance", c.params);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.name << ": " << r.body;
        EXPECT_EQ(r.body.find("IRETURNVALUE"), std::string::npos) << c.name;
        if (!c.line.empty()) {
            EXPECT_TRUE(log.has(c.line)) << c.name << "\n" << log.all();
        }
        EXPECT_EQ(!ohtest::allCalls(w).empty(), c.failCode != 0) << c.name;
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }

    // The status mapping itself: 11 stays, 6 given to setErrorCode is 1.
    ParsedCall parsed("CreateInstance", param("NewInstance", instanceXml("Oh_Thing", "n")));
    CreateInstanceOperation op(nullptr, parsed.call, ohtest::token());
    op.setErrorCode(11);
    EXPECT_EQ(op.getErrorCode(), 11);
    op.setErrorCode(6);
    EXPECT_EQ(op.getErrorCode(), 1);
}

// A success without the new path is answered with 1, never an empty
// IRETURNVALUE (here no handler runs: no context).
TEST_F(CreateInstanceOperationTest, SuccessWithoutPathIsAFailure)
{
    const LogMark log = mark();
    ParsedCall parsed("CreateInstance", param("NewInstance", instanceXml("Oh_Thing", "n")));
    WXNSmrPtr<WexaOperationBase> op(
        new CreateInstanceOperation(nullptr, parsed.call, ohtest::token()));
    wxnhttptest::MemoryOStream out;
    op->process(out, op);
    out.flush();
    EXPECT_EQ(errorCodeOf(out.text()), "1") << out.text();
    EXPECT_EQ(op->getErrorCode(), 1);
    EXPECT_TRUE(log.has("cimxmlpa::CreateInstanceOperation::writeResponse CIMOM returned "
                        "CIM_SUCCESS but failed to provide instanceName"))
        << log.all();
}

}  // namespace
