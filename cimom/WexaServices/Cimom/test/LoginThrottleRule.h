// The login throttle's rule, as LoginThrottle.h states it, for the
// end-to-end tests that count the guesses the shipped server checks.
#ifndef LOGIN_THROTTLE_RULE_H
#define LOGIN_THROTTLE_RULE_H

#include <algorithm>
#include <cstddef>

namespace throttletest {

const size_t FreeFailures = 5;
const long FirstDelayMs = 250;
const long MaxDelayMs = 4000;
// Unfamiliar failures the whole server checks a second.
const size_t ServerFailuresPerSecond = 10;
// Failures are summed in the security log over this many seconds.
const long SummaryIntervalS = 10;

// The most wrong guesses that can have been checked in elapsedMs for one
// account at one address, or for one address: the free ones, then one at
// a time, each answered after its delay, and the one under way at the end.
inline size_t mostChecked(long elapsedMs)
{
    size_t checked = FreeFailures;
    long delay = FirstDelayMs;
    for (long spent = delay; spent <= elapsedMs; spent += delay) {
        ++checked;
        delay = std::min(delay * 2, MaxDelayMs);
    }
    return checked + 1;
}

}  // namespace throttletest

#endif
