#include "WXNLogTimeStamp.h"

#include <cstdint>
#include <cstdlib>

#include "CI_String.h"
#include "CI_Time.h"
#include "dv_si_time.h"

namespace {

const char* const kDateTimeFormat = "%d-%b-%Y %H:%M:%S.%.";
const char* const kSecondFormat = "%d-%b-%Y %H:%M:%S.";
const char* const kSubSecondFormat = "%0m";
const int32_t kNanosPerMilli = 1000000;

// The text of one second as this thread last made it, with the time
// zone it was made in: the platform reads TZ again for every conversion.
struct SecondText {
    bool valid = false;
    int32_t second = 0;
    bool zoneSet = false;
    std::string zone;
    std::string text;

    bool holds(int32_t at, const char* tz) const
    {
        return valid && second == at && zoneSet == (tz != nullptr) && (tz == nullptr || zone == tz);
    }
};
thread_local SecondText t_second;

// The sub-second texts of the 1000 whole milliseconds, made once.
class MilliTexts {
public:
    MilliTexts()
    {
        char text[32];
        for (int32_t ms = 0; ms < 1000; ++ms) {
            const bool made =
                dv_si_format_hptime(text, sizeof text, kSubSecondFormat, ms * kNanosPerMilli) == 0;
            _texts[ms] = made ? text : ".???";
        }
    }
    const std::string& operator[](int32_t ms) const { return _texts[ms]; }

private:
    std::string _texts[1000];
};

const MilliTexts& milliTexts()
{
    static const MilliTexts texts;
    return texts;
}

// The whole stamp as CI_AbsTime makes it, for the times whose text is not
// a date (the epoch, the end of time, errors).
void appendWhole(const CI_AbsTime& ms, std::string& out)
{
    dv_time_formats_t formats = {nullptr, nullptr, kDateTimeFormat, kSubSecondFormat,
                                 nullptr, nullptr};
    const CI_String stamp = ms.asString(1, &formats);
    out.append(stamp.data(), stamp.length());
}

}  // namespace

void WXNLogTimeStamp::append(std::string& out)
{
    append(CI_AbsTime(), out);
}

void WXNLogTimeStamp::append(const CI_AbsTime& at, std::string& out)
{
    // Whole milliseconds first: the sub-second format rounds, which would
    // print ".1000" in the last half millisecond of a second.
    const int32_t nanos = at.nanoseconds() / kNanosPerMilli * kNanosPerMilli;
    const CI_AbsTime ms(at.seconds(), nanos);
    if (at.seconds() <= 0 || ms == CI_AbsTime::endOfTime()) {
        appendWhole(ms, out);
        return;
    }
    SecondText& cached = t_second;
    const char* zone = getenv("TZ");
    if (!cached.holds(at.seconds(), zone)) {
        dv_time_formats_t formats = {nullptr, nullptr, kSecondFormat, kSubSecondFormat,
                                     nullptr, nullptr};
        const CI_String text = CI_AbsTime(at.seconds(), 0).asString(0, &formats);
        // Anything but the date ending in its point is an error's text.
        if (text.length() == 0 || text.data()[text.length() - 1] != '.') {
            cached.valid = false;
            appendWhole(ms, out);
            return;
        }
        cached.text.assign(text.data(), text.length());
        cached.second = at.seconds();
        cached.zoneSet = zone != nullptr;
        cached.zone = zone != nullptr ? zone : "";
        cached.valid = true;
    }
    out += cached.text;
    out += milliTexts()[nanos / kNanosPerMilli];
}
