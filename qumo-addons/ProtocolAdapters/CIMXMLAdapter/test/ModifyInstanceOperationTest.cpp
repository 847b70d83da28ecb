// ModifyInstance against the real operation handler: the instance, its path
// and PropertyList reach the provider; success is an empty response.
#include "IntrinsicOperationTestSupport.h"
#include "ModifyInstanceOperation.h"

using namespace cxaoptest;
using cimxmlpa::ModifyInstanceOperation;

namespace {

class ModifyInstanceOperationTest : public OperationTest {};

std::string modified(const char* id)
{
    return param("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + instanceName("Oh_Thing", id) +
                                         instanceXml("Oh_Thing", id) + "</VALUE.NAMEDINSTANCE>");
}

TEST_F(ModifyInstanceOperationTest, HandsInstancePathAndPropertyListOn)
{
    struct Case {
        const char* name;
        std::string params;
        const char* list;  // what the provider gets; null for no list
    } cases[] = {
        {"no PropertyList", "", nullptr},
        {"NULL PropertyList", param("PropertyList", ""), nullptr},
        {"PropertyList", propertyList({"Name", "NAME", "Id"}), "name,id"},
        {"IncludeQualifiers read and of no effect", param("IncludeQualifiers", value("FALSE")), nullptr},
    };
    for (const Case& c : cases) {
        w.reset();
        WXNSmrPtr<ModifyInstanceOperation> op;
        const Reply r =
            run<ModifyInstanceOperation>("ModifyInstance", modified("m") + c.params, &op);
        EXPECT_EQ(r.body, frame("ModifyInstance", "")) << c.name;
        EXPECT_EQ(ohtest::allCalls(w), std::vector<std::string>{"OhAlpha: modifyInstance m"})
            << c.name;
        ASSERT_FALSE(op->getInstanceName().IsNull()) << c.name;
        EXPECT_EQ(ohtest::idOf(op->getInstanceName()), "m") << c.name;
        EXPECT_EQ(text(op->getClassName()), "Oh_Thing") << c.name;
        ASSERT_EQ(w.alpha.propertyLists.size(), 1u) << c.name;
        const WXNSmrPtr<WXNValSlist<WXNString> > got = w.alpha.propertyLists[0];
        if (c.list == nullptr) {
            EXPECT_TRUE(got.IsNull()) << c.name;
        } else {
            ASSERT_FALSE(got.IsNull()) << c.name;
            std::string joined;
            for (WXNValSlistIterator<WXNString> it(*got); it();)
                joined += (joined.empty() ? "" : ",") + text(it.key());
            EXPECT_EQ(joined, c.list) << c.name;
        }
    }
}

TEST_F(ModifyInstanceOperationTest, FaultsAndStatuses)
{
    struct Case {
        const char* name;
        std::string params;
        int failCode;
        std::string code;
        bool logged;  // the missing-instance line
    } cases[] = {
        {"string value", param("ModifiedInstance", value("x")), 0, "4", true},
        {"NULL value", param("ModifiedInstance", ""), 0, "4", true},
        {"path only", param("ModifiedInstance", instanceName("Oh_Thing", "m")), 0, "4", true},
        {"no parameter", param("PropertyList", ""), 0, "4", false},
        {"provider not found", modified("m"), 6, "6", false},
        {"handler error keeps its code", modified("m"), 11, "11", false},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        failWith(w.alpha, c.failCode);
        const Reply r = run<ModifyInstanceOperation>("ModifyInstance", c.params);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.name << ": " << r.body;
        EXPECT_EQ(log.has("cimxmlpa::ModifyInstanceOperation::setRequestParameters ModfiedInstance "
                          "parameter is missing"),
                  c.logged)
            << c.name << "\n" << log.all();
        EXPECT_EQ(!ohtest::allCalls(w).empty(), c.failCode != 0) << c.name;
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }
    // 11 given to setErrorCode is not a ModifyInstance status.
    ParsedCall parsed("ModifyInstance", modified("m"));
    ModifyInstanceOperation op(nullptr, parsed.call, ohtest::token());
    op.setErrorCode(11);
    EXPECT_EQ(op.getErrorCode(), 1);
}

TEST_F(ModifyInstanceOperationTest, TheInstanceIsTypedFromItsClassBeforeAnyProviderIsCalled)
{
    const auto withCount = [](const char* count) {
        return param("ModifiedInstance",
                     "<VALUE.NAMEDINSTANCE>" + instanceName("Cxa_Typed", "t") +
                         instanceXml("Cxa_Typed", "t",
                                     std::string("<PROPERTY NAME=\"Count\" TYPE=\"string\">"
                                                 "<VALUE>") +
                                         count + "</VALUE></PROPERTY>") +
                         "</VALUE.NAMEDINSTANCE>");
    };
    const struct {
        const char* name;
        std::string params;
        int status;
    } cases[] = {
        {"text for uint32 typed", withCount("12"), 0},
        {"a string that is no number", withCount("big"), 4},
        {"a property the class does not have",
         param("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + instanceName("Cxa_Typed", "t") +
                                       instanceXml("Cxa_Typed", "t",
                                                   "<PROPERTY NAME=\"Weight\" TYPE=\"uint32\">"
                                                   "<VALUE>1</VALUE></PROPERTY>") +
                                       "</VALUE.NAMEDINSTANCE>"),
         4},
    };
    for (const auto& c : cases) {
        ParsedCall parsed("ModifyInstance", c.params);
        ASSERT_FALSE(parsed.call.IsNull()) << c.name;
        ModifyInstanceOperation op(&context(), parsed.call, ohtest::token());
        EXPECT_EQ(op.getErrorCode(), c.status) << c.name;
        if (c.status != 0) {
            EXPECT_TRUE(op.getInstance().IsNull()) << c.name;
            continue;
        }
        ASSERT_FALSE(op.getInstance().IsNull()) << c.name;
        ASSERT_FALSE(op.getInstanceName().IsNull()) << c.name;
        EXPECT_EQ(ohtest::idOf(op.getInstanceName()), "t") << c.name << ": the request's path";
        EXPECT_EQ(ohtest::idOf(op.getInstance()->getInstanceName()), "t")
            << c.name << ": the typed instance keeps its path";
        const WXNSmrPtr<IWexaProperty> count = op.getInstance()->getPropertyByName("Count");
        ASSERT_FALSE(count.IsNull()) << c.name;
        EXPECT_EQ(text(count->getValue()->getType()->getName()), "uint32") << c.name;
        EXPECT_EQ(count->getValue()->getAsUInt(), 12u) << c.name;
    }
}

}  // namespace
