// WXNSleep: suspends the calling thread for a number of milliseconds with
// one platform sleep; a sleep cut short by a signal is not resumed.
#ifndef WXNSLEEP_H
#define WXNSLEEP_H

#include <cstdint>

void WXNSleep(int32_t milliseconds);

#endif // WXNSLEEP_H
