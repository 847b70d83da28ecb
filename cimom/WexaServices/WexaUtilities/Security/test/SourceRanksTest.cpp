// The ranks of the sources of the server's turns, past what the table
// holds: a source ranks from when it was first seen until its first turn,
// then from its last; when the table is full the source seen least
// recently makes room, unless a waiting attempt holds it, so that one that
// keeps asking keeps its rank however many others come; one dropped comes
// back as a newcomer; the table never holds more than its bound.
#include <gtest/gtest.h>

#include <chrono>

#include "SourceRanks.h"

namespace {

typedef SourceRanks::TimePoint TimePoint;
typedef SourceRanks::Key Key;

const TimePoint T = TimePoint() + std::chrono::hours(1);

TimePoint at(long ms)
{
    return T + std::chrono::milliseconds(ms);
}

TEST(WxnSourceRanks, ASourceThatKeepsAskingKeepsItsRankPastWhatTheTableHolds)
{
    static_assert(SourceRanks::Bytes == 2359296, "the bound said in LoginThrottle.h");
    SourceRanks ranks;
    const size_t n = SourceRanks::Capacity;
    EXPECT_EQ(at(5), ranks.rank(7, at(5))) << "a source never seen ranks as now";
    for (Key k = 0; k < n; ++k)
        ranks.seen(k, at(static_cast<long>(k)));
    ASSERT_EQ(n, ranks.size());
    ranks.seen(0, at(100000));
    EXPECT_EQ(at(0), ranks.rank(0, at(100000))) << "seen again, its rank stays";
    ranks.tookTurn(3, at(100001));
    EXPECT_EQ(at(100001), ranks.rank(3, at(100002)));
    ASSERT_TRUE(ranks.hold(1, at(100002)));

    // Three newcomers: 2, 3 and 4 were seen least recently; 0 was seen
    // again and 1 is held.
    for (Key k = n; k < n + 3; ++k)
        ranks.seen(k, at(200000));
    EXPECT_EQ(n, ranks.size());
    EXPECT_EQ(at(0), ranks.rank(0, at(200001)));
    EXPECT_EQ(at(1), ranks.rank(1, at(200001)));
    for (Key k = 2; k < 5; ++k)
        EXPECT_EQ(at(200001), ranks.rank(k, at(200001))) << "dropped: " << k;
    EXPECT_EQ(at(5), ranks.rank(5, at(200001)));
    EXPECT_EQ(at(200000), ranks.rank(n, at(200001)));
    ranks.seen(2, at(200002));
    EXPECT_EQ(at(200002), ranks.rank(2, at(200003))) << "back as a newcomer";

    // A flood of newcomers, many times what the table holds, while 0 asks
    // again after every tenth of the table and 1 stays held.
    for (Key k = n + 3; k < 10 * n; ++k) {
        ranks.seen(k, at(300000));
        if (k % (n / 10) == 0)
            ranks.seen(0, at(300000));
    }
    EXPECT_EQ(n, ranks.size());
    EXPECT_EQ(at(0), ranks.rank(0, at(300001)));
    EXPECT_EQ(at(1), ranks.rank(1, at(300001)));
    EXPECT_EQ(at(300001), ranks.rank(5, at(300001))) << "long dropped";
    ranks.letGo(1);
    for (Key k = 10 * n; k < 11 * n; ++k)
        ranks.seen(k, at(400000));
    EXPECT_EQ(at(400001), ranks.rank(1, at(400001))) << "let go, then dropped";
}

}  // namespace
