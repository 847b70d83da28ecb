// DeleteInstance against the real operation handler.
#include "DeleteInstanceOperation.h"
#include "IntrinsicOperationTestSupport.h"

using namespace cxaoptest;
using cimxmlpa::DeleteInstanceOperation;

namespace {

const char* const kRead = "cimxmlpa::DeleteInstanceOperation::setRequestParameters";

class DeleteInstanceOperationTest : public OperationTest {};

TEST_F(DeleteInstanceOperationTest, DeletesThePathAndAnswersAnEmptyResponse)
{
    const LogMark log = mark();
    WXNSmrPtr<DeleteInstanceOperation> op;
    const Reply r = run<DeleteInstanceOperation>(
        "DeleteInstance", param("instanceNAME", instanceName("Oh_Thing", "d")), &op);
    EXPECT_EQ(r.body, frame("DeleteInstance", ""));
    EXPECT_EQ(ohtest::allCalls(w), std::vector<std::string>{"OhAlpha: deleteInstance d"});
    EXPECT_EQ(text(op->getClassName()), "Oh_Thing");
    EXPECT_TRUE(log.has(std::string(kRead) + " " + text(op->getInstanceName()->toString())))
        << log.all();
}

TEST_F(DeleteInstanceOperationTest, FaultsAndStatuses)
{
    const std::string path = param("InstanceName", instanceName("Oh_Thing", "d"));
    struct Case {
        const char* name;
        std::string params;
        int failCode;
        bool denied;
        std::string code;
    } cases[] = {
        {"string instead of a path", param("InstanceName", value("Oh_Thing.Id=\"d\"")), 0, false,
         "4"},
        {"class name instead of a path", param("InstanceName", "<CLASSNAME NAME=\"Oh_Thing\"/>"),
         0, false, "4"},
        {"provider not found", path, 6, false, "6"},
        {"provider not supported", path, 7, false, "7"},
        {"access denied", path, 0, true, "2"},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        failWith(w.alpha, c.failCode);
        if (c.denied)
            w.authenticator.deny("Oh_Thing");
        const Reply r = run<DeleteInstanceOperation>("DeleteInstance", c.params);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.name << ": " << r.body;
        EXPECT_EQ(log.has(std::string(kRead) + " Missing InstanceName."), c.code == "4")
            << c.name << "\n" << log.all();
        EXPECT_EQ(!ohtest::allCalls(w).empty(), c.failCode != 0) << c.name;
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }
}

}  // namespace
