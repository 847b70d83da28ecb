// WXNLogTimeStamp: the time stamp that opens a log line, as CI_AbsTime
// writes it with "%d-%b-%Y %H:%M:%S.%." and the sub-second format "%0m"
// (whole milliseconds, local time). The text up to the second is made
// once per second and time zone (TZ) on each thread, and the milliseconds
// come from a table made once, so a line pays no conversion of its own.
//
// Thread-safety: any thread; each keeps its own second's text.
#ifndef WXNLOGTIMESTAMP_H
#define WXNLOGTIMESTAMP_H

#include <string>

class CI_AbsTime;

class WXNLogTimeStamp {
public:
    // Appends the stamp of now.
    static void append(std::string& out);
    // Appends the stamp of the time given, cut to whole milliseconds.
    static void append(const CI_AbsTime& at, std::string& out);

private:
    WXNLogTimeStamp() = delete;
};

#endif
