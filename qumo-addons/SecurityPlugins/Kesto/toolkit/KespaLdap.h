// The toolkit's LDAP authority over OpenLDAP's libldap: one per stored
// "LDAP" options configuration, named by it.
#ifndef KESPA_LDAP_H
#define KESPA_LDAP_H

#include <map>
#include <string>

#include "KespaAuthority.h"

namespace KESPA {
namespace INTERNAL {

// A name as an assertion value of a search filter: "*", "(", ")", "\" and
// NUL escaped as two hexadecimal digits.
std::string ldapFilterValue(const std::string& value);

ExternalAuthorityRef newLdapAuthority(const std::string& name, const std::map<std::string, std::string>& settings);

}  // namespace INTERNAL
}  // namespace KESPA

#endif
