#include "Context.h"

#include <gtest/gtest.h>

#include "CI_Time.h"

using qumo::pf::Context;

namespace {

class NamedContext : public Context {
public:
    WXNString GetClassName() const override { return WXNString("QUMO_NamedContext"); }
};

}  // namespace

TEST(ContextTest, StampFormulaWrapsBelowTwoToTheThirtyTwo)
{
    struct Case {
        int32_t seconds;
        int32_t nanoseconds;
        int64_t stamp;
    } cases[] = {
        {0, 0, 0},
        {1, 999999, 1000},
        {4294965, 999000000, 4294965999},
        {4294966, 0, 0},
        {4294966, 1000000, 1},
        {2 * 4294966 + 5, 7500000, 5007},
        {2147483647, 999999999, int64_t(2147483647 % 4294966) * 1000 + 999},
    };
    for (const Case& c : cases) {
        int64_t stamp = Context::timeStampOf(c.seconds, c.nanoseconds);
        EXPECT_EQ(c.stamp, stamp) << c.seconds << " s " << c.nanoseconds << " ns";
        EXPECT_LT(stamp, int64_t(4294966000));
    }
}

TEST(ContextTest, StampsAtConstructionAndCopiesStamp)
{
    CI_AbsTime before;
    Context context;
    CI_AbsTime after;
    int64_t low = Context::timeStampOf(before.seconds(), before.nanoseconds());
    int64_t high = Context::timeStampOf(after.seconds(), after.nanoseconds());
    // A wrap between the two readings would put high below low.
    if (low <= high) {
        EXPECT_LE(low, context.getCurrentTimeStamp());
        EXPECT_GE(high, context.getCurrentTimeStamp());
    }
    EXPECT_EQ(WXNString("qumo::pf::Context"), context.GetClassName());

    NamedContext named;
    Context& base = named;
    EXPECT_EQ(WXNString("QUMO_NamedContext"), base.GetClassName());
    Context copy(context);
    EXPECT_EQ(context.getCurrentTimeStamp(), copy.getCurrentTimeStamp());
    named = NamedContext();
    copy = named;
    EXPECT_EQ(named.getCurrentTimeStamp(), copy.getCurrentTimeStamp());
}
