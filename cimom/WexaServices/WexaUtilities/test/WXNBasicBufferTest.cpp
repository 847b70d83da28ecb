// Byte buffers: sharing and copy-on-write, growth, self-append, equality,
// text and Base64 conversions, streams, and records shared across threads.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WXNBuffer.h"
#include "WXNSecureBuffer.h"

namespace {

template <class B>
std::string bytesOf(const B& b)
{
    return std::string(reinterpret_cast<const char*>(b.buffer()), b.size());
}

template <class B>
class WxnBuffer : public ::testing::Test {};

typedef ::testing::Types<WXNBuffer, WXNSecureBuffer> BufferKinds;
TYPED_TEST_SUITE(WxnBuffer, BufferKinds);

TYPED_TEST(WxnBuffer, DefaultSharesTheStaticEmptyBuffer)
{
    TypeParam a;
    TypeParam b;
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.allocatedSize(), 29u);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.buffer(), b.buffer());
    EXPECT_EQ(a.buffer(), TypeParam::emptyBuffer().buffer());
    EXPECT_EQ(std::memcmp(a.buffer(), "Static Constant Empty Buffer", 29), 0);

    // Writing to it copies first, so the shared text stays intact.
    a.append("xyz", 3);
    EXPECT_EQ(bytesOf(a), "xyz");
    EXPECT_EQ(a.allocatedSize(), 29u);
    EXPECT_EQ(std::memcmp(b.buffer(), "Static Constant Empty Buffer", 29), 0);
    EXPECT_TRUE(b.isEmpty());
}

TYPED_TEST(WxnBuffer, ConstructorsSetSizeAndCapacity)
{
    TypeParam sized(5u);
    EXPECT_EQ(sized.size(), 0u);
    EXPECT_EQ(sized.allocatedSize(), 16u);
    TypeParam big(100u);
    EXPECT_EQ(big.allocatedSize(), 100u);

    TypeParam data("hello", 5);
    EXPECT_EQ(bytesOf(data), "hello");
    EXPECT_EQ(data.allocatedSize(), 16u);

    // The string's bytes without its terminator, embedded NULs included.
    TypeParam fromString(WXNString("a\0b", 3));
    EXPECT_EQ(fromString.size(), 3u);
    EXPECT_EQ(bytesOf(fromString), std::string("a\0b", 3));
}

TYPED_TEST(WxnBuffer, CopiesShareUntilOneIsWritten)
{
    TypeParam a("abc", 3);
    TypeParam b(a);
    TypeParam c;
    c = a;
    EXPECT_EQ(a.buffer(), b.buffer());
    EXPECT_EQ(a.buffer(), c.buffer());

    b.append("d", 1);
    EXPECT_EQ(bytesOf(a), "abc");
    EXPECT_EQ(bytesOf(b), "abcd");
    EXPECT_NE(a.buffer(), b.buffer());

    c.set("XY", 2);
    EXPECT_EQ(bytesOf(a), "abc");
    EXPECT_EQ(bytesOf(c), "XY");

    unsigned char* p = a.writePrivateBuffer(3);
    p[0] = 'z';
    EXPECT_EQ(bytesOf(a), "zbc");

    const TypeParam& self = a;
    a = self;  // self-assignment keeps the record
    EXPECT_EQ(bytesOf(a), "zbc");
}

TYPED_TEST(WxnBuffer, WritesInPlaceWhenUnsharedAndGrowExactly)
{
    TypeParam a(20u);
    a.append("0123456789", 10);
    const unsigned char* before = a.buffer();
    a.append("0123456789", 10);
    EXPECT_EQ(a.buffer(), before) << "fits: no copy";
    EXPECT_EQ(a.allocatedSize(), 20u);
    a.append("!", 1);
    EXPECT_EQ(a.allocatedSize(), 21u) << "growth is exact";
    EXPECT_EQ(bytesOf(a), "01234567890123456789!");

    a.resize(4);
    EXPECT_EQ(bytesOf(a), "0123");
    EXPECT_EQ(a.allocatedSize(), 21u);
}

TYPED_TEST(WxnBuffer, AppendingItselfDoublesTheContent)
{
    TypeParam a("abc", 3);
    a.append(a);
    EXPECT_EQ(bytesOf(a), "abcabc");

    // Also when the copy is shared and when the data starts inside our storage.
    TypeParam b(a);
    b.append(b);
    EXPECT_EQ(bytesOf(b), "abcabcabcabc");
    EXPECT_EQ(bytesOf(a), "abcabc");
    b.append(b.buffer() + 9, 3);
    EXPECT_EQ(bytesOf(b), "abcabcabcabcabc");

    // set from our own storage is a no-op; from inside it, a move.
    b.set(b.buffer(), 2);
    EXPECT_EQ(b.size(), 15u);
    b.set(b.buffer() + 12, 3);
    EXPECT_EQ(bytesOf(b), "abc");

    TypeParam empty;
    empty.append(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TYPED_TEST(WxnBuffer, EqualityComparesBytes)
{
    TypeParam a("same", 4);
    TypeParam b("same", 4);
    TypeParam shorter("sam", 3);
    TypeParam other("sane", 4);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a == shorter);
    EXPECT_FALSE(a == other);
    EXPECT_TRUE(TypeParam() == TypeParam(7u));
}

TYPED_TEST(WxnBuffer, LossyToStringDropsNulBytes)
{
    bool lossy = true;
    TypeParam clean("abc", 3);
    EXPECT_EQ(std::string(clean.lossyToString(&lossy).data()), "abc");
    EXPECT_FALSE(lossy);

    TypeParam withNul("a\0b", 3);
    WXNString s = withNul.lossyToString(&lossy);
    EXPECT_EQ(s.length(), 2u);
    EXPECT_EQ(std::string(s.data()), "ab");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(std::string(withNul.lossyToString().data()), "ab");

    EXPECT_EQ(TypeParam().lossyToString(&lossy).length(), 0u);
    EXPECT_FALSE(lossy);
}

TYPED_TEST(WxnBuffer, EncodeBase64)
{
    struct Case {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"Man is", "TWFuIGlz"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const Case& c : cases) {
        TypeParam b(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        WXNString text = b.encodeBase64();
        EXPECT_EQ(std::string(text.data(), text.length()), c.text) << "bytes '" << c.bytes << "'";
    }
}

TYPED_TEST(WxnBuffer, DecodeBase64)
{
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YWJj", "abc"},
        {"AP/+", std::string("\0\xff\xfe", 3)},
        // White space is skipped and adds no bytes.
        {"YW\nJj", "abc"},
        {"YQ==\r\n", "a"},
        {" Y W I = ", "ab"},
        {"\t\n ", ""},
    };
    for (const Case& c : cases) {
        TypeParam b = TypeParam::decodeBase64(c.text);
        EXPECT_EQ(bytesOf(b), c.bytes) << "text '" << c.text << "'";
    }
}

TYPED_TEST(WxnBuffer, Base64RoundTripsEveryByteValue)
{
    for (uint32_t n = 0; n < 40; ++n) {
        std::string bytes;
        for (uint32_t i = 0; i < n; ++i)
            bytes += static_cast<char>((i * 37 + n) & 0xff);
        TypeParam b(bytes.data(), n);
        TypeParam back = TypeParam::decodeBase64(b.encodeBase64());
        EXPECT_EQ(bytesOf(back), bytes) << "length " << n;
    }
}

TYPED_TEST(WxnBuffer, StreamsWriteSizeAndReadUpToCapacity)
{
    std::ostringstream os;
    os << TypeParam("a\0c", 3) << TypeParam();
    EXPECT_EQ(os.str(), std::string("a\0c", 3));

    std::string input(40, 'q');
    std::istringstream in(input);
    TypeParam defaulted;
    in >> defaulted;
    EXPECT_EQ(defaulted.size(), 29u) << "a default buffer reads its 29-byte capacity";

    std::istringstream shortIn("hey");
    TypeParam sized(16u);
    shortIn >> sized;
    EXPECT_EQ(bytesOf(sized), "hey");
}

TYPED_TEST(WxnBuffer, SharedRecordsReleasedOnManyThreads)
{
    TypeParam source("shared bytes", 12);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([source, t] {
            for (int i = 0; i < 2000; ++i) {
                TypeParam copy(source);
                TypeParam other;
                other = copy;
                if (i % 100 == 0) {
                    other.append("x", 1);
                    ASSERT_EQ(other.size(), 13u) << "thread " << t;
                }
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(bytesOf(source), "shared bytes");
}

TEST(WxnSecureBufferSize, RefusedHugeSizeRaisesAllocationError)
{
    WXNSecureBuffer b;
    EXPECT_THROW(b.resize(4294967290u), std::bad_alloc);
    EXPECT_TRUE(b.isEmpty());
}

TEST(WxnBufferSize, AppendBeyondThirtyTwoBitsRaisesBounds)
{
    WXNBuffer b("abc", 3);
    EXPECT_THROW(b.append("x", 4294967295u), WXNBoundsException);
    EXPECT_EQ(bytesOf(b), "abc");
}

}  // namespace
