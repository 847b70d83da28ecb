#include "WSSecTimeStamp.h"

#include <cerrno>

#include "Utils.h"
#include "WSSecurityConstants.h"
#include "WXNRegExp.h"

namespace qumo {
namespace ws {
namespace security {

namespace {

const char* const CONVERSION_ERROR = "Error converting timestamp. Check Timestamp value.";

}  // namespace

WSSecTimeStamp::WSSecTimeStamp(const SOAPStringPtr& id, const SOAPStringPtr& created,
                               const SOAPStringPtr& expires, const WXNSmrPtr<SOAPElement>& element)
    : m_id(id), m_created(created), m_expires(expires), m_timeStampElement(element)
{
}

WSSecTimeStamp::WSSecTimeStamp(const WXNSmrPtr<SOAPElement>& element) : m_timeStampElement(element) {}

WSSecTimeStamp::~WSSecTimeStamp() {}

bool WSSecTimeStamp::isValidTimestamp(std::string& errorMsg) const
{
    errorMsg.clear();
    const WXNString created = qumo::ws::Utils::soapStringPtrToWXNString(m_created);
    const WXNString expires = qumo::ws::Utils::soapStringPtrToWXNString(m_expires);
    bool valid = false;
    long long serverTime = 0;
    long long requestTime = 0;
    if (validate(created, serverTime, requestTime, errorMsg)) {
        if (requestTime > serverTime) {
            errorMsg = "Creation time greather than server time";
        } else if (validate(expires, serverTime, requestTime, errorMsg)) {
            if (requestTime <= serverTime)
                errorMsg = "Expiration time reached";
            else
                valid = true;
        }
    }
    if (!valid && errorMsg.empty())
        errorMsg = CONVERSION_ERROR;
    return valid;
}

bool WSSecTimeStamp::validate(const WXNString& text, long long& serverTime, long long& requestTime,
                              std::string& errorMsg) const
{
    bool answer = false;
    const qumo::WXNRegExp pattern(WXNString(WSSecurityConstants::TIMESTAMP_REGEXP), false);
    if (!pattern.match(text)) {
        errorMsg = WSSecurityConstants::TIMESTAMP_FORMAT_ERROR;
        return false;
    }
    const tsValueType value = extractTSValues(text, errorMsg);
    if (validateTimestampValues(value, errorMsg)) {
        struct tm fields = {};
        fields.tm_year = value.year - 1900;
        fields.tm_mon = value.month - 1;
        fields.tm_mday = value.day;
        // An hour of 24 is normalised into the next day.
        fields.tm_hour = value.hour;
        fields.tm_min = value.minute;
        fields.tm_sec = value.sec;
        errno = 0;
        const time_t request = timegm(&fields);
        const time_t now = time(nullptr);
        if (!(request == static_cast<time_t>(-1) && errno != 0) && now != static_cast<time_t>(-1)) {
            long long shift = 0;
            if (value.hasUtcShift) {
                shift = (static_cast<long long>(value.hourUtc) * 60 + value.minuteUtc) * 60;
                if (!value.positiveUtc)
                    shift = -shift;
            }
            serverTime = static_cast<long long>(now) + shift;
            requestTime = static_cast<long long>(request);
            answer = true;
        }
    }
    if (!answer && errorMsg.empty())
        errorMsg = CONVERSION_ERROR;
    return answer;
}

WSSecTimeStamp::tsValueType WSSecTimeStamp::extractTSValues(const WXNString& text,
                                                            std::string& errorMsg) const
{
    const std::vector<WXNString> tokens = extractIndividualTokens(text);
    tsValueType value;
    int* const fields[] = {&value.year, &value.month, &value.day, &value.hour, &value.minute, &value.sec};
    for (size_t i = 0; i < 6 && i < tokens.size(); ++i)
        *fields[i] = tokens[i].atoi();
    if (tokens.size() < 7) {
        value.hasUtcShift = false;
        if (!text.contains("Z", 1))
            errorMsg = std::string(WSSecurityConstants::TIMESTAMP_NOTIMEZONE_ERROR) +
                       WSSecurityConstants::TIMESTAMP_FORMAT;
    } else {
        value.hasUtcShift = true;
        value.positiveUtc = text.contains("+", 1);
        value.hourUtc = tokens[6].atoi();
        value.minuteUtc = tokens.size() > 7 ? tokens[7].atoi() : 0;
    }
    return value;
}

std::vector<WXNString> WSSecTimeStamp::extractIndividualTokens(const WXNString& text) const
{
    std::vector<WXNString> tokens;
    const std::string s(text.data() != nullptr ? text.data() : "", text.length());
    std::string piece;
    auto flush = [&]() {
        WXNString token(piece.c_str());
        token.trim(" \t\n");
        if (!token.isNull())
            tokens.push_back(token);
        piece.clear();
    };
    for (char c : s) {
        if (c == '-' || c == 'T' || c == ':' || c == 'Z' || c == '+')
            flush();
        else
            piece += c;
    }
    flush();
    return tokens;
}

bool WSSecTimeStamp::validateTimestampValues(const tsValueType& value, std::string& errorMsg) const
{
    if (value.month < 1 || value.month > 12) {
        errorMsg = "Invalid month";
        return false;
    }
    if (!isValidDayOfMonth(value.year, value.month, value.day)) {
        errorMsg = "Invalid day of month";
        return false;
    }
    if (value.hour < 0 || value.hour > 24 || value.hourUtc < 0 || value.hourUtc > 24) {
        errorMsg = "Invalid hour";
        return false;
    }
    if (value.minute < 0 || value.minute > 59 || value.minuteUtc < 0 || value.minuteUtc > 59) {
        errorMsg = "Invalid minutes";
        return false;
    }
    if (value.sec < 0 || value.sec > 59) {
        errorMsg = "Invalid seconds";
        return false;
    }
    return true;
}

bool WSSecTimeStamp::isValidDayOfMonth(int year, int month, int day) const
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const int length = month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
    return day <= length;
}

bool WSSecTimeStamp::isLeapYear(int year) const
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace security
}  // namespace ws
}  // namespace qumo
