#include "CSubscriberID.h"

#include <charconv>

CSubscriberID::CSubscriberID(const WXNString& hostName, const WXNString& portNumber,
                             uint32_t sessionID)
    : _hostName(hostName), _portNumber(portNumber), _sessionID(sessionID)
{
}

WXNString CSubscriberID::toString() const
{
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), _sessionID);
    return _hostName + ":" + _portNumber + ":" +
           WXNString(digits, static_cast<size_t>(end.ptr - digits));
}

bool CSubscriberID::_sameEndpoint(const CSubscriberID& rhs) const
{
    return _hostName.compareTo(rhs._hostName, 0) == 0 &&
           _portNumber.compareTo(rhs._portNumber, 0) == 0;
}

bool CSubscriberID::operator==(const CSubscriberID& rhs) const
{
    return _sameEndpoint(rhs) && _sessionID == rhs._sessionID;
}

bool CSubscriberID::operator!=(const CSubscriberID& rhs) const
{
    return _sameEndpoint(rhs);
}
