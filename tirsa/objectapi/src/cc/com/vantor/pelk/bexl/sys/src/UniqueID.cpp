#include "com/vantor/pelk/bexl/sys/UniqueID.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "com/vantor/pelk/bexl/sys/System.h"

namespace com::vantor::pelk::bexl::sys {

namespace {

struct Bases {
    uint32_t base32;
    uint64_t base64;
};

const Bases& bases()
{
    static const Bases b = [] {
        Bases made;
        const uint32_t now = static_cast<uint32_t>(System::time());
        made.base32 = now * static_cast<uint32_t>(System::procId());
        const uint64_t factor = made.base32 != 0 ? made.base32
                                                 : static_cast<uint32_t>(System::procId());
        made.base64 = static_cast<uint64_t>(System::time()) * factor;
        return made;
    }();
    return b;
}

std::atomic<uint32_t> counter32{0};
std::atomic<uint32_t> counter64{0};
std::atomic<uint64_t> lastAcrossRuns{0};

}  // namespace

uint32_t UniqueID::nextUid32()
{
    const uint32_t base = bases().base32;
    return base + (counter32.fetch_add(1) + 1);
}

uint64_t UniqueID::nextUid64()
{
    const uint64_t base = bases().base64;
    const int32_t step = static_cast<int32_t>(counter64.fetch_add(1) + 1);
    return base + static_cast<uint64_t>(static_cast<int64_t>(step));
}

uint64_t UniqueID::nextAcrossRuns()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    const uint64_t now = us > 0 ? static_cast<uint64_t>(us) : 0;
    uint64_t last = lastAcrossRuns.load(std::memory_order_relaxed);
    uint64_t next = 0;
    do
        next = last + 1 > now ? last + 1 : now;
    while (!lastAcrossRuns.compare_exchange_weak(last, next, std::memory_order_relaxed));
    return next;
}

}  // namespace com::vantor::pelk::bexl::sys
