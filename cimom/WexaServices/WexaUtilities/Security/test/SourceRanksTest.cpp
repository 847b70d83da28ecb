// The ranks of the sources of the server's turns, past what the table
// holds: a source ranks from when it was first seen until its first turn,
// then from its last, or from the moment it was put back to, whichever is
// the latest; when the table is full the source seen least recently makes
// room, unless a waiting attempt holds it, so that one that keeps asking
// keeps its rank however many others come; one dropped comes back as a
// newcomer, put back no more; the table never holds more than its bound.
#include <gtest/gtest.h>

#include <chrono>

#include "SourceRanks.h"

namespace {

typedef SourceRanks::TimePoint TimePoint;
typedef uint64_t Key;

const TimePoint T = TimePoint() + std::chrono::hours(1);

TimePoint at(long ms)
{
    return T + std::chrono::milliseconds(ms);
}

// An IPv4 source of the bits.
SourceRanks::Key key(uint64_t bits)
{
    SourceRanks::Key k;
    k.bits = bits;
    k.family = 4;
    return k;
}

// A table of IPv4 sources, each named by its bits.
class Ranks {
public:
    void seen(Key k, TimePoint now) { _ranks.seen(key(k), now); }
    TimePoint rank(Key k, TimePoint now) const { return _ranks.rank(key(k), now); }
    void tookTurn(Key k, TimePoint now) { _ranks.tookTurn(key(k), now); }
    void putBack(Key k, TimePoint until, TimePoint now) { _ranks.putBack(key(k), until, now); }
    bool hold(Key k, TimePoint now) { return _ranks.hold(key(k), now); }
    void letGo(Key k) { _ranks.letGo(key(k)); }
    size_t size() const { return _ranks.size(); }
    SourceRanks& table() { return _ranks; }

private:
    SourceRanks _ranks;
};

TEST(WxnSourceRanks, ASourceThatKeepsAskingKeepsItsRankPastWhatTheTableHolds)
{
    static_assert(SourceRanks::Bytes == 2359296, "the bound said in LoginThrottle.h");
    Ranks ranks;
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

// A source put back ranks from then, whatever turns it has meanwhile; one
// seen first by its being put back ranks from then too; the same bits in
// another family are another source; once dropped, it is a newcomer.
TEST(WxnSourceRanks, ASourcePutBackRanksFromThenUntilItIsDropped)
{
    Ranks ranks;
    ranks.seen(1, at(0));
    ranks.seen(2, at(1));
    ranks.putBack(1, at(600000), at(10));
    EXPECT_EQ(at(600000), ranks.rank(1, at(20)));
    ranks.tookTurn(1, at(30));
    EXPECT_EQ(at(600000), ranks.rank(1, at(40))) << "a turn brings it no sooner";
    ranks.putBack(1, at(500000), at(50));
    EXPECT_EQ(at(600000), ranks.rank(1, at(60))) << "an earlier moment brings it no sooner";
    ranks.putBack(1, at(700000), at(70));
    EXPECT_EQ(at(700000), ranks.rank(1, at(80)));
    ranks.tookTurn(2, at(90));
    EXPECT_EQ(at(90), ranks.rank(2, at(100)));
    ranks.putBack(3, at(800000), at(110));
    EXPECT_EQ(at(800000), ranks.rank(3, at(120))) << "seen first when put back";
    SourceRanks::Key other = key(1);
    other.family = 6;
    EXPECT_EQ(at(130), ranks.table().rank(other, at(130))) << "another family";
    EXPECT_EQ(3u, ranks.size());

    // Past what the table holds, 1 asking again now and then keeps its
    // rank; 3 asks no more and is dropped.
    for (Key k = 10; k < 10 + SourceRanks::Capacity; ++k) {
        ranks.seen(k, at(200000));
        if (k % 1000 == 0)
            ranks.seen(1, at(200000));
    }
    EXPECT_EQ(SourceRanks::Capacity, ranks.size());
    EXPECT_EQ(at(700000), ranks.rank(1, at(200001)));
    EXPECT_EQ(at(200001), ranks.rank(3, at(200001))) << "dropped";
    ranks.seen(3, at(200002));
    EXPECT_EQ(at(200002), ranks.rank(3, at(200003))) << "back as a newcomer";
}

}  // namespace
