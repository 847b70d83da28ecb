// Moves the calling thread to its first count processors for as long as the
// object lives, and back to where it was then: for tests of what a reply
// does when processors are free or not (CIMXMLBlockSender::Sending::WhenFree).
#ifndef CIMXMLPA_TEST_PINNED_PROCESSORS_H
#define CIMXMLPA_TEST_PINNED_PROCESSORS_H

#include <sched.h>

namespace cxatest {

class PinnedProcessors {
public:
    explicit PinnedProcessors(int count)
    {
        CPU_ZERO(&_before);
        ok = sched_getaffinity(0, sizeof _before, &_before) == 0 && CPU_COUNT(&_before) >= count;
        if (!ok)
            return;
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &_before)) {
                CPU_SET(cpu, &chosen);
                ++taken;
            }
        }
        ok = sched_setaffinity(0, sizeof chosen, &chosen) == 0;
    }
    ~PinnedProcessors() { sched_setaffinity(0, sizeof _before, &_before); }
    PinnedProcessors(const PinnedProcessors&) = delete;
    PinnedProcessors& operator=(const PinnedProcessors&) = delete;

    // False where the thread may run on fewer processors than asked.
    bool ok;

private:
    cpu_set_t _before;
};

}  // namespace cxatest

#endif
