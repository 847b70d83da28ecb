// qumo::security::ISecurityTokenService: questions about issued tokens.
// The first token is the one asked about, the second that of the caller.
#ifndef QUMO_SECURITY_ISECURITYTOKENSERVICE_H
#define QUMO_SECURITY_ISECURITYTOKENSERVICE_H

#include <ctime>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace security {

class ISecurityToken;

class ISecurityTokenService {
public:
    virtual ~ISecurityTokenService() = 0;
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getRoles(
        ISecurityToken const& pUserToken, ISecurityToken const& rpMethodInvokerToken) const = 0;
    virtual WXNString getIdentityName(ISecurityToken const& pUserToken,
                                      ISecurityToken const& rpMethodInvokerToken) const = 0;
    virtual WXNString getAuthorityName(ISecurityToken const& pUserToken,
                                       ISecurityToken const& rpMethodInvokerToken) const = 0;
    // A new token for the same user.
    virtual WXNSmrPtr<ISecurityToken> exchangeToken(ISecurityToken const& rpUserToken) const = 0;
    virtual time_t getCreationTime(ISecurityToken const& rpUserToken) const = 0;
    virtual time_t getExpirationTime(ISecurityToken const& rpUserToken) const = 0;
    // From the text form of ISecurityToken::toString().
    virtual WXNSmrPtr<ISecurityToken> createToken(WXNString const& tokenStr) const = 0;
    virtual bool checkValidity(ISecurityToken const& rpUserToken) const = 0;
};

inline ISecurityTokenService::~ISecurityTokenService() {}

}  // namespace security
}  // namespace qumo

#endif
