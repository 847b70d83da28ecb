// Runs a test body in a fresh process, for code whose process-wide state
// can be set only once (logs, the advertised host name), so that the cases
// of a test program can share one process. The body runs in the test
// program started again for the case (QumoFreshProcess.h), which every
// sanitizer follows; its failures are printed there and make the case
// fail here.
#ifndef WXN_FRESH_PROCESS_H
#define WXN_FRESH_PROCESS_H

#include <gtest/gtest.h>

#include "QumoFreshProcess.h"

namespace wxn_test {

template <class Body>
void inFreshProcess(Body body)
{
    const qumo_test::FreshEnd end = qumo_test::runInFreshProcess([&] {
        // Only the body's own failures count: the case's code before the
        // call ran again, with earlier calls' bodies left out.
        const int before = qumo_test::failuresSoFar();
        body();
        return qumo_test::failuresSoFar() > before ? 1 : 0;
    });
    EXPECT_EQ(0, end.exitCode) << "the fresh process's case failed"
                               << (end.signal != 0 ? " (signal " + std::to_string(end.signal) + ")" : "");
}

} // namespace wxn_test

#endif
