// qumo::ws::security::WSSecurityInfo: what the Security header of one
// request said. Only the timestamp is read from it.
#ifndef QUMO_WS_SECURITY_WSSECURITYINFO_H
#define QUMO_WS_SECURITY_WSSECURITYINFO_H

#include "SOAPTypes.h"
#include "WSSecTimeStamp.h"

namespace qumo {
namespace ws {
namespace security {

class WSSecurityInfo {
public:
    WSSecurityInfo();
    virtual ~WSSecurityInfo();

    WXNSmrPtr<WSSecTimeStamp> getTimeStamp() const { return m_timeStamp; }
    void setTimeStamp(const WXNSmrPtr<WSSecTimeStamp>& timeStamp) { m_timeStamp = timeStamp; }
    SOAPStringPtr getRequestPrefix() const { return m_reqPrefix; }
    void setRequestPrefix(const SOAPStringPtr& prefix) { m_reqPrefix = prefix; }
    SOAPStringPtr getRequestUri() const { return m_reqUri; }
    void setRequestUri(const SOAPStringPtr& uri) { m_reqUri = uri; }
    // A Timestamp of the handled namespaces stood outside any Security
    // header; such a request is refused.
    bool hasStrayTimestamp() const { return m_strayTimestamp; }
    void setStrayTimestamp(bool stray) { m_strayTimestamp = stray; }

    bool hasCertificate() const { return false; }
    bool hasUsernameToken() const { return false; }

private:
    WXNSmrPtr<WSSecTimeStamp> m_timeStamp;
    SOAPStringPtr m_reqPrefix;
    SOAPStringPtr m_reqUri;
    bool m_strayTimestamp;
};

}  // namespace security
}  // namespace ws
}  // namespace qumo

#endif
