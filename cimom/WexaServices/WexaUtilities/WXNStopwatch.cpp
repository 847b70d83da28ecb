// Elapsed milliseconds that can be stopped and resumed.
#include "WXNStopwatch.h"

#include <ctime>

WXNStopwatch::ComponentTime WXNStopwatch::ComponentTime::operator-(const ComponentTime& other) const
{
    if (milliseconds < other.milliseconds)
        return ComponentTime(seconds - other.seconds - 1, milliseconds + 1000 - other.milliseconds);
    return ComponentTime(seconds - other.seconds, milliseconds - other.milliseconds);
}

WXNStopwatch::ComponentTime WXNStopwatch::now()
{
    // Wall-clock time, in the place of the deprecated ftime.
    struct timespec ts = {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ComponentTime(static_cast<int64_t>(ts.tv_sec),
                         static_cast<uint32_t>(ts.tv_nsec / 1000000));
}

WXNStopwatch::WXNStopwatch() : _running(false)
{
    Reset();
}

uint32_t WXNStopwatch::Read()
{
    ComponentTime end = _running ? now() : _stopTime;
    ComponentTime elapsed = end - _baseTime;
    return static_cast<uint32_t>(static_cast<uint64_t>(elapsed.seconds) * 1000u +
                                 elapsed.milliseconds);
}

uint32_t WXNStopwatch::Start()
{
    if (_running)
        return Read();
    _running = true;
    if (_stopTime.seconds <= 0) {
        _baseTime = now();
        _stopTime = ComponentTime();
        return 0;
    }
    // Resume: the time spent stopped is left out.
    ComponentTime elapsed = _stopTime - _baseTime;
    _baseTime = now() - elapsed;
    _stopTime = ComponentTime();
    return Read();
}

uint32_t WXNStopwatch::Stop()
{
    if (_running) {
        _running = false;
        _stopTime = now();
    }
    return Read();
}

uint32_t WXNStopwatch::Reset()
{
    uint32_t elapsed = Read();
    _baseTime = _running ? now() : ComponentTime();
    _stopTime = ComponentTime();
    return elapsed;
}
