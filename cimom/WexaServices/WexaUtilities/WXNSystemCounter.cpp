// This platform offers no performance counters: every read fails.
#include "WXNSystemCounter.h"

WXNSystemCounter::WXNSystemCounter(const WXNString&, const WXNString&, const WXNString&)
    : m_szPath(nullptr)
{
}

bool WXNSystemCounter::getCounterValue(uint64_t&)
{
    return false;
}

uint32_t WXNSystemCounter::getSystemUpTime()
{
    return 0;
}

bool WXNSystemCounter::getCounterValue(uint64_t&, const WXNString&, const WXNString&,
                                       const WXNString&)
{
    return false;
}

bool WXNSystemCounter::getSystemUpTime(uint64_t& seconds)
{
    return getCounterValue(seconds, WXNString("System"), WXNString(), WXNString("System Up Time"));
}
