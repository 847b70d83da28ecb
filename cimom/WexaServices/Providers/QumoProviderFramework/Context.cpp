#include "Context.h"

#include "CI_Time.h"

namespace qumo {
namespace pf {

namespace {
// Keeps the millisecond stamp below 2^32.
const int64_t kStampPeriodSeconds = 4294966;
}

Context::Context() : _currentTimeStamp(0)
{
    setCurrentTimeStamp();
}

Context::Context(const Context& rhs) : _currentTimeStamp(rhs._currentTimeStamp) {}

Context& Context::operator=(const Context& rhs)
{
    _currentTimeStamp = rhs._currentTimeStamp;
    return *this;
}

Context::~Context() {}

WXNString Context::GetClassName() const
{
    return WXNString("qumo::pf::Context");
}

void Context::setCurrentTimeStamp()
{
    CI_AbsTime now;
    _currentTimeStamp = timeStampOf(now.seconds(), now.nanoseconds());
}

int64_t Context::timeStampOf(int32_t seconds, int32_t nanoseconds)
{
    return (int64_t(seconds) % kStampPeriodSeconds) * 1000 + int64_t(nanoseconds) / 1000000;
}

}  // namespace pf
}  // namespace qumo
