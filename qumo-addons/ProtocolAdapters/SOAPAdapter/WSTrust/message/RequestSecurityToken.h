// qumo::ws::trust::RequestSecurityToken: what the RequestSecurityToken of
// a request holds: token type, request type, Context attribute and the
// ValidateTarget, with the validity tests the adapter runs. One request.
#ifndef QUMO_WS_TRUST_REQUESTSECURITYTOKEN_H
#define QUMO_WS_TRUST_REQUESTSECURITYTOKEN_H

#include "SOAPElement.h"
#include "SOAPTypes.h"

namespace qumo {
namespace ws {
namespace trust {

class RequestSecurityToken {
public:
    explicit RequestSecurityToken(const WXNSmrPtr<SOAPElement>& element);
    virtual ~RequestSecurityToken();

    SOAPStringPtr getTokenType() const { return m_tokenType; }
    void setTokenType(const SOAPStringPtr& type) { m_tokenType = type; }
    SOAPStringPtr getRequestType() const { return m_requestType; }
    void setRequestType(const SOAPStringPtr& type) { m_requestType = type; }
    SOAPStringPtr getContext() const { return m_context; }
    void setContext(const SOAPStringPtr& context) { m_context = context; }
    WXNSmrPtr<SOAPElement> getValidateTarget() const { return m_validateTarget; }
    void setValidateTarget(const WXNSmrPtr<SOAPElement>& target) { m_validateTarget = target; }
    WXNSmrPtr<SOAPElement> getRequestSecurityTokenElement() const { return m_requestSecurityTokenElement; }

    // Exact matches of the tables; error gets "Invalid TokenType" or
    // "Invalid RequestType", or is emptied.
    bool isTokenTypeValid(SOAPString& error) const;
    bool isRequestTypeValid(SOAPString& error) const;
    bool isRequestTypeIssue() const;
    bool isRequestTypeValidate() const;

private:
    SOAPStringPtr m_tokenType;
    SOAPStringPtr m_requestType;
    SOAPStringPtr m_context;
    WXNSmrPtr<SOAPElement> m_requestSecurityTokenElement;
    WXNSmrPtr<SOAPElement> m_validateTarget;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
