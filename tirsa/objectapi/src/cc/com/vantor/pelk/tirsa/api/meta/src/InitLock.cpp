#include "com/vantor/pelk/tirsa/api/meta/InitLock.h"

#include <atomic>
#include <new>

#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/sys/InitLock.h"

namespace com::vantor::pelk::tirsa::api::meta {

namespace {

std::atomic<bool> inited(false);

const bexl::mt::CriticalSection& getSync()
{
    static const bexl::mt::CriticalSection sync(true);
    return sync;
}

}  // namespace

InitLock::InitLock()
{
    if (!inited.load(std::memory_order_acquire)) {
        bexl::sys::InitLock first(true);
        if (!inited.load(std::memory_order_relaxed)) {
            getSync();
            inited.store(true, std::memory_order_release);
        }
    }
    getSync().acquire();
}

InitLock::~InitLock()
{
    getSync().release(std::nothrow);
}

}  // namespace com::vantor::pelk::tirsa::api::meta
