// WXNSystemCounter: reader of operating-system performance counters. This
// platform has none: every read reports failure and leaves its out value
// alone, and the system up-time is 0.
#ifndef WXNSYSTEMCOUNTER_H
#define WXNSYSTEMCOUNTER_H

#include <cstdint>

#include "WXNString.h"

class WXNSystemCounter {
public:
    WXNSystemCounter(const WXNString& objectName, const WXNString& instanceName,
                     const WXNString& counterName);

    bool getCounterValue(uint64_t& value);
    uint32_t getSystemUpTime();

    static bool getCounterValue(uint64_t& value, const WXNString& objectName,
                                const WXNString& instanceName, const WXNString& counterName);
    static bool getSystemUpTime(uint64_t& seconds);

private:
    [[maybe_unused]] char* m_szPath;
};

#endif // WXNSYSTEMCOUNTER_H
