#include "WSEnumeration2004Info.h"

#include <time.h>

#include <limits>
#include <stdexcept>

#include "WXNRegExp.h"
#include "dv_si_time.h"

namespace {

const char* const DURATION_PATTERN =
    "^P([0-9]{1,2}Y)?([0-9]{1,2}M)?([0-9]{1,4}D)?T([0-9]{1,5}H)?([0-9]{1,7}M)?([0-9]{1,8}S)?$";
const char* const DATE_TIME_PATTERN = "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})$";
const char* const DATE_TIME_ERROR = "Invalid DatTime value at Expires tag";

// The number written before designator in part; 0 when the designator is
// absent. Digits run back from the designator to the previous letter.
int valueBefore(const std::string& part, char designator)
{
    std::string::size_type at = part.find(designator);
    if (at == std::string::npos)
        return 0;
    std::string::size_type start = at;
    while (start > 0 && part[start - 1] >= '0' && part[start - 1] <= '9')
        --start;
    return static_cast<int>(WXNString(part.substr(start, at - start).c_str()).atol());
}

}  // namespace

WSEnumeration2004Info::WSEnumeration2004Info()
    : m_maxCharacters(std::numeric_limits<int64_t>::max()),
      m_maxElements(std::numeric_limits<int64_t>::max()),
      m_filterDefined(false),
      m_release(false)
{
}

WSEnumeration2004Info::~WSEnumeration2004Info() {}

SOAPStringPtr WSEnumeration2004Info::getText(const WXNSmrPtr<SOAPElement>& element)
{
    return element.IsNull() ? SOAPStringPtr() : element->getTextValue();
}

bool WSEnumeration2004Info::getExpiresInSeconds(uint32_t& seconds) const
{
    SOAPStringPtr text = getExpiresText();
    if (text.IsNull())
        return false;
    DateTimeUtils utils;
    seconds = utils.getExpiresInSeconds(text);
    return true;
}

uint32_t WSEnumeration2004Info::DateTimeUtils::getExpiresInSeconds(const SOAPStringPtr& text) const
{
    const WXNString value(text->data(), text->size());
    if (isDuration(value))
        return computeTotalSeconds(extractDurationComponents(value));
    if (isDateTime(value))
        return diffFromNow(extractDateTimeComponents(value));
    throw std::invalid_argument("Invalid 'Expires' tag value");
}

bool WSEnumeration2004Info::DateTimeUtils::isDuration(const WXNString& text) const
{
    static const qumo::WXNRegExp pattern(DURATION_PATTERN);
    return pattern.match(text);
}

bool WSEnumeration2004Info::DateTimeUtils::isDateTime(const WXNString& text) const
{
    static const qumo::WXNRegExp pattern(DATE_TIME_PATTERN);
    return pattern.match(text);
}

WSEnumeration2004Info::DateTimeUtils::DurationDateTime
WSEnumeration2004Info::DateTimeUtils::extractDurationComponents(const WXNString& text) const
{
    const std::string value(text.data(), text.length());
    const std::string::size_type t = value.find('T');
    const std::string date = value.substr(1, t == std::string::npos ? std::string::npos : t - 1);
    const std::string time = t == std::string::npos ? std::string() : value.substr(t + 1);
    DurationDateTime d;
    d.year = valueBefore(date, 'Y');
    d.month = valueBefore(date, 'M');
    d.day = valueBefore(date, 'D');
    d.hour = valueBefore(time, 'H');
    d.minute = valueBefore(time, 'M');
    d.sec = valueBefore(time, 'S');
    return d;
}

WSEnumeration2004Info::DateTimeUtils::DurationDateTime
WSEnumeration2004Info::DateTimeUtils::extractDateTimeComponents(const WXNString& text) const
{
    const std::string value(text.data(), text.length());
    // yyyy-mm-ddThh:mm:ss, checked by the pattern.
    auto field = [&value](size_t at, size_t length) {
        return static_cast<int>(WXNString(value.substr(at, length).c_str()).atol());
    };
    DurationDateTime d;
    d.year = field(0, 4);
    d.month = field(5, 2);
    d.day = field(8, 2);
    d.hour = field(11, 2);
    d.minute = field(14, 2);
    d.sec = field(17, 2);
    return d;
}

bool WSEnumeration2004Info::DateTimeUtils::isSumSafe(uint32_t a, uint32_t b) const
{
    return a <= std::numeric_limits<uint32_t>::max() - b;
}

uint32_t WSEnumeration2004Info::DateTimeUtils::computeTotalSeconds(const DurationDateTime& d) const
{
    const uint32_t parts[] = {
        static_cast<uint32_t>(d.sec),
        static_cast<uint32_t>(d.minute) * 60u,
        static_cast<uint32_t>(d.hour) * 3600u,
        static_cast<uint32_t>(d.day) * 86400u,
        static_cast<uint32_t>(d.month) * 2592000u,
        static_cast<uint32_t>(d.year) * 31536000u,
    };
    uint32_t total = 0;
    for (uint32_t part : parts) {
        if (!isSumSafe(total, part))
            throw std::length_error("Duration value too large at Expires tag");
        total += part;
    }
    return total;
}

uint32_t WSEnumeration2004Info::DateTimeUtils::diffFromNow(const DurationDateTime& d) const
{
    const time_t now = ::time(nullptr);
    struct tm local = {};
    local.tm_year = d.year - 1900;
    local.tm_mon = d.month - 1;
    local.tm_mday = d.day;
    local.tm_hour = d.hour;
    local.tm_min = d.minute;
    local.tm_sec = d.sec;
    local.tm_isdst = -1;
    const time_t then = dv_si_mktime(&local);
    if (then == static_cast<time_t>(-1))
        throw std::length_error(DATE_TIME_ERROR);
    const long long diff = static_cast<long long>(then) - static_cast<long long>(now);
    if (diff < 0 || diff > static_cast<long long>(std::numeric_limits<uint32_t>::max()))
        throw std::length_error(DATE_TIME_ERROR);
    return static_cast<uint32_t>(diff);
}
