// qumo::ws::trust::WSTrustInfo: the parsed WS-Trust content of one request:
// its RequestSecurityToken or interactive challenge response, and the
// prefix and namespace of the request's WS-Trust element, which the faults
// reuse.
#ifndef QUMO_WS_TRUST_WSTRUSTINFO_H
#define QUMO_WS_TRUST_WSTRUSTINFO_H

#include "InteractiveChallengeResponse.h"
#include "RequestSecurityToken.h"
#include "SOAPTypes.h"

namespace qumo {
namespace ws {
namespace trust {

class WSTrustInfo {
public:
    WSTrustInfo();
    virtual ~WSTrustInfo();

    void setRequestSecurityToken(const WXNSmrPtr<RequestSecurityToken>& rst) { m_rst = rst; }
    WXNSmrPtr<RequestSecurityToken> getRequestSecurityToken() const { return m_rst; }
    void setInteractiveChallengeResponse(const WXNSmrPtr<InteractiveChallengeResponse>& icr) { m_icr = icr; }
    WXNSmrPtr<InteractiveChallengeResponse> getInteractiveChallengeResponse() const { return m_icr; }
    void setRequestPrefix(const SOAPStringPtr& prefix) { m_reqPrefix = prefix; }
    SOAPStringPtr getRequestPrefix() const { return m_reqPrefix; }
    void setRequestUri(const SOAPStringPtr& uri) { m_reqUri = uri; }
    SOAPStringPtr getRequestUri() const { return m_reqUri; }

private:
    WXNSmrPtr<RequestSecurityToken> m_rst;
    WXNSmrPtr<InteractiveChallengeResponse> m_icr;
    SOAPStringPtr m_reqPrefix;
    SOAPStringPtr m_reqUri;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
