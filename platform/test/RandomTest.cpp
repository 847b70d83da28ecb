// Random data: lengths, argument checks, no repeats, the pool's byte order,
// the chained AES structure checked against OpenSSL's AES with steered
// entropy, reseeding from the operating system, and the bounded gathering.
#include <errno.h>
#include <string.h>

#include <array>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "dv_si_random.h"
#include "random/si_random_internal.h"

namespace {

using Bytes = std::vector<si_uchar8_t>;
using Block = std::array<si_uchar8_t, 16>;

// A steered entropy stream: byte i of the stream is (i % 250) + 1, never 0,
// handed out chunk bytes per pass.
size_t g_streamPos;
size_t g_chunk = 40;
int g_passes;
dv_err_t g_passError;

si_uchar8_t stream_byte(size_t i)
{
    return (si_uchar8_t)(i % 250 + 1);
}

dv_err_t stream_pass(si_random_bytes_t *block)
{
    ++g_passes;
    Bytes chunk;
    for (size_t i = 0; i < g_chunk; ++i)
        chunk.push_back(stream_byte(g_streamPos++));
    si_random_bytes_append(block, chunk.data(), chunk.size());
    return g_passError;
}

dv_err_t failing_pass(si_random_bytes_t *)
{
    ++g_passes;
    return ENOSYS;
}

dv_err_t empty_pass(si_random_bytes_t *)
{
    ++g_passes;
    return 0;
}

dv_err_t one_byte_pass(si_random_bytes_t *block)
{
    ++g_passes;
    const si_uchar8_t b = 0x77;
    return si_random_bytes_append(block, &b, 1);
}

// The operating system's bytes, steered: call k fills with 0xA0 + k, and the
// sizes asked for are recorded.
std::vector<size_t> g_osSizes;
bool g_osZero;

dv_err_t steered_os(si_uchar8_t *buf, size_t n)
{
    g_osSizes.push_back(n);
    memset(buf, g_osZero ? 0 : (int)(0xA0 + g_osSizes.size() - 1), n);
    return 0;
}

Block aes256(const si_uchar8_t *key, const Block &in)
{
    Block out{};
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    int len = 0;
    EXPECT_EQ(1, EVP_EncryptInit_ex(c, EVP_aes_256_ecb(), nullptr, key, nullptr));
    EVP_CIPHER_CTX_set_padding(c, 0);
    EXPECT_EQ(1, EVP_EncryptUpdate(c, out.data(), &len, in.data(), 16));
    EVP_CIPHER_CTX_free(c);
    return out;
}

Block chain()
{
    Block b{};
    si_random_peek(b.data(), nullptr);
    return b;
}

int32_t pool_size()
{
    int32_t n = -1;
    si_random_peek(nullptr, &n);
    return n;
}

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_streamPos = 0;
        g_chunk = 40;
        g_passes = 0;
        g_passError = 0;
        g_osSizes.clear();
        g_osZero = false;
    }
    void TearDown() override
    {
        si_random_set_pass(nullptr);
        si_random_set_os_source(nullptr);
    }

    // Steers the passes and leaves the pool holding exactly the stream bytes
    // [start, start + chunk): gathering all the pool holds takes it whole
    // and runs one pass.
    void steer_pool(size_t &start)
    {
        si_random_set_pass(stream_pass);
        const int32_t held = pool_size();
        Bytes sink(held > 0 ? held : 1);
        ASSERT_EQ(0, si_random_gather_block(sink.data(), (size_t)held));
        start = g_streamPos - g_chunk;
        ASSERT_EQ((int32_t)g_chunk, pool_size());
        g_passes = 0;
    }
};

TEST_F(RandomTest, FillsExactlyTheLengthAskedFor)
{
    for (si_uint32_t len : {1u, 5u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 4096u}) {
        Bytes buf(len + 32, 0xA5);
        ASSERT_EQ(0, dv_si_srandom(buf.data(), len)) << len;
        for (size_t i = len; i < buf.size(); ++i)
            ASSERT_EQ(0xA5, buf[i]) << "byte " << i << " written for length " << len;
        if (len >= 16) {
            std::set<si_uchar8_t> distinct(buf.begin(), buf.begin() + len);
            EXPECT_GT(distinct.size(), 4u) << "length " << len << " looks constant";
        }
    }
}

TEST_F(RandomTest, BadArgumentsLeaveTheStateAlone)
{
    const Block before = chain();
    const int32_t pool = pool_size();
    si_uchar8_t buf[16];
    memset(buf, 0x5C, sizeof buf);
    EXPECT_EQ(EINVAL, dv_si_srandom(nullptr, 16));
    EXPECT_EQ(EINVAL, dv_si_srandom(buf, 0));
    EXPECT_EQ(EINVAL, dv_si_srandom(buf, 0x80000000u));  // negative as a signed length
    EXPECT_EQ(EINVAL, dv_si_srandom(buf, 0xFFFFFFFFu));
    EXPECT_EQ(before, chain());
    EXPECT_EQ(pool, pool_size());
    for (si_uchar8_t b : buf)
        ASSERT_EQ(0x5C, b);
}

TEST_F(RandomTest, NoRepeatsAcrossCalls)
{
    std::set<Block> seen;
    Block last{};
    for (int i = 0; i < 2000; ++i) {
        Block b{};
        ASSERT_EQ(0, dv_si_srandom(b.data(), 16));
        EXPECT_NE(last, b) << "call " << i << " repeated the previous block";
        EXPECT_TRUE(seen.insert(b).second) << "call " << i << " repeated an earlier block";
        last = b;
    }
}

TEST_F(RandomTest, ConcurrentCallersGetDistinctBytes)
{
    constexpr int kThreads = 8, kCalls = 200;
    std::vector<std::vector<Block>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &results] {
            for (int i = 0; i < kCalls; ++i) {
                Block b{};
                if (dv_si_srandom(b.data(), 16) != 0)
                    return;
                results[t].push_back(b);
            }
        });
    for (std::thread &th : threads)
        th.join();
    std::set<Block> all;
    for (const auto &r : results) {
        EXPECT_EQ((size_t)kCalls, r.size());
        all.insert(r.begin(), r.end());
    }
    EXPECT_EQ((size_t)(kThreads * kCalls), all.size());
}

// Every gathered byte comes from the front of the pool, in stream order, and
// none is handed out twice; a pool of exactly k bytes still gets a pass.
TEST_F(RandomTest, PoolIsDrawnFromTheFrontOnce)
{
    size_t start = 0;
    steer_pool(start);
    struct Step {
        size_t k;
        int passes;     // passes this gathering runs
        int32_t after;  // bytes left in the pool
    };
    const Step steps[] = {
        {16, 0, 24},  // the pool holds more than asked
        {16, 0, 8},
        {16, 1, 32},  // 8 left: they come first, then one pass
        {32, 1, 40},  // exactly 32 held: still one pass
        {5, 0, 35},
        {100, 2, 15},  // several passes
    };
    Bytes got;
    for (const Step &s : steps) {
        Bytes out(s.k);
        g_passes = 0;
        ASSERT_EQ(0, si_random_gather_block(out.data(), s.k)) << "k=" << s.k;
        EXPECT_EQ(s.passes, g_passes) << "k=" << s.k;
        EXPECT_EQ(s.after, pool_size()) << "k=" << s.k;
        got.insert(got.end(), out.begin(), out.end());
    }
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(stream_byte(start + i), got[i]) << "gathered byte " << i;
}

// With steered entropy the generator is reproducible: the key is the next 32
// gathered bytes XOR the operating system's, each output block the AES-256
// encryption of the previous one XOR the next 16 gathered bytes XOR fresh
// operating-system bytes.
TEST_F(RandomTest, ChainedAesOverGatheredAndSystemBytes)
{
    struct Case {
        si_uint32_t length;
        int blocks;
    };
    const Case cases[] = {{5, 1}, {15, 1}, {16, 2}, {17, 2}, {32, 3}, {40, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        size_t start = 0;
        steer_pool(start);
        si_random_set_os_source(steered_os);
        g_osSizes.clear();
        const Block iv0 = chain();

        Bytes out(c.length + 8, 0xCC);
        ASSERT_EQ(0, dv_si_srandom(out.data(), c.length));

        // The operating system is asked for the key, then once per block.
        std::vector<size_t> sizes{32};
        sizes.insert(sizes.end(), c.blocks, 16);
        EXPECT_EQ(sizes, g_osSizes);

        size_t pos = start;
        si_uchar8_t key[32];
        for (int i = 0; i < 32; ++i)
            key[i] = stream_byte(pos++) ^ 0xA0;
        Block iv = iv0;
        Bytes expected;
        for (int b = 0; b < c.blocks; ++b) {
            for (int i = 0; i < 16; ++i)
                iv[i] ^= stream_byte(pos++) ^ (si_uchar8_t)(0xA1 + b);
            iv = aes256(key, iv);
            expected.insert(expected.end(), iv.begin(), iv.end());
        }
        expected.resize(c.length);
        EXPECT_EQ(expected, Bytes(out.begin(), out.begin() + c.length));
        EXPECT_EQ(iv, chain()) << "the last block is the new chaining block";
        for (size_t i = c.length; i < out.size(); ++i)
            ASSERT_EQ(0xCC, out[i]);
        si_random_set_os_source(nullptr);
    }
}

// The same entropy every time cannot make two calls alike: the chaining block
// carries over, and the operating system's bytes change key and blocks.
TEST_F(RandomTest, ConstantEntropyStillGivesFreshOutput)
{
    g_chunk = 64;
    si_random_set_pass([](si_random_bytes_t *block) -> dv_err_t {
        const Bytes same(64, 0x3C);
        return si_random_bytes_append(block, same.data(), same.size());
    });
    Block a{}, b{};
    ASSERT_EQ(0, dv_si_srandom(a.data(), 16));
    ASSERT_EQ(0, dv_si_srandom(b.data(), 16));
    EXPECT_NE(a, b);
    // Even with the operating system's bytes forced to zero.
    g_osZero = true;
    si_random_set_os_source(steered_os);
    ASSERT_EQ(0, dv_si_srandom(a.data(), 16));
    ASSERT_EQ(0, dv_si_srandom(b.data(), 16));
    EXPECT_NE(a, b);
}

TEST_F(RandomTest, GatheringIsBoundedAndReportsTheError)
{
    struct Case {
        const char *name;
        si_random_pass_fn pass;
        dv_err_t expected;
        int32_t poolGrowth;  // bytes the failed gathering leaves in the pool
    };
    const Case cases[] = {
        {"every pass fails", failing_pass, ENOSYS, 0},
        {"passes add nothing", empty_pass, EAGAIN, 0},
        {"passes add too little", one_byte_pass, EAGAIN, SI_RANDOM_MAX_PASSES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t start = 0;
        steer_pool(start);
        // Use up the pool so that the next gathering needs passes.
        Bytes sink(g_chunk - 1);
        ASSERT_EQ(0, si_random_gather_block(sink.data(), sink.size()));
        ASSERT_EQ(1, pool_size());

        si_random_set_pass(c.pass);
        const Block before = chain();
        g_passes = 0;
        Bytes buf(16, 0x5C);
        EXPECT_EQ(c.expected, dv_si_srandom(buf.data(), 16));
        EXPECT_EQ(SI_RANDOM_MAX_PASSES, g_passes);
        EXPECT_EQ(Bytes(16, 0x5C), buf);
        EXPECT_EQ(before, chain());
        // What was gathered goes back to the pool, nothing is handed out.
        EXPECT_EQ(1 + c.poolGrowth, pool_size());
    }
}

TEST_F(RandomTest, FailureAfterTheKeyLeavesTheBufferAsItWas)
{
    size_t start = 0;
    steer_pool(start);  // 40 bytes: enough for the key, not for a block too
    si_random_set_pass(failing_pass);
    const Block before = chain();
    Bytes buf(32, 0x5C);
    EXPECT_EQ(ENOSYS, dv_si_srandom(buf.data(), 32));
    EXPECT_EQ(Bytes(32, 0x5C), buf);
    EXPECT_EQ(before, chain());
    EXPECT_EQ(8, pool_size());

    // The generator recovers once entropy flows again.
    si_random_set_pass(nullptr);
    EXPECT_EQ(0, dv_si_srandom(buf.data(), 32));
    EXPECT_NE(Bytes(32, 0x5C), buf);
}

TEST_F(RandomTest, SetUpRunsOnce)
{
    const Block before = chain();
    EXPECT_EQ(0, dv_si_random_sys_component_init());
    EXPECT_EQ(0, dv_si_random_component_init());
    EXPECT_EQ(before, chain()) << "a second set-up must not reseed the chaining block";
}

} // namespace
