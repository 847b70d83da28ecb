// EnumerateInstanceNames against the real operation handler: one
// INSTANCENAME per result, and its one parameter.
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "EnumerateInstanceNamesOperation.h"
#include "IntrinsicOperationTestSupport.h"

using namespace cxaoptest;
using cimxmlpa::EnumerateInstanceNamesOperation;

namespace {

class EnumerateInstanceNamesOperationTest : public OperationTest {};

std::string nameOf(const char* className, const char* id)
{
    cimxmlpa::CIMXMLStream s;
    cimxmlpa::CIMXMLUtil::streamInstanceName(s, *ohtest::path(className, id), true, false);
    return s.str();
}

const std::string kOther = param("ClassName", "<CLASSNAME NAME=\"Oh_Other\"/>");

TEST_F(EnumerateInstanceNamesOperationTest, StreamsOneInstanceNamePerResult)
{
    w.beta.instances = {ohtest::instance("Oh_Other", "a"), ohtest::instance("Oh_Other", "b")};
    const Reply r = run<EnumerateInstanceNamesOperation>("EnumerateInstanceNames", kOther);
    EXPECT_EQ(r.body, frame("EnumerateInstanceNames", "<IRETURNVALUE>" + nameOf("Oh_Other", "a") +
                                                          nameOf("Oh_Other", "b") +
                                                          "</IRETURNVALUE>"));
    EXPECT_EQ(occurrences(r.body, "<INSTANCENAME "), 2u) << r.body;
    EXPECT_EQ(ohtest::allCalls(w),
              std::vector<std::string>{"OhBeta: enumerateInstanceNames Oh_Other"});

    w.reset();
    const Reply empty = run<EnumerateInstanceNamesOperation>("EnumerateInstanceNames", kOther);
    EXPECT_EQ(empty.body, frame("EnumerateInstanceNames", "<IRETURNVALUE></IRETURNVALUE>"));
}

TEST_F(EnumerateInstanceNamesOperationTest, RefusedRequestsAndProviderErrors)
{
    struct Case {
        const char* name;
        std::string params;
        ohtest::TestProvider::Mode mode;
        int failCode;
        bool denied;
        std::string code;
        bool providerCalled;
    } cases[] = {
        {"no optional parameter at all", kOther + param("DeepInheritance", value("TRUE")),
         ohtest::TestProvider::ANSWER, 0, false, "4", false},
        {"empty class name", param("ClassName", value("")), ohtest::TestProvider::ANSWER, 0,
         false, "4", false},
        {"provider invalid class", kOther, ohtest::TestProvider::THROW_WEXA, 5, false, "5", true},
        {"provider not supported", kOther, ohtest::TestProvider::THROW_WEXA, 7, false, "7", true},
        {"provider not found is not listed", kOther, ohtest::TestProvider::THROW_WEXA, 6, false,
         "1", true},
        {"access denied", kOther, ohtest::TestProvider::ANSWER, 0, true, "2", false},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        w.beta.mode = c.mode;
        w.beta.failCode = c.failCode;
        if (c.denied)
            w.authenticator.deny("Oh_Other");
        const Reply r = run<EnumerateInstanceNamesOperation>("EnumerateInstanceNames", c.params);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.name << ": " << r.body;
        EXPECT_EQ(r.body.find("IRETURNVALUE"), std::string::npos) << c.name;
        EXPECT_EQ(!ohtest::allCalls(w).empty(), c.providerCalled) << c.name;
        // The empty class name is refused without a line of its own.
        EXPECT_FALSE(log.has("cimxmlpa::EnumerateInstanceNamesOperation")) << c.name << "\n"
                                                                            << log.all();
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }
}

}  // namespace
