// WXNTime: a wall-clock time in whole seconds since the epoch that prints
// itself as the local time of day ("hh:mm:ss", no date). Usable on any
// thread.
#ifndef WXNTIME_H
#define WXNTIME_H

#include <cstdint>
#include <iosfwd>

class WXNTime {
public:
    // Now.
    WXNTime();
    explicit WXNTime(int64_t seconds);

    int64_t seconds() const { return _seconds; }

private:
    int64_t _seconds;
};

std::ostream& operator<<(std::ostream& os, const WXNTime& time);

#endif // WXNTIME_H
