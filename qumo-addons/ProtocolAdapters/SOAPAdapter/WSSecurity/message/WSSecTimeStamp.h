// qumo::ws::security::WSSecTimeStamp: the Timestamp of a request's
// Security header, and whether the request is fresh: Created not after the
// server's clock, Expires after it. One request; read-only once built.
#ifndef QUMO_WS_SECURITY_WSSECTIMESTAMP_H
#define QUMO_WS_SECURITY_WSSECTIMESTAMP_H

#include <ctime>
#include <string>
#include <vector>

#include "SOAPElement.h"
#include "SOAPTypes.h"
#include "WXNString.h"

namespace qumo {
namespace ws {
namespace security {

class WSSecTimeStamp {
public:
    struct tsValueType {
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int sec = 0;
        bool hasUtcShift = false;
        bool positiveUtc = false;
        int hourUtc = 0;
        int minuteUtc = 0;
    };

    WSSecTimeStamp(const SOAPStringPtr& id, const SOAPStringPtr& created, const SOAPStringPtr& expires,
                   const WXNSmrPtr<SOAPElement>& element);
    explicit WSSecTimeStamp(const WXNSmrPtr<SOAPElement>& element);
    virtual ~WSSecTimeStamp();

    SOAPStringPtr getId() const { return m_id; }
    SOAPStringPtr getCreated() const { return m_created; }
    SOAPStringPtr getExpires() const { return m_expires; }

    // True when fresh; otherwise false with the reason in errorMsg.
    bool isValidTimestamp(std::string& errorMsg) const;

private:
    bool validate(const WXNString& text, long long& serverTime, long long& requestTime,
                  std::string& errorMsg) const;
    tsValueType extractTSValues(const WXNString& text, std::string& errorMsg) const;
    std::vector<WXNString> extractIndividualTokens(const WXNString& text) const;
    bool validateTimestampValues(const tsValueType& value, std::string& errorMsg) const;
    bool isValidDayOfMonth(int year, int month, int day) const;
    bool isLeapYear(int year) const;

    SOAPStringPtr m_id;
    SOAPStringPtr m_created;
    SOAPStringPtr m_expires;
    WXNSmrPtr<SOAPElement> m_timeStampElement;
};

}  // namespace security
}  // namespace ws
}  // namespace qumo

#endif
