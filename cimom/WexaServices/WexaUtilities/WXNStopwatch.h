// WXNStopwatch: elapsed wall-clock milliseconds that can be stopped and
// resumed; time spent stopped is not counted. Results are cut to 32 bits.
// A stopwatch belongs to one thread and has no lock.
#ifndef WXNSTOPWATCH_H
#define WXNSTOPWATCH_H

#include <cstdint>

class WXNStopwatch {
public:
    struct ComponentTime {
        int64_t seconds;
        uint32_t milliseconds;  // 0 to 999

        ComponentTime() : seconds(0), milliseconds(0) {}
        ComponentTime(int64_t s, uint32_t ms) : seconds(s), milliseconds(ms) {}
        // With a borrow from the seconds when the milliseconds run short.
        ComponentTime operator-(const ComponentTime& other) const;
    };

    WXNStopwatch();

    uint32_t Start();
    uint32_t Stop();
    uint32_t Read();
    uint32_t Reset();

private:
    static ComponentTime now();

    ComponentTime _baseTime;
    ComponentTime _stopTime;
    bool _running;
};

#endif // WXNSTOPWATCH_H
