// A library preloaded into a server, which commits, as the process exits,
// the one fault its sanitizer reports: a data race under ThreadSanitizer, a
// read of freed memory under AddressSanitizer. The harness's own test
// plants it to see its report fail the walk.
#include <stdlib.h>

#include <thread>

#if defined(__SANITIZE_THREAD__)
#define PLANTED_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLANTED_UNDER_TSAN 1
#endif
#endif

namespace {

#if defined(PLANTED_UNDER_TSAN)
int shared;

void atExit()
{
    std::thread a([] { shared = 1; });
    std::thread b([] { shared = 2; });
    a.join();
    b.join();
}
#else
volatile int sink;

void atExit()
{
    volatile int* p = new int(7);
    delete p;
    sink = *p;
}
#endif

// After the sanitizer's own start, whose handlers at exit then run after
// this one.
__attribute__((constructor)) void plant()
{
    atexit(&atExit);
}

}  // namespace
