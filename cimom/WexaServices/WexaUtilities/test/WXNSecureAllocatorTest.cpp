// The wiping allocator: block layout, refusals, and the whole block (header
// included) being zero when it goes back to the heap. The heap's array
// operators are replaced in this program to look at a block as it is freed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "WXNBuffer.h"
#include "WXNSecureBuffer.h"

namespace {

// The block to look at when freed, and what was found.
const unsigned char* g_watched = nullptr;
size_t g_watchedSize = 0;
bool g_watchedFreed = false;
bool g_watchedWasZero = false;

void checkOnFree(void* p)
{
    if (p == nullptr || p != g_watched)
        return;
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    bool zero = true;
    for (size_t i = 0; i < g_watchedSize; ++i)
        zero = zero && bytes[i] == 0;
    g_watchedWasZero = zero;
    g_watchedFreed = true;
    g_watched = nullptr;
}

void watch(const unsigned char* storage, size_t capacity)
{
    g_watched = storage - sizeof(uint64_t);
    g_watchedSize = capacity + sizeof(uint64_t);
    g_watchedFreed = false;
    g_watchedWasZero = false;
}

}  // namespace

void* operator new[](size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    return std::malloc(n ? n : 1);
}
void operator delete[](void* p) noexcept
{
    checkOnFree(p);
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    checkOnFree(p);
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    checkOnFree(p);
    std::free(p);
}

namespace {

TEST(WxnSecureAllocator, BlockCarriesItsTotalSizeInFront)
{
    WXNSecureAllocator<unsigned char> allocator;
    unsigned char* p = allocator.allocate(10);
    ASSERT_NE(p, nullptr);
    uint64_t header;
    std::memcpy(&header, p - sizeof header, sizeof header);
    EXPECT_EQ(header, 18u);
    allocator.deallocate(p, 10);
    allocator.deallocate(nullptr, 0);  // ignored
}

TEST(WxnSecureAllocator, RefusesZeroAndOversizedRequests)
{
    WXNSecureAllocator<unsigned char> allocator;
    EXPECT_EQ(allocator.allocate(0), nullptr);
    EXPECT_EQ(allocator.allocate(4294967287u), nullptr);
    EXPECT_EQ(allocator.allocate(4294967295u), nullptr);
    WXNBasicAllocator<unsigned char> basic;
    EXPECT_EQ(basic.allocate(0), nullptr);
}

TEST(WxnSecureAllocator, LastReleaseWipesTheWholeBlock)
{
    const char secret[] = "correct horse battery staple";
    {
        WXNSecureBuffer a(secret, sizeof secret - 1);
        WXNSecureBuffer b(a);
        watch(a.buffer(), a.allocatedSize());
        a = WXNSecureBuffer();
        EXPECT_FALSE(g_watchedFreed) << "a copy still holds the record";
        EXPECT_EQ(std::memcmp(b.buffer(), secret, sizeof secret - 1), 0);
    }
    EXPECT_TRUE(g_watchedFreed);
    EXPECT_TRUE(g_watchedWasZero) << "header and bytes must be zero when freed";
}

TEST(WxnSecureAllocator, OutgrownStorageIsWipedToo)
{
    WXNSecureBuffer a("pass phrase 0123", 16);
    ASSERT_EQ(a.allocatedSize(), 16u);
    watch(a.buffer(), a.allocatedSize());
    a.append("more", 4);
    EXPECT_TRUE(g_watchedFreed);
    EXPECT_TRUE(g_watchedWasZero);
}

TEST(WxnSecureAllocator, PlainBufferIsNotWiped)
{
    // Shows the check can see a non-zero block: the plain allocator
    // frees its bytes as they are (no header, so watch the storage itself).
    WXNBuffer* a = new WXNBuffer("plain bytes here", 16);
    g_watched = a->buffer();
    g_watchedSize = a->allocatedSize();
    g_watchedFreed = false;
    delete a;
    EXPECT_TRUE(g_watchedFreed);
    EXPECT_FALSE(g_watchedWasZero);
}

}  // namespace
