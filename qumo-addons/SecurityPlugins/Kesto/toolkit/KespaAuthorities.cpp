#include <strings.h>

#include "KespaAuthority.h"

namespace KESPA {
namespace INTERNAL {

std::vector<AuthorityRef> externalAuthorities()
{
    std::vector<AuthorityRef> authorities;
    appendLdapAuthorities(authorities);
    appendOSLoginAuthorities(authorities);
    return authorities;
}

AuthorityRef findExternalAuthority(const std::string& name, const std::string& type)
{
    for (const AuthorityRef& authority : externalAuthorities())
        if (::strcasecmp(authority->name().c_str(), name.c_str()) == 0 &&
            (type.empty() || authority->type() == type))
            return authority;
    return AuthorityRef();
}

}  // namespace INTERNAL
}  // namespace KESPA
