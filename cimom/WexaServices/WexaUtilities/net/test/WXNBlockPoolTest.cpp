// WXNBlockPool: blocks come back to the next taker, most recent first, and
// no more than the pool's bound wait; takers on several threads share it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "WXNBlockPool.h"

TEST(WxnBlockPool, GivenBlocksComeBackMostRecentFirstWithinTheBound)
{
    WXNBlockPool pool(4096, 3 * 4096);
    EXPECT_EQ(4096u, pool.blockSize());
    std::vector<char*> taken;
    for (int i = 0; i < 5; ++i) {
        taken.push_back(pool.take());
        std::memset(taken.back(), i, 4096);
    }
    EXPECT_EQ(5u, std::set<char*>(taken.begin(), taken.end()).size());
    EXPECT_EQ(0u, pool.waitingBytes());
    for (char* block : taken)
        pool.give(block);
    // Three wait; the two given to the full pool were freed.
    EXPECT_EQ(3u * 4096, pool.waitingBytes());
    EXPECT_EQ(taken[2], pool.take());
    EXPECT_EQ(taken[1], pool.take());
    EXPECT_EQ(taken[0], pool.take());
    EXPECT_EQ(0u, pool.waitingBytes());
    char* fresh = pool.take();
    for (char* block : {taken[0], taken[1], taken[2], fresh})
        pool.give(block);
    pool.give(nullptr);
    EXPECT_EQ(3u * 4096, pool.waitingBytes());
}

TEST(WxnBlockPool, ThreadsShareOnePool)
{
    WXNBlockPool pool(1024, 8 * 1024);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, t] {
            for (int round = 0; round < 500; ++round) {
                char* mine[3];
                for (char*& block : mine) {
                    block = pool.take();
                    std::memset(block, t, 1024);
                }
                for (char* block : mine) {
                    // Nobody else wrote into a block while it was this thread's.
                    for (int i = 0; i < 1024; i += 97)
                        ASSERT_EQ(static_cast<char>(t), block[i]);
                    pool.give(block);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(pool.waitingBytes(), 8u * 1024);
    EXPECT_GE(pool.waitingBytes(), 3u * 1024);
}
