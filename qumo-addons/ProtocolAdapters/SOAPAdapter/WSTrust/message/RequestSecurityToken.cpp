#include "RequestSecurityToken.h"

#include "WSTrustConstants.h"

namespace qumo {
namespace ws {
namespace trust {

RequestSecurityToken::RequestSecurityToken(const WXNSmrPtr<SOAPElement>& element)
    : m_requestSecurityTokenElement(element)
{
}

RequestSecurityToken::~RequestSecurityToken() {}

bool RequestSecurityToken::isTokenTypeValid(SOAPString& error) const
{
    error.clear();
    if (!m_tokenType.IsNull())
        for (int i = 0; i < WSTrustConstants::getTokenTypesCount(); ++i)
            if (*m_tokenType == WSTrustConstants::WSTRUST_TOKEN_TYPES[i])
                return true;
    error = "Invalid TokenType";
    return false;
}

bool RequestSecurityToken::isRequestTypeValid(SOAPString& error) const
{
    error.clear();
    if (!m_requestType.IsNull())
        for (int i = 0; i < WSTrustConstants::getRequestTypesCount(); ++i)
            if (*m_requestType == WSTrustConstants::WSTRUST_REQUEST_TYPES[i])
                return true;
    error = "Invalid RequestType";
    return false;
}

bool RequestSecurityToken::isRequestTypeIssue() const
{
    return !m_requestType.IsNull() && m_requestType->find("Issue") != SOAPString::npos;
}

bool RequestSecurityToken::isRequestTypeValidate() const
{
    return !m_requestType.IsNull() && m_requestType->find("Validate") != SOAPString::npos;
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
