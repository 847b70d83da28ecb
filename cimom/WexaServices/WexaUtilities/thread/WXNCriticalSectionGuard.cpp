#include "WXNCriticalSectionGuard.h"

WXNCriticalSectionGuard::WXNCriticalSectionGuard(WXNCriticalSection& section, bool lockNow)
    : WXNLockGuard(section, lockNow)
{
}

WXNCriticalSectionGuard::~WXNCriticalSectionGuard() noexcept(false)
{
}
