// Authorities of the toolkit other than its own local directory: directory
// servers and the system's logins. Each kind adds the authorities it serves
// right now to the listing in KespaAuthorities.cpp; sign-in, group lookup and
// user management of a non-local authority go through this interface.
#ifndef KESPA_AUTHORITY_H
#define KESPA_AUTHORITY_H

#include <string>
#include <vector>

#include "Kespa.h"

namespace KESPA {
namespace INTERNAL {

class ExternalAuthority : public RT::Object {
public:
    virtual std::string name() const = 0;
    virtual std::string type() const = 0;
    // The configuration the authority works from; null when it has none.
    virtual CFG::ConfigId configId() const { return CFG::ConfigId(); }
    // The identity of the account signed in, or null when the account or
    // its password is refused. IOException when the authority cannot be
    // reached.
    virtual AUTHN::Identity authenticate(const std::string& user, const std::string& domain,
                                         const std::string& password) = 0;
    // The groups an identity of this authority belongs to.
    virtual Set<AUTHN::Identity> groupsOf(const AUTHN::Identity& user) = 0;
    // Null when the authority's accounts cannot be looked up.
    virtual RT::SmartPointer<UAM::IUserManagementService> userManagement() = 0;
};
typedef RT::SmartPointer<ExternalAuthority> AuthorityRef;

// Every non-local authority configured now, in a fixed order.
std::vector<AuthorityRef> externalAuthorities();
// The authority of that name (letter case ignored) and, when type is not
// empty, of that type; null when there is none.
AuthorityRef findExternalAuthority(const std::string& name, const std::string& type);

// The listing's parts, one per kind.
void appendLdapAuthorities(std::vector<AuthorityRef>& authorities);
// The system's logins "OSLogin" when their PAM service starts (KespaPam.cpp).
void appendOSLoginAuthorities(std::vector<AuthorityRef>& authorities);

}  // namespace INTERNAL
}  // namespace KESPA

#endif
