// Identifiers: the folded text form both ways, comparison and hash, and
// creation (fields, strictly increasing counters, the host part with and
// without a resolvable host name).
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_net.h"
#include "dv_si_uuid.h"

namespace {

// Switches for the resolver stand-ins below.
std::atomic<bool> failHostName{false};
std::atomic<bool> failResolve{false};
std::atomic<int> hostNameCalls{0};
std::atomic<int> resolveCalls{0};

using HostNameFn = dv_err_t (*)(char *, size_t);
using ResolveFn = dv_err_t (*)(const char *, struct sockaddr *, size_t, unsigned int *);

}  // namespace

// The layer's own calls reach these first; unless a test switches a failure
// on they pass through to the real functions.
extern "C" dv_err_t dv_si_gethostname(char *name, size_t len)
{
    ++hostNameCalls;
    if (failHostName)
        return ERANGE;
    static auto real = reinterpret_cast<HostNameFn>(dlsym(RTLD_NEXT, "dv_si_gethostname"));
    return real(name, len);
}

extern "C" dv_err_t dv_si_name2addr(const char *name, struct sockaddr *addrs,
                                    size_t addrlen, unsigned int *numaddrs)
{
    ++resolveCalls;
    if (failResolve)
        return SI_EHOST_NOT_FOUND;
    static auto real = reinterpret_cast<ResolveFn>(dlsym(RTLD_NEXT, "dv_si_name2addr"));
    return real(name, addrs, addrlen, numaddrs);
}

namespace {

si_uuid_t from_bytes(const std::vector<uint8_t> &bytes)
{
    si_uuid_t u;
    memcpy(&u, bytes.data(), sizeof u);
    return u;
}

std::vector<uint8_t> bytes_of(const si_uuid_t &u)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&u);
    return std::vector<uint8_t>(p, p + sizeof u);
}

std::string text_of(const si_uuid_t &u)
{
    char buf[DV_SI_UUID_TEXT_MIN];
    EXPECT_EQ(dv_si_uuid_btoz(&u, buf), buf);
    return buf;
}

uint32_t counter_of(const si_uuid_t &u)
{
    return ntohl(u.time_high);
}

// The layer's clock counter for a given time.
uint32_t clock_counter(time_t t)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(t - 315532800) * 250000u) >> 16);
}

struct TextCase {
    const char *label;
    std::vector<uint8_t> bytes;
    std::string text;
};

std::vector<TextCase> text_cases()
{
    std::vector<uint8_t> seq(16);
    for (int i = 0; i < 16; ++i)
        seq[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> lastBit(16, 0);
    lastBit[15] = 0x01;  // only the final, padded group is non-zero
    std::vector<uint8_t> firstBit(16, 0);
    firstBit[0] = 0x80;
    return {
        {"all zero", std::vector<uint8_t>(16, 0x00), "zzzzzzv"},
        {"all ones", std::vector<uint8_t>(16, 0xFF), "z" + std::string(25, 'u') + "r"},
        {"00 01 .. 0F", seq, "zxf3vn3vj2vd1v8074fn27d0r"},
        {"last bit", lastBit, "zzzzzz3"},
        {"first bit", firstBit, "zfzzzzz"},
    };
}

TEST(UuidText, KnownTextsBothWays)
{
    for (const TextCase &c : text_cases()) {
        SCOPED_TRACE(c.label);
        si_uuid_t u = from_bytes(c.bytes);
        EXPECT_EQ(text_of(u), c.text);

        char *allocated = dv_si_uuid_btoz(&u, nullptr);
        ASSERT_NE(allocated, nullptr);
        EXPECT_EQ(std::string(allocated), c.text);
        free(allocated);

        si_uuid_t back;
        memset(&back, 0xA5, sizeof back);
        ASSERT_EQ(dv_si_uuid_ztob(c.text.c_str(), &back), &back);
        EXPECT_EQ(bytes_of(back), c.bytes);

        std::string upper = c.text;
        upper[0] = 'Z';
        si_uuid_t *fresh = dv_si_uuid_ztob(upper.c_str(), nullptr);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(bytes_of(*fresh), c.bytes);
        free(fresh);
    }
}

TEST(UuidText, RandomIdentifiersRoundTrip)
{
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> zeroRun(0, 16);
    int sawCapitalL = 0;
    for (int n = 0; n < 2000; ++n) {
        std::vector<uint8_t> b(16);
        for (auto &x : b)
            x = static_cast<uint8_t>(byte(gen));
        // Runs of zero bytes exercise every fold length.
        int start = zeroRun(gen);
        int len = zeroRun(gen);
        for (int i = start; i < start + len && i < 16; ++i)
            b[i] = 0;
        si_uuid_t u = from_bytes(b);
        std::string text = text_of(u);
        SCOPED_TRACE(text);
        ASSERT_LE(text.size(), 27u);
        ASSERT_EQ(text[0], 'z');
        ASSERT_EQ(text.find_first_not_of("0123456789abcdefghijkLmnopqrstuvwxyz", 1),
                  std::string::npos);

        si_uuid_t back;
        ASSERT_EQ(dv_si_uuid_ztob(text.c_str(), &back), &back);
        ASSERT_EQ(bytes_of(back), b);

        // "L" may be written in either case.
        if (text.find('L') != std::string::npos) {
            ++sawCapitalL;
            std::string lower = text;
            for (char &ch : lower)
                if (ch == 'L')
                    ch = 'l';
            ASSERT_EQ(dv_si_uuid_ztob(lower.c_str(), &back), &back);
            ASSERT_EQ(bytes_of(back), b);
        }
    }
    EXPECT_GT(sawCapitalL, 0);
}

TEST(UuidText, DecodingStopsAfterTheLastGroup)
{
    std::string text = "zxf3vn3vj2vd1v8074fn27d0r";
    si_uuid_t expected = from_bytes(text_cases()[2].bytes);
    si_uuid_t u;
    ASSERT_EQ(dv_si_uuid_ztob((text + "!!trailing").c_str(), &u), &u);
    EXPECT_EQ(dv_si_uuid_cmp(&u, &expected), 0);
    // A closing run longer than the groups left is fine too.
    ASSERT_EQ(dv_si_uuid_ztob("zzzzzzz", &u), &u);
    EXPECT_EQ(bytes_of(u), std::vector<uint8_t>(16, 0));
    // The first character is never checked.
    ASSERT_EQ(dv_si_uuid_ztob("?zzzzzv", &u), &u);
    EXPECT_EQ(bytes_of(u), std::vector<uint8_t>(16, 0));
}

TEST(UuidText, MalformedTextsFail)
{
    const std::string good = "zxf3vn3vj2vd1v8074fn27d0r";
    struct {
        const char *label;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"prefix only", "z"},
        {"one group short", good.substr(0, good.size() - 1)},
        {"zero runs one short", "zzzzzz"},
        {"bang", "zxf3vn3v!2vd1v8074fn27d0r"},
        {"blank", "zxf3vn3v 2vd1v8074fn27d0r"},
        {"dash", "zxf3vn3vj2vd1v8074fn27d0-"},
        {"high byte", "zxf3vn3vj2vd1v8074fn27d0\xe9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        si_uuid_t u;
        memset(&u, 0x5A, sizeof u);
        EXPECT_EQ(dv_si_uuid_ztob(c.text.c_str(), &u), nullptr);
        // With no record given, nothing may be left allocated (the leak
        // checker watches this).
        EXPECT_EQ(dv_si_uuid_ztob(c.text.c_str(), nullptr), nullptr);
    }
    EXPECT_EQ(dv_si_uuid_ztob(nullptr, nullptr), nullptr);
}

TEST(UuidCompare, WordDifferencesAndHash)
{
    auto with_words = [](uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
        uint32_t w[4] = {w0, w1, w2, w3};
        si_uuid_t u;
        memcpy(&u, w, sizeof u);
        return u;
    };
    struct {
        const char *label;
        si_uuid_t a, b;
        long expected;
    } cases[] = {
        {"equal", with_words(1, 2, 3, 4), with_words(1, 2, 3, 4), 0},
        {"first word smaller", with_words(1, 9, 9, 9), with_words(2, 0, 0, 0), -1},
        {"unsigned, not signed", with_words(0xFFFFFFFFu, 0, 0, 0), with_words(0, 0, 0, 0),
         4294967295L},
        {"unsigned the other way", with_words(0, 0, 0, 0), with_words(0xFFFFFFFFu, 0, 0, 0),
         -4294967295L},
        {"last word decides", with_words(7, 7, 7, 10), with_words(7, 7, 7, 3), 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(dv_si_uuid_cmp(&c.a, &c.b), c.expected);
    }

    uint16_t words[8] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888};
    si_uuid_t u;
    memcpy(&u, words, sizeof u);
    EXPECT_EQ(dv_si_uuid_hash(&u), 0x33332222u);

    si_uuid_t copy;
    memset(&copy, 0, sizeof copy);
    EXPECT_EQ(dv_si_uuid_cpy(&copy, &u), &copy);
    EXPECT_EQ(dv_si_uuid_cmp(&copy, &u), 0);
}

// Expected host part: the resolved IPv4 address, or nothing (family 0).
bool expected_host(uint8_t host[7])
{
    char name[256];
    if (dv_si_gethostname(name, sizeof name) != 0)
        return false;
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    unsigned int n = 1;
    if (dv_si_name2addr(name, reinterpret_cast<struct sockaddr *>(&sin), sizeof sin, &n) != 0 ||
        n == 0)
        return false;
    memset(host, 0, 7);
    memcpy(host, &sin.sin_addr, 4);
    return true;
}

TEST(UuidCreate, FieldsOfANewIdentifier)
{
    time_t before = time(nullptr);
    si_uuid_t *u = dv_si_uuid_creat(nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->reserved, 0);
    EXPECT_EQ(u->time_low, static_cast<uint16_t>(dv_si_getpid()));
    EXPECT_EQ(dv_si_uuid_hash(u) >> 16, static_cast<uint16_t>(dv_si_getpid()));
    // At or (after earlier creations in this process) a little above the
    // clock; the low 32 bits have wrapped long ago, so compare differences.
    uint32_t ahead = counter_of(*u) - clock_counter(before);
    EXPECT_LT(ahead, 100000u) << "counter " << counter_of(*u);

    uint8_t host[7];
    if (expected_host(host)) {
        EXPECT_EQ(u->family, AF_INET);
        EXPECT_EQ(memcmp(u->host, host, 7), 0);
    } else {
        EXPECT_EQ(u->family, 0);
    }

    si_uuid_t mine;
    EXPECT_EQ(dv_si_uuid_creat(&mine), &mine);
    EXPECT_EQ(mine.family, u->family);
    EXPECT_NE(dv_si_uuid_cmp(&mine, u), 0);
    free(u);
}

// Starts a burst just after the clock's second changed, with the host part
// already cached: the burst then ends long before the clock catches up with
// the counter.
void start_burst()
{
    si_uuid_t warm;
    ASSERT_NE(dv_si_uuid_creat(&warm), nullptr);
    time_t t = time(nullptr);
    while (time(nullptr) == t)
        usleep(1000);
}

TEST(UuidCreate, CountersAreConsecutiveWithinAUnit)
{
    // Far more identifiers than 0.262 s units pass: every one after the first
    // takes the previous counter plus one.
    start_burst();
    std::vector<uint32_t> c;
    for (int i = 0; i < 1000; ++i) {
        si_uuid_t u;
        ASSERT_NE(dv_si_uuid_creat(&u), nullptr);
        c.push_back(counter_of(u));
    }
    for (size_t i = 1; i < c.size(); ++i)
        ASSERT_EQ(c[i], c[i - 1] + 1) << "at " << i;
}

TEST(UuidCreate, ThreadsNeverShareACounter)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::vector<uint32_t>> seen(kThreads);
    start_burst();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < kEach; ++i) {
                si_uuid_t u;
                if (dv_si_uuid_creat(&u) != nullptr)
                    seen[t].push_back(ntohl(u.time_high));
            }
        });
    for (auto &th : threads)
        th.join();
    std::set<uint32_t> all;
    for (const auto &v : seen) {
        ASSERT_EQ(v.size(), static_cast<size_t>(kEach));
        all.insert(v.begin(), v.end());
    }
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(*all.rbegin() - *all.begin(), static_cast<uint32_t>(kThreads * kEach - 1));
}

// Needs a process in which no identifier has cached the host part yet: it
// runs alone under ctest (cmake/QumoTestsAlone.cmake).
TEST(UuidCreate, HostPartWithoutNameOrAddress)
{
    int calls = hostNameCalls;
    failHostName = true;
    si_uuid_t mine;
    si_uuid_t *none = dv_si_uuid_creat(nullptr);
    si_uuid_t *none2 = dv_si_uuid_creat(&mine);
    failHostName = false;
    bool cached = hostNameCalls == calls;
    free(none);
    if (cached)
        GTEST_SKIP() << "host part already cached by an earlier test in this process";
    EXPECT_EQ(none, nullptr);  // the record it allocated is freed again
    EXPECT_EQ(none2, nullptr);

    // The host name is fixed on first use, which may itself resolve it.
    char name[256];
    ASSERT_EQ(dv_si_gethostname(name, sizeof name), 0);
    failResolve = true;
    int resolves = resolveCalls;
    si_uuid_t a, b;
    ASSERT_EQ(dv_si_uuid_creat(&a), &a);
    ASSERT_EQ(dv_si_uuid_creat(&b), &b);
    failResolve = false;
    EXPECT_EQ(resolveCalls - resolves, 2) << "an unresolved host is tried again";
    EXPECT_EQ(a.family, 0);
    EXPECT_EQ(b.family, 0);
    EXPECT_NE(memcmp(a.host, b.host, 7), 0) << "pseudo-random host bytes repeat";
    EXPECT_EQ(a.reserved, 0);

    uint8_t host[7];
    if (!expected_host(host))
        GTEST_SKIP() << "this host's name does not resolve";
    resolves = resolveCalls;
    si_uuid_t c, d;
    ASSERT_EQ(dv_si_uuid_creat(&c), &c);
    ASSERT_EQ(dv_si_uuid_creat(&d), &d);
    EXPECT_EQ(resolveCalls - resolves, 1) << "a resolved host part is cached";
    EXPECT_EQ(c.family, AF_INET);
    EXPECT_EQ(memcmp(c.host, host, 7), 0);
    EXPECT_EQ(memcmp(d.host, host, 7), 0);
}

}  // namespace
