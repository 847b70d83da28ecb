// Authorities of the toolkit other than its own local directory: directory
// servers and the system's logins. Each kind adds the authorities it serves
// right now to the listing in KespaAuthorities.cpp; the sign-in (which also
// names the account's groups) and the account lookups of a non-local
// authority go through this interface.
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
    // False when the authority refuses the sign-in (or serves no such
    // domain); never throws for a refusal. On success account is the
    // account's name as the authority spells it and groups the names of
    // its groups. IOException when the authority cannot be reached.
    virtual bool signIn(const std::string& user, const std::string& domain, const std::string& password,
                        std::string& account, std::vector<std::string>& groups) = 0;
    // Null when the authority's accounts cannot be looked up.
    virtual RT::SmartPointer<UAM::IUserManagementService> userManagement()
    {
        return RT::SmartPointer<UAM::IUserManagementService>();
    }
};
typedef RT::SmartPointer<ExternalAuthority> ExternalAuthorityRef;

// Every external authority that can serve now, one kind after the other.
std::vector<ExternalAuthorityRef> externalAuthorities();
// The authority of that name (letter case ignored) and, when type is not
// empty, of that type; null when there is none.
ExternalAuthorityRef findExternalAuthority(const std::string& name, const std::string& type);

// The listing's parts, one per kind: an authority per stored "LDAP"
// configuration (KespaLdap.cpp), and the operating-system login authority
// when its PAM service starts (KespaPam.cpp).
void appendLdapAuthorities(std::vector<ExternalAuthorityRef>& authorities);
void appendPamAuthorities(std::vector<ExternalAuthorityRef>& authorities);

}  // namespace INTERNAL
}  // namespace KESPA

#endif
