#include "WSEnumeration2004Info.h"

#include <time.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "CIMValueText.h"
#include "WSManParserSupport.h"
#include "dv_si_time.h"

namespace {

// The seconds since the epoch of the fields of an instant read as UTC, read
// instead as the server's local time; -1 when that time cannot be named.
int64_t asLocalTime(int64_t utcFields)
{
    const time_t at = static_cast<time_t>(utcFields);
    struct tm fields = {};
    if (gmtime_r(&at, &fields) == nullptr)
        return -1;
    fields.tm_isdst = -1;
    return static_cast<int64_t>(dv_si_mktime(&fields));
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
    if (mptr_expires.IsNull())
        return false;
    const SOAPStringPtr text = getExpiresText();
    const SOAPString given = text.IsNull() ? SOAPString() : *text;
    uint64_t ahead = 0;
    CIMValueText::Verdict verdict = CIMValueText::readDuration(given.data(), given.size(), ahead);
    if (verdict == CIMValueText::malformed) {
        int64_t at = 0;
        bool zoned = false;
        if (CIMValueText::readDateTime(given.data(), given.size(), at, zoned) == CIMValueText::accepted) {
            if (!zoned)
                at = asLocalTime(at);
            const int64_t now = static_cast<int64_t>(::time(nullptr));
            verdict = at > now ? CIMValueText::accepted : CIMValueText::outOfRange;
            ahead = at > now ? static_cast<uint64_t>(at - now) : 0;
        }
    }
    // No time at all would leave the context without an end.
    if (verdict != CIMValueText::accepted || ahead == 0 || ahead > std::numeric_limits<uint32_t>::max())
        throw std::invalid_argument(wsman::refusedOption(
            "Element", "Expires", text,
            "a duration of at least a second, such as PT10M, or a time to come, such as 2030-01-31T12:00:00Z, at "
            "most 4294967295 seconds ahead"));
    seconds = static_cast<uint32_t>(ahead);
    return true;
}
