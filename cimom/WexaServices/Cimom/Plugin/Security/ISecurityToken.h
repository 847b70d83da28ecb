// qumo::security::ISecurityToken: an authenticated caller, as a security
// plug-in hands it out. Shared by all request threads; implementations must
// accept concurrent calls.
#ifndef QUMO_SECURITY_ISECURITYTOKEN_H
#define QUMO_SECURITY_ISECURITYTOKEN_H

#include "WXNString.h"

namespace qumo {
namespace security {

class ISecurityToken {
public:
    virtual ~ISecurityToken() = 0;
    // True when the attribute is known; value is then filled.
    virtual bool getAttributeByName(WXNString const& attribute, WXNString& value) = 0;
    // The text form that ISecurityTokenService::createToken accepts.
    virtual WXNString toString() const = 0;
};

inline ISecurityToken::~ISecurityToken() {}

}  // namespace security
}  // namespace qumo

#endif
