#include <strings.h>

#include "KespaAuthority.h"

namespace KESPA {
namespace INTERNAL {

std::vector<ExternalAuthorityRef> externalAuthorities()
{
    std::vector<ExternalAuthorityRef> authorities;
    appendLdapAuthorities(authorities);
    appendPamAuthorities(authorities);
    return authorities;
}

ExternalAuthorityRef findExternalAuthority(const std::string& name, const std::string& type)
{
    for (const ExternalAuthorityRef& authority : externalAuthorities())
        if (::strcasecmp(authority->name().c_str(), name.c_str()) == 0 &&
            (type.empty() || authority->type() == type))
            return authority;
    return ExternalAuthorityRef();
}

}  // namespace INTERNAL
}  // namespace KESPA
