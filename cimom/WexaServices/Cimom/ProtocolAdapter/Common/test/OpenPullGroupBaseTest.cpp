// The Open, Pull and pulled-open group bases: which constructor arguments
// take effect depends on which class builds the shared parameter bases.
#include <gtest/gtest.h>

#include "IOpenOperation.h"
#include "IPullOperation.h"
#include "OpenOperationBase.h"
#include "PullOperationBase.h"
#include "PulledEnumOpenOperationBase.h"

namespace {

struct Observed {
    const char* language;
    const char* query;
    WXNuint32 timeout;
    bool continueOnError;
};

void expectOpen(const IOpenOperation& op, const Observed& want, const char* name)
{
    EXPECT_TRUE(op.getFilterQueryLanguage() == want.language) << name;
    EXPECT_TRUE(op.getFilterQuery() == want.query) << name;
    EXPECT_EQ(op.getOperationTimeout(), want.timeout) << name;
    EXPECT_EQ(op.isOperationTimeoutPresent(), want.timeout != 4294967295u) << name;
    EXPECT_EQ(op.getContinueOnError(), want.continueOnError) << name;
}

void expectPullDefaults(const IPullOperation& op, WXNuint32 count, const char* name)
{
    EXPECT_TRUE(op.getEnumerationContext() == "") << name;
    EXPECT_FALSE(op.getEndOfSequence()) << name;
    EXPECT_EQ(op.getMaxObjectCount(), count) << name;
}

// An adapter's class: builds the shared bases with their defaults only.
class AdapterOpen : public PulledEnumOpenOperationBase {};

// The most-derived class hands non-defaults to OpenOperationBase, which
// then runs in its base form.
class AdapterOpenWithOpenArguments : public PulledEnumOpenOperationBase {
public:
    AdapterOpenWithOpenArguments() : OpenOperationBase("WQL", "SELECT * FROM A", 30, true) {}
};

// An intermediate class whose arguments to the groups reach nothing.
class IntermediateOpen : public virtual PulledEnumOpenOperationBase {
public:
    IntermediateOpen()
        : PullOperationBase(7), PulledEnumOpenOperationBase("WQL", "SELECT * FROM A", 30, true)
    {
    }
};
class AdapterOverIntermediate : public IntermediateOpen {};

class IntermediatePull : public virtual PullOperationBase {
public:
    IntermediatePull() : PullOperationBase(9) {}
};
class AdapterPull : public IntermediatePull {};

TEST(OpenPullGroupBaseTest, CompleteObjectsApplyTheirArguments)
{
    OpenOperationBase open("WQL", "SELECT * FROM A", 30, true);
    expectOpen(open, {"WQL", "SELECT * FROM A", 30, true}, "OpenOperationBase");

    PullOperationBase pull(12);
    expectPullDefaults(pull, 12, "PullOperationBase(12)");
    PullOperationBase plainPull;
    expectPullDefaults(plainPull, 0, "PullOperationBase()");

    // Only continueOnError survives: the mix-ins are built with defaults.
    PulledEnumOpenOperationBase pulled("WQL", "SELECT * FROM A", 30, true);
    expectOpen(pulled, {"", "", 4294967295u, true}, "PulledEnumOpenOperationBase");
    expectPullDefaults(pulled, 0, "PulledEnumOpenOperationBase");
}

TEST(OpenPullGroupBaseTest, ArgumentsOfIntermediateClassesChangeNothingButContinueOnError)
{
    AdapterOpen plain;
    expectOpen(plain, {"", "", 4294967295u, false}, "defaults");
    expectPullDefaults(plain, 0, "defaults");

    AdapterOpenWithOpenArguments viaOpen;
    expectOpen(viaOpen, {"", "", 4294967295u, true}, "OpenOperationBase in base form");

    AdapterOverIntermediate viaIntermediate;
    expectOpen(viaIntermediate, {"", "", 4294967295u, false}, "intermediate group arguments");
    expectPullDefaults(viaIntermediate, 0, "intermediate group arguments");

    AdapterPull pull;
    expectPullDefaults(pull, 0, "intermediate PullOperationBase(9)");
}

TEST(OpenPullGroupBaseTest, EachParameterExistsOnceWhicheverInterfaceReadsIt)
{
    AdapterOpen op;
    op.setOperationTimeout(0);
    op.setMaxObjectCount(5);
    op.setEnumerationContext("ctx");
    op.setFilterQuery("q");

    const IPulledEnumOpenOperation& pulled = op;
    const IPullOperation& pull = op;
    const IOpenOperation& open = op;
    EXPECT_TRUE(pulled.isOperationTimeoutPresent());
    EXPECT_EQ(open.getOperationTimeout(), 0u);
    EXPECT_EQ(pull.getMaxObjectCount(), 5u);
    EXPECT_EQ(pulled.getMaxObjectCount(), 5u);
    EXPECT_TRUE(pull.getEnumerationContext() == "ctx");
    EXPECT_TRUE(pulled.getFilterQuery() == "q");
    EXPECT_TRUE(open.getFilterQuery() == "q");
}

}  // namespace
