// The keyed digest of a list of texts: the same list under the same key
// always gives the same digest; where one text ends and the next begins
// counts; each object has its own key; without random data nothing is
// computed.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "FailingRandom.h"
#include "WXNKeyedDigest.h"

namespace {

TEST(WXNKeyedDigest, SameListSameDigestUnderOneKey)
{
    const WXNKeyedDigest digest;
    ASSERT_TRUE(digest.usable());
    const WXNString user("alice"), password("s3cret"), peer("127.0.0.1");
    WXNKeyedDigest::Value first{}, second{};
    ASSERT_TRUE(digest.compute({user, password, peer}, first));
    const WXNString sameUser("alice"), samePassword("s3cret");
    ASSERT_TRUE(digest.compute({sameUser, samePassword, peer}, second));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, WXNKeyedDigest::Value{});
}

TEST(WXNKeyedDigest, ListsThatJoinToTheSameBytesDiffer)
{
    const WXNKeyedDigest digest;
    const WXNString null;
    struct Case {
        const char* name;
        WXNString a, b, c;
    };
    const Case cases[] = {
        {"base", WXNString("ab"), WXNString("c"), WXNString("d")},
        {"boundary moved", WXNString("a"), WXNString("bc"), WXNString("d")},
        {"empty first", WXNString(""), WXNString("abc"), WXNString("d")},
        {"null first", null, WXNString("abc"), WXNString("d")},
        {"all in last", WXNString(""), WXNString(""), WXNString("abcd")},
        {"case", WXNString("AB"), WXNString("c"), WXNString("d")},
    };
    WXNKeyedDigest::Value values[sizeof cases / sizeof cases[0]];
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        ASSERT_TRUE(digest.compute({cases[i].a, cases[i].b, cases[i].c}, values[i])) << cases[i].name;
    // An empty text and a null one are the same text.
    EXPECT_EQ(values[2], values[3]);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        for (size_t j = i + 1; j < sizeof cases / sizeof cases[0]; ++j)
            if (!(i == 2 && j == 3)) {
                EXPECT_NE(values[i], values[j]) << cases[i].name << " / " << cases[j].name;
            }
}

TEST(WXNKeyedDigest, EachObjectHasItsOwnKey)
{
    const WXNKeyedDigest one, other;
    const WXNString user("alice"), password("s3cret");
    WXNKeyedDigest::Value a{}, b{};
    ASSERT_TRUE(one.compute({user, password}, a));
    ASSERT_TRUE(other.compute({user, password}, b));
    EXPECT_NE(a, b);
}

TEST(WXNKeyedDigest, ThreadsAtOnceGetTheDigestOfOne)
{
    const WXNKeyedDigest digest;
    const WXNString user("alice"), peer("127.0.0.1");
    std::vector<WXNString> passwords;
    for (int i = 0; i < 16; ++i)
        passwords.push_back(WXNString(("pw-" + std::to_string(i)).c_str()));
    std::vector<WXNKeyedDigest::Value> alone(passwords.size());
    for (size_t i = 0; i < passwords.size(); ++i)
        ASSERT_TRUE(digest.compute({user, passwords[i], peer}, alone[i]));
    std::vector<std::vector<WXNKeyedDigest::Value> > seen(8, std::vector<WXNKeyedDigest::Value>(passwords.size()));
    std::vector<int> failures(seen.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (size_t i = 0; i < passwords.size(); ++i)
                    if (!digest.compute({user, passwords[i], peer}, seen[t][i]) || seen[t][i] != alone[i])
                        ++failures[t];
        });
    for (std::thread& t : threads)
        t.join();
    for (size_t t = 0; t < seen.size(); ++t) {
        EXPECT_EQ(0, failures[t]) << "thread " << t;
        EXPECT_EQ(alone, seen[t]) << "thread " << t;
    }
    for (size_t i = 1; i < alone.size(); ++i)
        EXPECT_NE(alone[0], alone[i]);
}

TEST(WXNKeyedDigest, ObjectsInTurnOnOneThreadKeepTheirOwnDigests)
{
    // More objects than a thread keeps states for, used in turn.
    std::vector<std::unique_ptr<WXNKeyedDigest> > digests;
    for (int i = 0; i < 7; ++i)
        digests.emplace_back(new WXNKeyedDigest());
    const WXNString user("alice"), password("s3cret");
    std::vector<WXNKeyedDigest::Value> first(digests.size());
    for (size_t i = 0; i < digests.size(); ++i)
        ASSERT_TRUE(digests[i]->compute({user, password}, first[i]));
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < digests.size(); ++i) {
            WXNKeyedDigest::Value again{};
            ASSERT_TRUE(digests[i]->compute({user, password}, again));
            EXPECT_EQ(first[i], again) << "object " << i << ", round " << round;
            WXNKeyedDigest::Value other{};
            ASSERT_TRUE(digests[i]->compute({password, user}, other));
            EXPECT_NE(first[i], other) << "object " << i << ", round " << round;
        }
    }
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_NE(first[0], first[i]) << "object " << i;
}

TEST(WXNKeyedDigest, AnObjectInTheStorageOfAnEndedOneHasItsOwnKey)
{
    const WXNString user("alice"), password("s3cret");
    alignas(WXNKeyedDigest) unsigned char storage[sizeof(WXNKeyedDigest)];
    WXNKeyedDigest* ended = new (storage) WXNKeyedDigest();
    WXNKeyedDigest::Value before{};
    ASSERT_TRUE(ended->compute({user, password}, before));
    ended->~WXNKeyedDigest();
    WXNKeyedDigest* next = new (storage) WXNKeyedDigest();
    WXNKeyedDigest::Value here{}, elsewhere{};
    ASSERT_TRUE(next->compute({user, password}, here));
    std::thread other([&] { EXPECT_TRUE(next->compute({user, password}, elsewhere)); });
    other.join();
    next->~WXNKeyedDigest();
    EXPECT_NE(before, here);
    EXPECT_EQ(here, elsewhere);
}

TEST(WXNKeyedDigest, WithoutRandomDataNothingIsComputed)
{
    sectest::FailingRandom failing;
    const WXNKeyedDigest digest;
    EXPECT_FALSE(digest.usable());
    const WXNString user("alice"), password("s3cret");
    WXNKeyedDigest::Value value{};
    EXPECT_FALSE(digest.compute({user, password}, value));
}

}  // namespace
